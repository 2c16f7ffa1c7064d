#pragma once
// Draws a sprite at its object: sized by its pixels per unit, turned around its pivot, tinted by
// its colour (and its material's), optionally mirrored.
#include <memory>

#include "engine/render/material.h"
#include "engine/render/renderer_component.h"
#include "engine/render/sprite.h"

namespace tt {

class SpriteRenderer : public RendererComponent {
 public:
  const std::shared_ptr<Sprite>& sprite() const { return _sprite; }
  void SetSprite(std::shared_ptr<Sprite> s) { _sprite = std::move(s); }
  Color color() const { return _color; }
  void SetColor(Color c) { _color = c; }
  bool flipX() const { return _flipX; }
  void SetFlipX(bool f) { _flipX = f; }
  bool flipY() const { return _flipY; }
  void SetFlipY(bool f) { _flipY = f; }
  // Shared by default (null: plain white); material() gives this renderer its own copy.
  const std::shared_ptr<Material>& sharedMaterial() const { return _material; }
  void SetSharedMaterial(std::shared_ptr<Material> m);
  Material* material();

  // World-space bounds (axis-aligned) of the drawn sprite; empty without a sprite.
  RectF bounds() const;

  void Draw(RenderContext& ctx) override;
  std::unique_ptr<Component> Clone() const override;

 private:
  std::shared_ptr<Sprite> _sprite;
  Color _color = Color::White();
  bool _flipX = false, _flipY = false;
  std::shared_ptr<Material> _material;
  bool _ownsMaterial = false;
};

}  // namespace tt
