/*
 * Turns presses and drags into a clamped value and shows that value through the anchors of the
 * fill and handle. A pointer position goes through UpdateDrag to a 0 to 1 fraction, then
 * SetNormalizedValue and Set, which stores it, moves the visuals and raises the event. The drag
 * relies on _offset, which OnPointerDown sets at the start of each accepted press.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/rect_transform.h"

namespace tt {

float Slider::ClampValue(float v) const {
  // The range may be given backwards, and std::clamp is undefined when its low bound exceeds its
  // high one.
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
  // Set returns early when the value survives the new range, yet its fraction has moved: 5 in 0 to
  // 10 sits at 0.5, but at 0.25 once the maximum is 20.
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
  // A listener that sets the same value again stops here instead of raising the event without end.
  if (nv == _value) return;
  _value = nv;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(_value);
}

float Slider::normalizedValue() const {
  if (std::fabs(_max - _min) < 1e-12f) return 0;
  return Clamp01((_value - _min) / (_max - _min));
}

// Works for a backwards range too: with _min 10 and _max 0, 0.25 gives 7.5.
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
    // The fill grows from the end where the value is lowest: at n = 0.3 it spans 0 to 0.3, or 0.7
    // to 1 when reversed.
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
  // Subtracting the rect's own origin makes the fraction independent of the pivot: with r.x =
  // -100, width 200 and local.x = 50, n is 150 / 200 = 0.75.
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
    // The pointer's distance from the handle's centre, in the drag area's space. UpdateDrag
    // subtracts it, so the first drag event doesn't make the handle jump to centre on the pointer.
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
  // The copied references still point at the original's rects, and the clone's UpdateVisuals would
  // move those.
  c->_fill = nullptr;
  c->_handle = nullptr;
  return c;
}

}  // namespace tt
