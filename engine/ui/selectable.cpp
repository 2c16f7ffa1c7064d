/*
 * Tracks whether a widget is held or hovered and turns that into a tint on its graphic. The
 * pointer handlers change _pressed and _inside, then call UpdateTint, which picks one colour from
 * those two and from IsInteractable. Nothing caches the canvas group state, so a group changed
 * higher up shows at the next tint update.
 */
#include "engine/ui/selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace tt {

// ---- Selectable

RectTransform* Selectable::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

void Selectable::SetInteractable(bool v) {
  if (_interactable == v) return;
  _interactable = v;
  if (!v) _pressed = false;
  UpdateTint();
}

bool Selectable::IsInteractable() const {
  if (!_interactable) return false;
  // Starts at the object itself. ignoreParentGroups ends the walk with true, so groups higher up
  // are not asked.
  for (GameObject* o = gameObject(); o; o = o->parentObject()) {
    for (auto* g : o->GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      if (!g->interactable) return false;
      if (g->ignoreParentGroups) return true;
    }
  }
  return true;
}

Graphic* Selectable::targetGraphic() const {
  if (Graphic* g = _targetGraphic.get()) return g;
  return GetComponent<Graphic>();
}

void Selectable::UpdateTint() {
  if (transition != Transition::ColorTint) return;
  Graphic* g = targetGraphic();
  if (!g) return;
  // Held with the pointer dragged off (_pressed true, _inside 0) falls through to normalColor.
  Color c = !IsInteractable()            ? colors.disabledColor
            : _pressed && _inside > 0      ? colors.pressedColor
            : _inside > 0 && !_pressed     ? colors.highlightedColor
                                           : colors.normalColor;
  g->SetTint(c * Color(colors.colorMultiplier, colors.colorMultiplier, colors.colorMultiplier, colors.colorMultiplier));
}

void Selectable::OnDisable() {
  _pressed = false;
  _inside = 0;
  UpdateTint();
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  _pressed = true;
  UpdateTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
  _pressed = false;
  UpdateTint();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  ++_inside;
  UpdateTint();
}

void Selectable::OnPointerExit(PointerEventData&) {
  // OnDisable zeroes the count while a pointer may still be over the widget; a later exit must not
  // take it to -1, or the next enter would only bring it back to 0.
  _inside = std::max(0, _inside - 1);
  UpdateTint();
}

}  // namespace tt
