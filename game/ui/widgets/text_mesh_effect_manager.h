#pragma once
// Floating world-space texts ("+10", "Perfect!") that rise and vanish; copies of a template are
// pooled so a burst of them makes no new objects.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace tt {

class TextMesh;

class TextMeshEffectManager : public Component {
 public:
  WeakRef<TextMesh> textMesh;  // the template, hidden once the pool is made
  float moveYOffset = 1;
  float timeAnimation = 0.25f;
  int initialPoolSize = 10;

  // A pooled text at the world point startPos, coloured, rising by moveYOffset in timeAnimation,
  // then back to the pool. Null without a template.
  TextMesh* DoAnimation(const std::string& text, Color color, Vec3 startPos);
  TextMesh* DoAnimation(const std::string& text, Color color, Vec3 startPos, float moveYOffset, float timeAnimation);

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Start() override;
};

}  // namespace tt
