/*
 * Builds sprites that share ownership of their texture, and works out bounds and texture
 * coordinates afresh from the stored pixel rectangle.
 */
#include "engine/render/sprite.h"

namespace tt {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, RectF rect, Vec2 pivot,
                                       float pixelsPerUnit, SpriteBorder border) {
  if (!texture) return nullptr;
  auto s = std::make_shared<Sprite>();
  s->_texture = std::move(texture);
  s->_rect = rect;
  s->_pivot = pivot;
  // Zero, negative or NaN falls back to 100, because size() divides by this.
  s->_pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100.f;
  s->_border = border;
  // Read through the member, as the parameter has been moved from.
  s->_name = s->_texture->name();
  return s;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture) {
  if (!texture) return nullptr;
  RectF r{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  return Create(std::move(texture), r);
}

RectF Sprite::bounds() const {
  Vec2 s = size();
  // A 200x100 rect at 100 pixels per unit, pivot centred, gives {-1, -0.5, 2, 1}.
  return {-_pivot.x * s.x, -_pivot.y * s.y, s.x, s.y};
}

RectF Sprite::uvRect() const {
  float tw = static_cast<float>(_texture->width()), th = static_cast<float>(_texture->height());
  return {_rect.x / tw, _rect.y / th, _rect.width / tw, _rect.height / th};
}

}  // namespace tt
