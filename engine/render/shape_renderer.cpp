/*
 * Turns a shape's kind, size and pivot into ShapeBatch calls, or into a bare outline from the same
 * rectangle so both agree. Drawing puts the fill down first and the stroke over it, both
 * multiplied by the shape's colour.
 */
#include "engine/render/shape_renderer.h"

#include "engine/render/shape_batch.h"

namespace tt {

std::vector<Vec2> ShapeRenderer::LocalOutline() const {
  // The pivot lands on local (0, 0): size (2, 1) with pivot (0.5, 0.5) gives x -1 to 1 and y -0.5
  // to 0.5.
  RectF r{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  switch (kind) {
    case ShapeKind::Rect: return {{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}};
    // No camera is known here, so curves take a fixed pixel scale of 100 rather than the drawn
    // one.
    case ShapeKind::RoundedRect: return ShapeBatch::RoundedRectPath(r, cornerRadius, 100.f);
    case ShapeKind::Ellipse: return ShapeBatch::EllipsePath(r.center(), {size.x * 0.5f, size.y * 0.5f}, 100.f);
    case ShapeKind::Polygon:
    case ShapeKind::Polyline: return points;
  }
  return {};
}

void ShapeRenderer::Draw(RenderContext& ctx) {
  if (_color.a <= 0) return;
  Affine2D t = ctx.worldToPixel * WorldAffine();
  RectF r{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  ShapeBatch& b = ctx.batch;
  // A polyline is never filled, even when closed with a fill set.
  if (fill && kind != ShapeKind::Polyline) {
    Paint p = fill->Tinted(_color);
    switch (kind) {
      case ShapeKind::Rect: b.FillRect(r, p, t); break;
      case ShapeKind::RoundedRect: b.FillRoundedRect(r, cornerRadius, p, t); break;
      case ShapeKind::Ellipse: b.FillEllipse(r.center(), {size.x * 0.5f, size.y * 0.5f}, p, t); break;
      case ShapeKind::Polygon: b.FillPolygon(points, p, t); break;
      case ShapeKind::Polyline: break;
    }
  }
  if (strokeColor && strokeWidth > 0) {
    Color c = *strokeColor * _color;
    switch (kind) {
      case ShapeKind::Rect: b.StrokeRect(r, strokeWidth, c, t); break;
      case ShapeKind::RoundedRect: b.StrokeRoundedRect(r, cornerRadius, strokeWidth, c, t); break;
      case ShapeKind::Ellipse: b.StrokeEllipse(r.center(), {size.x * 0.5f, size.y * 0.5f}, strokeWidth, c, t); break;
      case ShapeKind::Polygon: b.StrokePolyline(points, strokeWidth, true, c, t); break;
      case ShapeKind::Polyline: b.StrokePolyline(points, strokeWidth, closed, c, t); break;
    }
  }
}

}  // namespace tt
