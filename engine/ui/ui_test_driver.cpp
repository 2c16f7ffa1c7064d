/*
 * Looks up widgets by path, turns their rect centres into screen points and queues touches and key
 * presses on the input module, which play out as the App steps. Gestures share one finger and one
 * timeline: NextStart says when the earlier ones end, the injected events are offset by it, and
 * Reserve then books the frames they take. Queued input waits until frames are stepped, by the
 * caller or by StepUntilDelivered.
 */
#include "engine/ui/ui_test_driver.h"

#include <algorithm>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tt {

namespace {
InputSystem& InputOf(App& app) {
  if (auto* in = app.GetModule<InputSystem>()) return *in;
  return app.AddModule<InputSystem>();
}
}  // namespace

UITestDriver::UITestDriver(App& app) : _app(app), _input(InputOf(app)) {}

GameObject* UITestDriver::Find(std::string_view path) const { return GameObject::Find(path); }

std::optional<Vec2> UITestDriver::ScreenCenter(std::string_view path) const {
  GameObject* obj = Find(path);
  if (!obj || !obj->activeInHierarchy()) return std::nullopt;
  auto* rt = dynamic_cast<RectTransform*>(obj->transform());
  if (!rt) return std::nullopt;
  Canvas::ForceUpdateCanvases();  // where it is now, not where it was last frame
  Vec3 c = rt->TransformPoint(Vec3(rt->rect().center()));
  return Vec2{c.x, c.y};
}

bool UITestDriver::IsTappable(std::string_view path) const {
  auto c = ScreenCenter(path);
  if (!c) return false;
  GameObject* hit = EventSystem::RaycastObject(*c);
  GameObject* obj = Find(path);
  // A hit on a child counts too, such as the label inside a button.
  return hit && obj && hit->transform()->IsChildOf(obj->transform());
}

bool UITestDriver::Tap(std::string_view path) {
  auto c = ScreenCenter(path);
  if (!c) {
    Log::Warning("[UITestDriver] nothing to tap at " + std::string(path));
    return false;
  }
  TapAt(*c);
  return true;
}

bool UITestDriver::TapIfTappable(std::string_view path) { return IsTappable(path) && Tap(path); }

bool UITestDriver::TapIfEnabled(std::string_view path) {
  GameObject* obj = Find(path);
  auto* button = obj ? obj->GetComponent<Button>() : nullptr;
  // The Button must sit on the object itself. The checks stop at the first that fails, so nothing
  // is queued for a disabled button.
  return button && button->interactable() && TapIfTappable(path);
}

bool UITestDriver::TapAndStep(std::string_view path) {
  if (!Tap(path)) return false;
  StepUntilDelivered();
  return true;
}

void UITestDriver::StepUntilDelivered() {
  // The guard gives up after 100000 steps, so input that never drains cannot hang the caller.
  for (int guard = 0; _input.hasQueuedInput() && guard < 100000; ++guard) _app.Step();
}

int UITestDriver::NextStart() const {
  // Delay 0 means the next input frame, hence the + 1. At frame 10 with _freeFrame 13 the gesture
  // starts at 13 - 11 = 2; from frame 12 on the result is 0.
  return static_cast<int>(std::max<int64_t>(0, _freeFrame - (_input.frame() + 1)));
}

// Call it in the same frame as NextStart, with the start it gave: a tap at frame 10 with start 0
// takes frames 11 and 12, leaving 13 free.
void UITestDriver::Reserve(int start, int frames) { _freeFrame = _input.frame() + 1 + start + frames; }

void UITestDriver::TapAt(Vec2 p) {
  int s = NextStart();
  _input.InjectTouch(_finger, TouchPhase::Began, p, s);
  _input.InjectTouch(_finger, TouchPhase::Ended, p, s + 1);
  Reserve(s, 2);
}

bool UITestDriver::Drag(std::string_view path, Vec2 delta, int frames) {
  auto c = ScreenCenter(path);
  if (!c) {
    Log::Warning("[UITestDriver] nothing to drag at " + std::string(path));
    return false;
  }
  DragAt(*c, *c + delta, frames);
  return true;
}

void UITestDriver::DragAt(Vec2 from, Vec2 to, int frames) {
  frames = std::max(1, frames);
  int s = NextStart();
  _input.InjectTouch(_finger, TouchPhase::Began, from, s);
  // Starts at 1 because the press already sits at from. With 4 frames the moves land at 1/4, 1/2,
  // 3/4 and exactly at to, and the release follows, so 6 frames are booked.
  for (int i = 1; i <= frames; ++i)
    _input.InjectTouch(_finger, TouchPhase::Moved, Vec2::Lerp(from, to, static_cast<float>(i) / frames), s + i);
  _input.InjectTouch(_finger, TouchPhase::Ended, to, s + frames + 1);
  Reserve(s, frames + 2);
}

void UITestDriver::PressKey(Key key) {
  int s = NextStart();
  _input.InjectKey(key, true, s);
  _input.InjectKey(key, false, s + 1);
  Reserve(s, 2);
}

std::string UITestDriver::GetText(std::string_view path) const {
  GameObject* obj = Find(path);
  if (!obj) return {};
  auto* t = obj->GetComponent<Text>();
  if (!t) t = obj->GetComponentInChildren<Text>();
  return t ? t->PlainText() : std::string();
}

bool UITestDriver::IsVisible(std::string_view path) const {
  GameObject* obj = Find(path);
  if (!obj || !obj->activeInHierarchy()) return false;
  float alpha = 1;
  // Alphas multiply up to the root: two groups at 0.5 leave 0.25, still visible.
  for (GameObject* o = obj; o; o = o->parentObject()) {
    for (auto* g : o->GetComponents<CanvasGroup>())
      if (g->enabled()) alpha *= g->alpha;
  }
  return alpha > 0.001f;
}

}  // namespace tt
