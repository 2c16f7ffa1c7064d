#pragma once
// Alpha of a whole subtree, and whether it takes input. Alpha multiplies down the tree.
#include "engine/core/component.h"

namespace tt {

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;   // false: selectables below ignore the pointer
  bool blocksRaycasts = true; // false: pointers pass through to whatever is behind
  bool ignoreParentGroups = false;
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
};

}  // namespace tt
