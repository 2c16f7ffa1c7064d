/*
 * Switches toggles on and off and keeps the others in a group off when one goes on. Each change
 * runs through Toggle::Set, which may refuse it, then calls the group's NotifyToggleOn, which
 * comes back into Set for the other toggles. Toggles are in the group's list only while enabled,
 * so a disabled one neither counts nor gets switched.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

namespace tt {

// ---- ToggleGroup

void ToggleGroup::Register(Toggle* t) {
  // SetGroup and OnEnable can both register the same toggle, so duplicates are dropped here.
  if (std::none_of(_toggles.begin(), _toggles.end(), [t](auto& w) { return w.Is(t); })) _toggles.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
  std::erase_if(_toggles, [t](auto& w) { return w.Is(t) || !w; });
}

std::vector<Toggle*> ToggleGroup::toggles() const {
  std::vector<Toggle*> out;
  for (auto& w : _toggles)
    if (Toggle* t = w.get()) out.push_back(t);
  return out;
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool sendCallback) {
  // toggles() returns a separate vector, so a listener that registers or unregisters a toggle
  // doesn't upset this loop.
  for (Toggle* t : toggles()) {
    if (t == on) continue;
    if (sendCallback) t->SetIsOn(false);
    else t->SetIsOnWithoutNotify(false);
  }
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  bool keep = allowSwitchOff;
  // Without this, Set would refuse to switch off the last toggle that is on.
  allowSwitchOff = true;
  for (Toggle* t : toggles()) {
    if (sendCallback) t->SetIsOn(false);
    else t->SetIsOnWithoutNotify(false);
  }
  allowSwitchOff = keep;
}

bool ToggleGroup::AnyTogglesOn() const {
  for (auto& w : _toggles)
    if (Toggle* t = w.get(); t && t->isOn()) return true;
  return false;
}

// ---- Toggle

void Toggle::SetGraphic(Graphic* g) {
  _graphic = g;
  UpdateGraphic();
}

void Toggle::SetGroup(ToggleGroup* g) {
  if (ToggleGroup* old = _group.get()) old->Unregister(this);
  _group = g;
  if (g && isActiveAndEnabled()) {
    g->Register(this);
    if (_isOn) g->NotifyToggleOn(this);
  }
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* g = _group.get()) {
    g->Register(this);
    // A toggle enabled while on wins over one already on in the group.
    if (_isOn) g->NotifyToggleOn(this);
  }
  UpdateGraphic();
}

void Toggle::OnDisable() {
  Selectable::OnDisable();
  if (ToggleGroup* g = _group.get()) g->Unregister(this);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  if (_isOn == on) return;
  ToggleGroup* g = _group.get();
  // The last toggle of a group that may not be empty stays on.
  if (!on && g && !g->allowSwitchOff && isActiveAndEnabled()) {
    bool otherOn = false;
    for (Toggle* t : g->toggles())
      if (t != this && t->isOn()) otherOn = true;
    if (!otherOn) return;
  }
  // Must be stored before the group is told. If A is on and B is switched on, A's own Set looks
  // for another toggle that is on; finding B is what lets A go off. A's listeners therefore hear
  // of the change before B's.
  _isOn = on;
  if (on && g && isActiveAndEnabled()) g->NotifyToggleOn(this, notify);
  UpdateGraphic();
  if (notify) onValueChanged.Invoke(_isOn);
}

void Toggle::UpdateGraphic() {
  if (Graphic* g = _graphic.get()) g->SetEnabled(_isOn);
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!_isOn);
}

std::unique_ptr<Component> Toggle::Clone() const {
  auto c = std::make_unique<Toggle>(*this);
  c->onValueChanged.RemoveAllListeners();
  c->SetTargetGraphic(nullptr);
  c->_graphic = nullptr;
  // The clone isn't in the group's list; it joins one through SetGroup.
  c->_group = nullptr;
  return c;
}

}  // namespace tt
