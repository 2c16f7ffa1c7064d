/*
 * Keeps a Toggle, its stored state and its label in step. Awake registers the instance and loads
 * the saved state without notifying, then Start adds the listener and draws the status. Later
 * changes arrive in OnValueChanged, which saves them and, for two object names, posts an event.
 */
#include "game/ui/widgets/ui_toggle.h"

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/stored_settings.h"
#include "engine/ui/selectable.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/ui/localization/ui_localized_text.h"

namespace tt {
namespace {
struct ToggleStatics {
  WeakRef<UIToggle> instance;
};
ToggleStatics& S() { return App::Current().Statics<ToggleStatics>(); }
}  // namespace

UIToggle* UIToggle::instance() { return S().instance.get(); }

bool UIToggle::isOn() const { return toggle && toggle->isOn(); }

void UIToggle::SetIsOn(bool on) {
  if (toggle) toggle->SetIsOn(on);
}

SubscriptionId UIToggle::OnChangedAction(std::function<void(bool)> action) {
  if (!toggle || !action) return 0;
  return toggle->onValueChanged.AddListener(this, std::move(action));
}

void UIToggle::Awake() {
  S().instance = this;
  if (!toggle) toggle = GetComponent<Toggle>();
  // Only a stored 1 counts as on; with nothing stored the toggle keeps its present state.
  if (toggle && autoSaveLoad)
    toggle->SetIsOnWithoutNotify(PlayerPrefs::GetInt(gameObject()->name(), toggle->isOn() ? 1 : 0) == 1);
}

void UIToggle::Start() {
  if (toggle) toggle->onValueChanged.AddListener(this, [this](bool on) { OnValueChanged(on); });
  UpdateStatus();
}

void UIToggle::OnDestroy() {
  // Leaves the entry alone when a newer toggle has taken it over.
  if (S().instance.raw() == this) S().instance = nullptr;
}

void UIToggle::UpdateStatus() {
  bool on = isOn();
  if (auto* off = objOff.get()) off->SetActive(on);
  if (auto* label = status.get()) label->SetKey(on ? keyOn : keyOff);
}

// Virtual, so the listener added in Start reaches a subclass's override; UIVibrate calls this one
// first and then buzzes.
void UIToggle::OnValueChanged(bool on) {
  const std::string& name = gameObject()->name();
  if (autoSaveLoad) {
    UpdateStatus();
    PlayerPrefs::SetInt(name, on ? 1 : 0);
    PlayerPrefs::Save();
  }
  Log::Info(name + " " + (on ? "True" : "False"));
  // The posted value is read back from the stored settings, so the write above has to come first.
  if (name == "BtnSound") PostEvent(this, EventID::OnSoundChange, PlayerPrefs::GetInt("BtnSound"));
  else if (name == "BtnMusic") PostEvent(this, EventID::OnMusicChange, PlayerPrefs::GetInt("BtnMusic"));
}

}  // namespace tt
