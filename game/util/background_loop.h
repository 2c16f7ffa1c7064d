#pragma once
// Scrolls a mesh's material texture with game time, for moving skies and floors.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace tt {

class MeshRenderer;

class BackgroundLoop : public Component {
 public:
  float scrollXSpeed = 0;
  float scrollYSpeed = 0.1f;

  Vec2 offset() const { return _offset; }
  Vec2 organicOffset() const { return _organicOffset; }
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  MeshRenderer* _meshRenderer = nullptr;
  Vec2 _organicOffset;
  Vec2 _offset;
};

}  // namespace tt
