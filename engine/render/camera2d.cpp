/*
 * Maps the view's centre to the viewport's centre, scaling both axes alike and negating y for
 * downward pixel rows.
 */
#include "engine/render/camera2d.h"

namespace tt {

RectF Camera2D::worldRect() const {
  float h = orthographicSize * 2.f, w = h * aspect();
  return {position.x - w * 0.5f, position.y - h * 0.5f, w, h};
}

Affine2D Camera2D::WorldToPixelMatrix() const {
  float k = pixelsPerUnit();
  Vec2 c = viewport.center();
  return {k, 0, 0, -k, c.x - position.x * k, c.y + position.y * k};
}

}  // namespace tt
