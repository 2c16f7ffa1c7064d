#pragma once
// An orthographic 2D view: orthographicSize is half the visible height in world units (world y
// up), position the world point at the viewport's centre. Pixel coordinates are the renderer's:
// origin at the top-left, y down.
#include "engine/render/render_types.h"

namespace tt {

class Camera2D {
 public:
  float orthographicSize = 5.f;
  Vec2 position{0, 0};
  RectF viewport{0, 0, 540, 960};  // output pixels

  float aspect() const { return viewport.height > 0 ? viewport.width / viewport.height : 1.f; }
  float pixelsPerUnit() const { return orthographicSize > 0 ? viewport.height / (2.f * orthographicSize) : 0.f; }
  // The world rectangle in view (y up: x, y is its bottom-left corner).
  RectF worldRect() const;

  Affine2D WorldToPixelMatrix() const;
  Vec2 WorldToPixel(Vec2 world) const { return WorldToPixelMatrix().Apply(world); }
  Vec2 PixelToWorld(Vec2 pixel) const { return WorldToPixelMatrix().Inverse().Apply(pixel); }
};

}  // namespace tt
