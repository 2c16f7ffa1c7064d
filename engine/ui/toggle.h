#pragma once
// An on/off toggle with its checkmark graphic, and the group that keeps one of several on.
#include <vector>

#include "engine/ui/selectable.h"

namespace tt {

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

}  // namespace tt
