#pragma once
// Turns its object steadily about the screen axis (clockwise for a positive speed), after every
// frame's updates: the rays behind the lucky wheel.
#include "engine/core/component.h"

namespace tt {

class JustRotate : public Component {
 public:
  float speed = 35;  // degrees per second

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void LateUpdate() override;

 private:
  float _angle = 0;
  bool _read = false;
};

}  // namespace tt
