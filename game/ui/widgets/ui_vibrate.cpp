#include "game/ui/widgets/ui_vibrate.h"

#include "engine/core/app.h"
#include "engine/platform/platform_services.h"

namespace tt {
namespace {
struct VibrateStatics {
  WeakRef<UIVibrate> instance;
};
VibrateStatics& S() { return App::Current().Statics<VibrateStatics>(); }
}  // namespace

UIVibrate* UIVibrate::vibrateInstance() { return S().instance.get(); }

void UIVibrate::Vibrate() {
  // The switch that stands for vibration, not whichever toggle (sound, music) was built last.
  UIToggle* t = vibrateInstance();
  if (!t) t = UIToggle::instance();
  if (t && t->isOn()) tt::Vibrate();
}

void UIVibrate::Awake() {
  UIToggle::Awake();
  S().instance = this;
}

void UIVibrate::OnValueChanged(bool on) {
  UIToggle::OnValueChanged(on);
  if (on) tt::Vibrate();
}

}  // namespace tt
