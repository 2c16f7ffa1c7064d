#pragma once
// Plain values shared by the drawing code: rectangles in pixels or units, and the 2D affine
// transform every shape, image and text is drawn through.
#include <SDL.h>

#include <cmath>

#include "engine/core/math.h"

namespace tt {

struct RectF {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr RectF() = default;
  constexpr RectF(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
  constexpr bool operator==(const RectF&) const = default;
  // Empty (zero size) when the two do not overlap.
  static RectF Intersect(const RectF& a, const RectF& b);
};

// Maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty), the column convention of a 3×3 matrix.
struct Affine2D {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  constexpr Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  constexpr Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  // this ∘ o: o is applied first.
  constexpr Affine2D operator*(const Affine2D& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Affine2D Inverse() const;
  // Largest length a unit vector can take through this transform; picks curve detail.
  float MaxScale() const;
  bool IsTranslationOnly() const { return a == 1 && b == 0 && c == 0 && d == 1; }

  static constexpr Affine2D Identity() { return {}; }
  static constexpr Affine2D Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static constexpr Affine2D Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Counter-clockwise in a y-up space (clockwise on a y-down screen).
  static Affine2D Rotate(float degrees);
};

inline SDL_Color ToSdlColor(const Color& c) {
  auto q = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.f)); };
  return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

}  // namespace tt
