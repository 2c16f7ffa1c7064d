#include "engine/ui/button.h"

namespace tt {

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

// Listeners added at run time belong to the original, as do references to other objects.
std::unique_ptr<Component> Button::Clone() const {
  auto c = std::make_unique<Button>(*this);
  c->onClick.RemoveAllListeners();
  c->SetTargetGraphic(nullptr);
  return c;
}

}  // namespace tt
