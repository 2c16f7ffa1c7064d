/*
 * Turns a sprite into one textured quad and works out its world bounds. Draw mirrors the sprite's
 * local rectangle, then hands its corners, the tint and the combined world-to-pixel transform to
 * the context's batch. The material stays shared until material() swaps in a private copy, and
 * _ownsMaterial records which of the two is held.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>

#include "engine/render/shape_batch.h"

namespace tt {

void SpriteRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  _material = std::move(m);
  _ownsMaterial = false;
}

Material* SpriteRenderer::material() {
  if (!_ownsMaterial) {
    _material = _material ? std::make_shared<Material>(*_material) : std::make_shared<Material>("Sprites-Default");
    _ownsMaterial = true;
  }
  return _material.get();
}

std::unique_ptr<Component> SpriteRenderer::Clone() const {
  auto c = std::make_unique<SpriteRenderer>(*this);
  c->_ownsMaterial = false;  // the copy makes its own instance when it asks for one
  return c;
}

RectF SpriteRenderer::bounds() const {
  if (!_sprite) return {};
  RectF b = _sprite->bounds();
  Affine2D t = WorldAffine();
  // Under rotation the extremes can come from different corners, so all four are transformed: a 2
  // x 2 square turned 45 degrees is about 2.83 wide.
  Vec2 pts[4] = {t.Apply({b.x, b.y}), t.Apply({b.xMax(), b.y}), t.Apply({b.xMax(), b.yMax()}), t.Apply({b.x, b.yMax()})};
  float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (const Vec2& p : pts) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

void SpriteRenderer::Draw(RenderContext& ctx) {
  if (!_sprite || !_sprite->texture()) return;
  Color tint = _color * (_material ? _material->color() : Color::White());
  if (tint.a <= 0) return;
  RectF b = _sprite->bounds();  // y up, pivot at the origin
  float l = b.x, r = b.xMax(), bottom = b.y, top = b.yMax();
  // Mirroring turns the picture around the object's origin, as the engine's sprites do.
  if (_flipX) l = -l, r = -r;
  if (_flipY) bottom = -bottom, top = -top;
  // The corner order stays fixed against the uv rectangle, so negated edges mirror the picture: l
  // = -1, r = 3 flipped in x becomes l = 1, r = -3.
  const Vec2 corners[4] = {{l, top}, {r, top}, {r, bottom}, {l, bottom}};
  ctx.batch.DrawTextureQuad(*_sprite->texture(), corners, _sprite->uvRect(), tint, ctx.worldToPixel * WorldAffine());
}

}  // namespace tt
