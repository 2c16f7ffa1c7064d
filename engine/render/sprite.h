#pragma once
// A picture cut from a texture, placed in world units: its rectangle in texture pixels, the pivot
// it turns around and how many pixels make one unit.
#include <memory>
#include <string>

#include "engine/render/render_types.h"
#include "engine/render/texture.h"

namespace tt {

struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;  // pixels kept unscaled when sliced
  bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
};

class Sprite {
 public:
  // rect is in texture pixels from the top-left corner; pivot is normalised with (0, 0) at the
  // bottom-left of the rect and (0.5, 0.5) its centre.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, RectF rect, Vec2 pivot = {0.5f, 0.5f},
                                        float pixelsPerUnit = 100.f, SpriteBorder border = {});
  // The whole texture, centred.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture);

  const std::shared_ptr<Texture>& texture() const { return _texture; }
  const RectF& rect() const { return _rect; }
  Vec2 pivot() const { return _pivot; }
  float pixelsPerUnit() const { return _pixelsPerUnit; }
  const SpriteBorder& border() const { return _border; }
  const std::string& name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }

  // Size in world units.
  Vec2 size() const { return {_rect.width / _pixelsPerUnit, _rect.height / _pixelsPerUnit}; }
  // Local bounds in units (y up), the pivot at the origin.
  RectF bounds() const;
  // Texture coordinates (0..1) of the rect's corners.
  RectF uvRect() const;

 private:
  std::shared_ptr<Texture> _texture;
  RectF _rect;
  Vec2 _pivot{0.5f, 0.5f};
  float _pixelsPerUnit = 100.f;
  SpriteBorder _border;
  std::string _name;
};

}  // namespace tt
