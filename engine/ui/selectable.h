#pragma once
// Widgets the player presses: the shared interactable state and press tint, buttons, toggles
// (with groups) and sliders.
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
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;
};

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  Transition transition = Transition::ColorTint;
  ColorBlock colors;

  bool interactable() const { return _interactable; }
  void SetInteractable(bool v);
  // Interactable, and no canvas group above forbids it.
  bool IsInteractable() const;
  bool isPressed() const { return _pressed; }
  // The graphic the press tint goes to; the object's own graphic when none is set.
  Graphic* targetGraphic() const;
  void SetTargetGraphic(Graphic* g) { _targetGraphic = g; }
  RectTransform* rectTransform() const;

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;

 protected:
  void OnEnable() override { _pressed = false; UpdateTint(); }
  void OnDisable() override;
  void LateUpdate() override { UpdateTint(); }  // follows canvas groups that change under it
  void UpdateTint();

 private:
  WeakRef<Graphic> _targetGraphic;
  bool _interactable = true;
  bool _pressed = false;
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  UIEvent<> onClick;
  void OnPointerClick(PointerEventData& e) override;
  // Clicks as the player would (ignored when not interactable).
  void Press();
  std::unique_ptr<Component> Clone() const override;
};

class Toggle;

// At most one toggle of a group is on; with allowSwitchOff clear, exactly one once any is on.
class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;
  void NotifyToggleOn(Toggle* on, bool sendCallback = true);
  void SetAllTogglesOff(bool sendCallback = true);
  bool AnyTogglesOn() const;
  std::vector<Toggle*> toggles() const;
  void Register(Toggle* t);
  void Unregister(Toggle* t);

 private:
  std::vector<WeakRef<Toggle>> _toggles;
};

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  UIEvent<bool> onValueChanged;

  bool isOn() const { return _isOn; }
  // Raises onValueChanged when the value changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  // Shown while on (a checkmark).
  Graphic* graphic() const { return _graphic.get(); }
  void SetGraphic(Graphic* g);
  ToggleGroup* group() const { return _group.get(); }
  void SetGroup(ToggleGroup* g);

  void OnPointerClick(PointerEventData& e) override;
  std::unique_ptr<Component> Clone() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Set(bool on, bool notify);
  void UpdateGraphic();
  bool _isOn = true;
  WeakRef<Graphic> _graphic;
  WeakRef<ToggleGroup> _group;
};

class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  UIEvent<float> onValueChanged;
  Direction direction = Direction::LeftToRight;

  float minValue() const { return _min; }
  float maxValue() const { return _max; }
  bool wholeNumbers() const { return _wholeNumbers; }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool v);
  float value() const { return _value; }
  // Clamped to the range and rounded when wholeNumbers; raises onValueChanged when it changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float v);

  // Stretched along the slider's axis up to the value (anchors), and placed at it.
  RectTransform* fillRect() const { return _fill.get(); }
  RectTransform* handleRect() const { return _handle.get(); }
  void SetFillRect(RectTransform* r);
  void SetHandleRect(RectTransform* r);

  void OnPointerDown(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
  void OnDrag(PointerEventData& e) override;
  std::unique_ptr<Component> Clone() const override;

 protected:
  void OnEnable() override;

 private:
  int axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }
  bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
  float ClampValue(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();
  void UpdateDrag(Vec2 screenPoint);
  RectTransform* DragArea() const;

  float _min = 0, _max = 1, _value = 0;
  bool _wholeNumbers = false;
  WeakRef<RectTransform> _fill, _handle;
  Vec2 _offset;
};

}  // namespace tt
