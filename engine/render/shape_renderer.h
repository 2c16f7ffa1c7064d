#pragma once
// A vector shape on an object, in the object's local units (y up): the engine's stand-in for art.
#include <optional>
#include <vector>

#include "engine/render/paint.h"
#include "engine/render/renderer_component.h"

namespace tt {

enum class ShapeKind { Rect, RoundedRect, Ellipse, Polygon, Polyline };

class ShapeRenderer : public RendererComponent {
 public:
  ShapeKind kind = ShapeKind::Rect;
  Vec2 size{1, 1};       // rect, rounded rect and ellipse: full width and height, centred on the pivot
  Vec2 pivot{0.5f, 0.5f};
  float cornerRadius = 0.1f;
  std::vector<Vec2> points;  // polygon and polyline, local units
  bool closed = true;        // polyline
  std::optional<Paint> fill = Paint(Color::White());
  std::optional<Color> strokeColor;
  float strokeWidth = 0.05f;

  // Multiplies fill and stroke (what colour tweens change).
  Color color() const { return _color; }
  void SetColor(Color c) { _color = c; }

  // The local outline (y up) hit tests and colliders can reuse.
  std::vector<Vec2> LocalOutline() const;

  void Draw(RenderContext& ctx) override;
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 private:
  Color _color = Color::White();
};

}  // namespace tt
