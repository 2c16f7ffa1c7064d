#pragma once
// A button: onClick runs when a press and its release land on it while it is interactable.
#include "engine/ui/selectable.h"

namespace tt {

class Button : public Selectable, public IPointerClickHandler {
 public:
  UIEvent<> onClick;
  void OnPointerClick(PointerEventData& e) override;
  // Clicks as the player would (ignored when not interactable).
  void Press();
  std::unique_ptr<Component> Clone() const override;
};

}  // namespace tt
