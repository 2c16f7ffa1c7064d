#pragma once
// What a shape is filled with: one colour, or a linear or radial gradient evaluated in the
// shape's own (local) coordinates.
#include <vector>

#include "engine/core/math.h"

namespace tt {

struct GradientStop {
  float t = 0;  // 0..1 along the gradient
  Color color;
};

struct Gradient {
  enum class Kind { Linear, Radial };
  Kind kind = Kind::Linear;
  Vec2 start{0, 0}, end{0, 1};  // linear: t = 0 at start, 1 at end
  Vec2 center{0, 0};            // radial: t = 0 at the centre, 1 on the ellipse of these radii
  Vec2 radius{1, 1};
  std::vector<GradientStop> stops;  // sorted by t

  Color Evaluate(Vec2 local) const;
  bool IsOpaque() const;

  static Gradient Linear(Vec2 from, Vec2 to, Color a, Color b);
  static Gradient Radial(Vec2 center, float radius, Color inner, Color outer);
};

class Paint {
 public:
  Paint(Color c) : _color(c) {}  // NOLINT: a colour is the common paint
  Paint(Gradient g) : _gradient(std::move(g)), _hasGradient(true) {}  // NOLINT

  bool isSolid() const { return !_hasGradient; }
  Color color() const { return _color; }
  const Gradient& gradient() const { return _gradient; }
  Color At(Vec2 local) const { return _hasGradient ? _gradient.Evaluate(local) * _color : _color; }
  bool IsOpaque() const { return _color.a >= 1.f && (!_hasGradient || _gradient.IsOpaque()); }
  // Multiplies every colour (the renderer's tint, a canvas group's alpha).
  Paint Tinted(Color tint) const {
    Paint p = *this;
    p._color = p._color * tint;
    return p;
  }

 private:
  Color _color = Color::White();
  Gradient _gradient;
  bool _hasGradient = false;
};

}  // namespace tt
