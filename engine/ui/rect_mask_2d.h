#pragma once
// Clips the drawing and the raycasts of its children to its own rectangle (a scroll view's
// viewport); a rotated mask clips to its bounding box.
#include "engine/core/component.h"

namespace tt {

class RectMask2D : public Component {
 public:
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
};

}  // namespace tt
