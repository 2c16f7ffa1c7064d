#pragma once
// The full-screen touch panel behind the in-game screen: a press anywhere on it is announced with
// its screen position (the core manager starts play on a touch while the level is ready).
//
// Object path (under the canvas given to Create): TouchPanel
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/ui/event_system.h"

namespace tt {

class Transform;

class TouchPanelEventScript : public Component, public IPointerDownHandler {
 public:
  // Raised with the touch position in screen pixels.
  static Event<Vec2>& OnPointerDownEvent();

  static TouchPanelEventScript* Create(Transform& canvas);

  void OnPointerDown(PointerEventData& e) override;

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
};

}  // namespace tt
