#pragma once
// What a sprite or mesh is drawn with beyond its own colour: a tint, a main texture and that
// texture's offset and scale (scrolling backgrounds move the offset).
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace tt {

class Material {
 public:
  Material() = default;
  explicit Material(std::string name) : _name(std::move(name)) {}

  const std::string& name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  Color color() const { return _color; }
  void SetColor(Color c) { _color = c; }
  const std::shared_ptr<Texture>& mainTexture() const { return _mainTexture; }
  void SetMainTexture(std::shared_ptr<Texture> t) { _mainTexture = std::move(t); }
  Vec2 mainTextureOffset() const { return _offset; }
  void SetMainTextureOffset(Vec2 o) { _offset = o; }
  Vec2 mainTextureScale() const { return _scale; }
  void SetMainTextureScale(Vec2 s) { _scale = s; }

  // Maps a texture coordinate through the material's scale and offset.
  Vec2 TransformUv(Vec2 uv) const { return {uv.x * _scale.x + _offset.x, uv.y * _scale.y + _offset.y}; }

 private:
  std::string _name;
  Color _color = Color::White();
  std::shared_ptr<Texture> _mainTexture;
  Vec2 _offset{0, 0};
  Vec2 _scale{1, 1};
};

}  // namespace tt
