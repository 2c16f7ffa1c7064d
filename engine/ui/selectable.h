#pragma once
// The base of the widgets the player presses: the interactable state (with canvas groups) and the
// press tint. Buttons, toggles and sliders build on it; this header brings them along.
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_event.h"

namespace tt {

class RectTransform;

enum class Transition { None, ColorTint };

struct ColorBlock {
  Color normalColor = Color::White();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};  // the mouse over it
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  Transition transition = Transition::ColorTint;
  ColorBlock colors;

  bool interactable() const { return _interactable; }
  void SetInteractable(bool v);
  // Interactable, and no canvas group above forbids it.
  bool IsInteractable() const;
  // Held down (wherever the pointer is now); the pressed tint shows only while it is also inside.
  bool isPressed() const { return _pressed; }
  bool isPointerInside() const { return _inside > 0; }
  // The graphic the press tint goes to; the object's own graphic when none is set.
  Graphic* targetGraphic() const;
  void SetTargetGraphic(Graphic* g) { _targetGraphic = g; }
  RectTransform* rectTransform() const;

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;

 protected:
  void OnEnable() override { _pressed = false; _inside = 0; UpdateTint(); }
  void OnDisable() override;
  void LateUpdate() override { UpdateTint(); }  // follows canvas groups that change under it
  void UpdateTint();

 private:
  WeakRef<Graphic> _targetGraphic;
  bool _interactable = true;
  bool _pressed = false;
  int _inside = 0;  // pointers over it
};

}  // namespace tt

#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
