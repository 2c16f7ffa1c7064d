#pragma once
// An on/off switch that remembers its state in the stored settings under its object's name and
// shows it on a localised label. The toggles named "BtnSound" and "BtnMusic" are the player's
// sound and music switches (on means muted: they store 1 for off) and post their change on the bus.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace tt {

class GameObject;
class Toggle;
class UILocalizedText;

class UIToggle : public Component {
 public:
  WeakRef<Toggle> toggle;  // the one on the same object when not set
  WeakRef<UILocalizedText> status;
  std::string keyOn = "On";
  std::string keyOff = "Off";
  bool autoSaveLoad = true;
  WeakRef<GameObject> objOff;  // shown exactly while the toggle is on

  // The toggle made last.
  static UIToggle* instance();

  bool isOn() const;
  void SetIsOn(bool on);
  SubscriptionId OnChangedAction(std::function<void(bool)> action);
  void UpdateStatus();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  virtual void OnValueChanged(bool isOn);
};

}  // namespace tt
