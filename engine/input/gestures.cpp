/*
 * Turns a frame's pointer samples into a table of fingers, and lets objects be selected and
 * dragged with them. ProcessFrame updates the table and then raises the down and up events.
 * SelectByFinger answers a down by hit-testing colliders and passing the finger to a
 * FingerSelectable, which lets go of it on the up event, and DragTranslate reads the table in its
 * Update. Table and events belong to the current App. ProcessFrame is meant for one call per
 * frame, as it ages fingers and drops lifted ones.
 */
#include "engine/input/gestures.h"

#include <algorithm>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"

namespace tt {

namespace {
struct GestureState {
  std::vector<Finger> fingers;
  Event<const Finger&> fingerDown, fingerUp;
};
GestureState& State() { return App::Current().Statics<GestureState>(); }
}  // namespace

Vec2 Finger::GetWorldPosition(const Camera& camera) const { return camera.ScreenToWorldPoint(Vec3(screenPosition)).xy(); }
Vec2 Finger::GetLastWorldPosition(const Camera& camera) const {
  return camera.ScreenToWorldPoint(Vec3(lastScreenPosition)).xy();
}

const std::vector<Finger>& TouchGestures::fingers() { return State().fingers; }

const Finger* TouchGestures::FindFinger(int index) {
  for (auto& f : State().fingers)
    if (f.index == index) return &f;
  return nullptr;
}

const Camera* TouchGestures::mainCamera() { return Camera::main(); }
Event<const Finger&>& TouchGestures::OnFingerDown() { return State().fingerDown; }
Event<const Finger&>& TouchGestures::OnFingerUp() { return State().fingerUp; }

void TouchGestures::ProcessFrame(const InputSystem& input, float unscaledDelta) {
  auto& st = State();
  // A lifted finger stays in the table, marked up, until the next call, so the frame's other
  // readers can still see it.
  std::erase_if(st.fingers, [](const Finger& f) { return f.up; });
  for (auto& f : st.fingers) {
    // Saved once before the samples are read, so several moves within a frame count as one step
    // from the old position to the newest.
    f.lastScreenPosition = f.screenPosition;
    f.down = false;
    f.age += unscaledDelta;
  }
  // Collected first and raised after, so a handler sees the whole frame's finger table.
  std::vector<Finger> downs, ups;
  for (const PointerSample& s : input.pointerSamples()) {
    if (s.simulated) continue;
    if (!s.fromTouch && s.pointerId != -1) continue;  // only the left button is a finger
    // Skipping lifted entries lets a pointer that goes up and down again within one frame start a
    // new finger.
    auto it = std::find_if(st.fingers.begin(), st.fingers.end(),
                           [&](const Finger& f) { return f.index == s.pointerId && !f.up; });
    switch (s.kind) {
      case PointerSample::Kind::Down:
        if (it != st.fingers.end()) break;
        {
          Finger f;
          f.index = s.pointerId;
          f.screenPosition = f.lastScreenPosition = f.startScreenPosition = s.position;
          f.down = true;
          st.fingers.push_back(f);
          // A copy, because the table may still grow and relocate its entries. It keeps the press
          // position even if the finger moves later in the same frame.
          downs.push_back(f);
        }
        break;
      case PointerSample::Kind::Move:
        if (it != st.fingers.end()) it->screenPosition = s.position;
        break;
      case PointerSample::Kind::Up:
      case PointerSample::Kind::Cancel:
        if (it == st.fingers.end()) break;
        it->screenPosition = s.position;
        it->up = true;
        ups.push_back(*it);
        break;
    }
  }
  // Downs go first, so a tap that starts and ends within one frame selects before it deselects.
  for (auto& f : downs) st.fingerDown.Raise(f);
  for (auto& f : ups) st.fingerUp.Raise(f);
}

// ---- FingerSelectable

void FingerSelectable::Select(int fingerIndex) {
  // Noted before the finger is added, so onSelected marks the first finger only; later ones join
  // silently.
  bool was = isSelected();
  if (std::find(_fingers.begin(), _fingers.end(), fingerIndex) == _fingers.end()) _fingers.push_back(fingerIndex);
  if (!was) onSelected.Raise();
}

void FingerSelectable::Deselect() {
  if (_fingers.empty()) return;
  // Emptied before the event, so a handler that calls Deselect again returns at once.
  _fingers.clear();
  onDeselected.Raise();
}

// Selection lasts until the last holding finger lifts; fingers this object does not hold are
// ignored.
void FingerSelectable::OnEnable() {
  TouchGestures::OnFingerUp().Subscribe(this, [this](const Finger& f) {
    auto it = std::find(_fingers.begin(), _fingers.end(), f.index);
    if (it == _fingers.end()) return;
    _fingers.erase(it);
    if (_fingers.empty()) onDeselected.Raise();
  });
}

// Disabling also ends a selection in progress, so listeners still get their onDeselected.
void FingerSelectable::OnDisable() {
  TouchGestures::OnFingerUp().UnsubscribeAll(this);
  Deselect();
}

// ---- SelectByFinger

bool SelectByFinger::TrySelect(const Finger& finger) {
  const Camera* cam = camera ? camera : TouchGestures::mainCamera();
  if (!cam) return false;
  Collider2D* hit = Physics2D::OverlapPoint(finger.GetWorldPosition(*cam), layerMask);
  if (!hit) return false;
  auto* sel = hit->GetComponentInParent<FingerSelectable>();
  if (!sel || !sel->isActiveAndEnabled()) return false;
  // Passes when either object is the other or lies beneath it, so the selectable may sit above or
  // below this component.
  if (onlySelf && !sel->transform()->IsChildOf(transform()) && !transform()->IsChildOf(sel->transform())) return false;
  sel->Select(finger.index);
  return true;
}

void SelectByFinger::OnEnable() {
  TouchGestures::OnFingerDown().Subscribe(this, [this](const Finger& f) { TrySelect(f); });
  // Enabled by a press handler in the frame the finger went down: that finger counts too.
  for (const Finger& f : TouchGestures::fingers())
    if (!f.up) TrySelect(f);
}

void SelectByFinger::OnDisable() { TouchGestures::OnFingerDown().UnsubscribeAll(this); }

// ---- DragTranslate

void DragTranslate::Update() {
  const Camera* cam = camera ? camera : TouchGestures::mainCamera();
  if (!cam) return;
  auto* sel = GetComponent<FingerSelectable>();
  Vec2 sum;
  int n = 0;
  for (const Finger& f : TouchGestures::fingers()) {
    // With a FingerSelectable on the same object, just the fingers holding it count; without one,
    // the whole table does.
    if (sel && std::find(sel->selectingFingers().begin(), sel->selectingFingers().end(), f.index) ==
                   sel->selectingFingers().end())
      continue;
    sum += f.GetWorldPosition(*cam) - f.GetLastWorldPosition(*cam);
    ++n;
  }
  if (n == 0) return;
  // The average keeps the object with the fingers: two that both move by 1 shift it by 1, not 2.
  Vec2 delta = sum / static_cast<float>(n);
  // Leaving early avoids a version bump on the transform when nothing moved.
  if (delta == Vec2{}) return;
  transform()->SetPosition(transform()->position() + Vec3(delta));
}

}  // namespace tt
