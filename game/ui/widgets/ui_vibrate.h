#pragma once
// The vibration switch: a UIToggle that buzzes the device as it turns on, so the player feels
// what they chose.
#include "game/ui/widgets/ui_toggle.h"

namespace tt {

class UIVibrate : public UIToggle {
 public:
  // The vibration switch made last.
  static UIVibrate* vibrateInstance();
  // Buzzes when the vibration switch is on (the toggle made last when there is no such switch).
  static void Vibrate();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void OnValueChanged(bool isOn) override;
};

}  // namespace tt
