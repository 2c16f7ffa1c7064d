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
  Color c = !IsInteractable() ? colors.disabledColor : _pressed ? colors.pressedColor : colors.normalColor;
  g->SetTint(c * Color(colors.colorMultiplier, colors.colorMultiplier, colors.colorMultiplier, colors.colorMultiplier));
}

void Selectable::OnDisable() {
  _pressed = false;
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

// ---- Button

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

// ---- ToggleGroup

void ToggleGroup::Register(Toggle* t) {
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
  for (Toggle* t : toggles()) {
    if (t == on) continue;
    if (sendCallback) t->SetIsOn(false);
    else t->SetIsOnWithoutNotify(false);
  }
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  bool keep = allowSwitchOff;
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
  c->_group = nullptr;
  return c;
}

// ---- Slider

float Slider::ClampValue(float v) const {
  float lo = std::min(_min, _max), hi = std::max(_min, _max);
  v = std::clamp(v, lo, hi);
  if (_wholeNumbers) v = std::round(v);
  return v;
}

void Slider::SetMinValue(float v) {
  if (v == _min) return;
  _min = v;
  Set(_value, true);
  UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
  if (v == _max) return;
  _max = v;
  Set(_value, true);
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool v) {
  if (v == _wholeNumbers) return;
  _wholeNumbers = v;
  Set(_value, true);
  UpdateVisuals();
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
  float nv = ClampValue(v);
  if (nv == _value) return;
  _value = nv;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(_value);
}

float Slider::normalizedValue() const {
  if (std::fabs(_max - _min) < 1e-12f) return 0;
  return Clamp01((_value - _min) / (_max - _min));
}

void Slider::SetNormalizedValue(float v) { SetValue(_min + (_max - _min) * Clamp01(v)); }

void Slider::SetFillRect(RectTransform* r) { _fill = r; UpdateVisuals(); }
void Slider::SetHandleRect(RectTransform* r) { _handle = r; UpdateVisuals(); }

void Slider::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  int a = axis();
  if (RectTransform* fill = _fill.get()) {
    Vec2 mn = fill->anchorMin(), mx = fill->anchorMax();
    float& lo = a == 0 ? mn.x : mn.y;
    float& hi = a == 0 ? mx.x : mx.y;
    if (reversed()) { lo = 1 - n; hi = 1; } else { lo = 0; hi = n; }
    fill->SetAnchors(mn, mx);
  }
  if (RectTransform* handle = _handle.get()) {
    Vec2 mn = handle->anchorMin(), mx = handle->anchorMax();
    float pos = reversed() ? 1 - n : n;
    (a == 0 ? mn.x : mn.y) = pos;
    (a == 0 ? mx.x : mx.y) = pos;
    handle->SetAnchors(mn, mx);
  }
}

RectTransform* Slider::DragArea() const {
  // The area the handle or the fill moves in; the slider itself when it has neither.
  if (RectTransform* h = _handle.get(); h && h->parent()) return dynamic_cast<RectTransform*>(h->parent());
  if (RectTransform* f = _fill.get(); f && f->parent()) return dynamic_cast<RectTransform*>(f->parent());
  return rectTransform();
}

void Slider::UpdateDrag(Vec2 screenPoint) {
  RectTransform* area = DragArea();
  if (!area) return;
  RectF r = area->rect();
  int a = axis();
  float extent = a == 0 ? r.width : r.height;
  if (extent <= 0) return;
  Vec2 local = area->WorldToLocal(screenPoint) - _offset;
  float n = ((a == 0 ? local.x - r.x : local.y - r.y)) / extent;
  SetNormalizedValue(reversed() ? 1 - Clamp01(n) : Clamp01(n));
}

void Slider::OnPointerDown(PointerEventData& e) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  Selectable::OnPointerDown(e);
  _offset = {};
  RectTransform* h = _handle.get();
  RectTransform* area = DragArea();
  // Grabbing the handle keeps it under the finger where it was grabbed; elsewhere it jumps there.
  if (h && area && h->ContainsWorldPoint(e.position)) {
    Vec3 hc = h->TransformPoint(Vec3(h->rect().center()));
    _offset = area->WorldToLocal(e.position) - area->WorldToLocal({hc.x, hc.y});
  } else {
    UpdateDrag(e.position);
  }
}

void Slider::OnDrag(PointerEventData& e) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  UpdateDrag(e.position);
}

std::unique_ptr<Component> Slider::Clone() const {
  auto c = std::make_unique<Slider>(*this);
  c->onValueChanged.RemoveAllListeners();
  c->SetTargetGraphic(nullptr);
  c->_fill = nullptr;
  c->_handle = nullptr;
  return c;
}

}  // namespace tt
