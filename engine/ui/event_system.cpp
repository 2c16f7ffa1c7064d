/*
 * Turns pointer samples into enter, exit, down, up, click, drag and scroll calls on UI objects.
 * Process updates the hover for a sample, then passes it to Down, Move or Up, which share one
 * PointerEventData per pointer id from press to release. Targets come from a raycast over the
 * canvases followed by a climb to the nearest handler. Between events they are held as weak
 * references, and Refresh turns these into plain pointers again, since handlers may destroy
 * objects.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/app.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace tt {

namespace {
struct EventSettings {
  float dragThreshold = 10;
};

// Walks one canvas in drawing order; the last hit is the one drawn on top.
void RaycastTree(GameObject* obj, Vec2 p, bool blocked, Graphic*& best) {
  // An inactive object hides its whole subtree from the pointer.
  if (!obj->IsAlive() || !obj->activeSelf()) return;
  for (auto* g : obj->GetComponents<CanvasGroup>()) {
    if (!g->enabled()) continue;
    // A group that ignores its parents starts afresh: under a blocking panel, such a group with
    // blocksRaycasts on makes its subtree hittable again.
    blocked = g->ignoreParentGroups ? !g->blocksRaycasts : (blocked || !g->blocksRaycasts);
  }
  // The mask is tested before the object's own graphics, so it clips those as well as the
  // children.
  if (auto* m = obj->GetComponent<RectMask2D>(); m && m->enabled()) {
    auto* rt = dynamic_cast<RectTransform*>(obj->transform());
    if (rt && !rt->ContainsWorldPoint(p)) return;  // clipped away: nothing below can be hit here
  }
  if (!blocked)
    for (auto* g : obj->GetComponents<Graphic>())
      if (g->enabled() && g->raycastTarget && g->Raycast(p)) best = g;
  // Children come after their parent and later siblings after earlier ones, so each new hit
  // overwrites one drawn beneath it. blocked is passed by value, which keeps a group's effect out
  // of neighbouring branches.
  for (int i = 0; i < obj->childCount(); ++i) RaycastTree(obj->GetChildObject(i), p, blocked, best);
}
}  // namespace

float EventSystem::pixelDragThreshold() { return App::Current().Statics<EventSettings>().dragThreshold; }
void EventSystem::SetPixelDragThreshold(float px) { App::Current().Statics<EventSettings>().dragThreshold = px; }

Graphic* EventSystem::RaycastTopmost(Vec2 p) {
  auto canvases = Canvas::RootCanvases();
  // Walks the draw order backwards, so the first canvas with a hit is the frontmost one and ends
  // the search.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Graphic* best = nullptr;
    RaycastTree((*it)->gameObject(), p, false, best);
    if (best) return best;
  }
  return nullptr;
}

GameObject* EventSystem::RaycastObject(Vec2 p) {
  Graphic* g = RaycastTopmost(p);
  return g ? g->gameObject() : nullptr;
}

bool EventSystem::IsPointerOverGameObject() { return IsPointerOverGameObject(Input::mousePosition().xy()); }

bool EventSystem::IsPointerOverGameObject(int pointerId) {
  // Negative ids stand for the mouse; a finger id that is not among the current touches gives
  // false.
  if (pointerId < 0) return IsPointerOverGameObject();
  for (int i = 0; i < Input::touchCount(); ++i)
    if (Touch t = Input::GetTouch(i); t.fingerId == pointerId) return IsPointerOverGameObject(t.position);
  return false;
}

const PointerEventData* EventSystem::FindPointer(int id) const {
  auto it = _pointers.find(id);
  return it == _pointers.end() ? nullptr : &it->second;
}

// Must run again after handlers have been called and before the raw pointers are next used: a
// target destroyed meanwhile then reads as null.
void EventSystem::Refresh(PointerEventData& e) {
  e.pointerPress = e._press.get();
  e.pointerDrag = e._drag.get();
  e.pointerPressRaycast = e._pressRaycast.get();
}

void EventSystem::Hover(int pointerId, Vec2 pos, bool present) {
  std::vector<GameObject*> now;
  if (present)
    for (GameObject* o = RaycastObject(pos); o; o = o->parentObject()) now.push_back(o);
  auto& before = _entered[pointerId];
  auto contains = [](const std::vector<GameObject*>& v, GameObject* o) { return std::find(v.begin(), v.end(), o) != v.end(); };
  PointerEventData e;
  e.pointerId = pointerId;
  e.position = pos;
  e.pointerCurrentRaycast = now.empty() ? nullptr : now.front();
  // Off the old objects from the inside out, onto the new ones from the outside in.
  std::vector<GameObject*> old;
  for (auto& w : before)
    if (GameObject* o = w.get()) old.push_back(o);
  // Objects on both chains hear nothing. Going from one button to its sibling exits the first and
  // enters the second, while their shared panel stays entered.
  for (GameObject* o : old)
    if (!contains(now, o)) Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
  for (auto it = now.rbegin(); it != now.rend(); ++it)
    if (!contains(old, *it)) Execute<IPointerEnterHandler>(*it, [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
  before.clear();
  for (GameObject* o : now) before.push_back(o);
  if (!present) _entered.erase(pointerId);
}

void EventSystem::Process(const InputSystem& input) {
  for (const PointerSample& s : input.pointerSamples()) {
    if (s.simulated) continue;                      // a touch is handled as itself, not as its mouse mirror
    if (!s.fromTouch && s.pointerId != -1) continue;  // only the left mouse button presses widgets
    if (!s.fromTouch) _mouseSeen = true;
    // A lifting finger keeps its hover until Up has run, so its exit calls follow the release and
    // click.
    bool lifted = s.fromTouch && (s.kind == PointerSample::Kind::Up || s.kind == PointerSample::Kind::Cancel);
    if (!lifted) Hover(s.pointerId, s.position, true);
    switch (s.kind) {
      case PointerSample::Kind::Down: {
        // A second Down without an Up between them ends the earlier press as cancelled, so it
        // gives no click.
        if (_pointers.count(s.pointerId)) Up(_pointers[s.pointerId], s.position, true);
        PointerEventData& e = _pointers[s.pointerId];
        e = PointerEventData{};
        e.pointerId = s.pointerId;
        e.position = s.position;
        Down(e, s.position);
        break;
      }
      case PointerSample::Kind::Move:
        if (auto it = _pointers.find(s.pointerId); it != _pointers.end()) Move(it->second, s.position);
        break;
      case PointerSample::Kind::Up:
      case PointerSample::Kind::Cancel:
        if (auto it = _pointers.find(s.pointerId); it != _pointers.end()) {
          Up(it->second, s.position, s.kind == PointerSample::Kind::Cancel);
          _pointers.erase(s.pointerId);
        }
        break;
    }
    if (lifted) Hover(s.pointerId, s.position, false);
  }
  // The mouse stays somewhere: what is under it changes as screens come and go.
  if (_mouseSeen) Hover(-1, input.mousePosition(), true);
  if (Vec2 wheel = input.mouseScrollDelta(); wheel != Vec2{}) {
    PointerEventData e;
    e.position = input.mousePosition();
    e.pointerCurrentRaycast = RaycastObject(e.position);
    // The wheel goes to the nearest scroll handler at or above the hit object; with none, target
    // is null and Execute does nothing.
    GameObject* target = GetEventHandler<IScrollHandler>(e.pointerCurrentRaycast);
    Execute<IScrollHandler>(target, [&](IScrollHandler& h) { h.OnScroll(e, wheel); });
  }
}

void EventSystem::Down(PointerEventData& e, Vec2 pos) {
  e.position = e.pressPosition = pos;
  e.delta = {};
  e.eligibleForClick = true;
  e.useDragThreshold = true;
  GameObject* over = RaycastObject(pos);
  e.pointerCurrentRaycast = over;
  e._pressRaycast = over;
  // The press goes to the first down handler upwards; failing that, the click handler takes it.
  GameObject* pressed = GetEventHandler<IPointerDownHandler>(over);
  // Up compares the press target with the click handler found at release. If a different object
  // takes the press through its down handler, no click follows.
  GameObject* click = GetEventHandler<IPointerClickHandler>(over);
  if (pressed) {
    e._press = pressed;
    Refresh(e);
    Execute<IPointerDownHandler>(pressed, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
  } else {
    e._press = click;
  }
  double now = Time::unscaledTime();
  if (e._press && now - e.clickTime < 0.3) ++e.clickCount;
  else e.clickCount = 1;
  e.clickTime = now;
  // The drag target is fixed at the press and stays the same wherever the pointer goes afterwards.
  e._drag = GetEventHandler<IDragHandler>(over);
  Refresh(e);
  // Runs before any movement, so a handler can clear useDragThreshold here and have the next move
  // start the drag at once.
  Execute<IInitializePotentialDragHandler>(e.pointerDrag,
                                           [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
}

void EventSystem::Move(PointerEventData& e, Vec2 pos) {
  e.delta = pos - e.position;
  e.position = pos;
  Refresh(e);
  // Without a drag handler the press survives any movement, and a release back on the same click
  // handler still clicks.
  if (!e.pointerDrag) return;
  if (!e.dragging) {
    float threshold = pixelDragThreshold();
    Vec2 d = pos - e.pressPosition;
    // Compares squares to avoid a root. With a threshold of 10, a travel of (6, 8) gives 100 and
    // starts the drag, while (6, 7) gives 85 and waits.
    if (e.useDragThreshold && Vec2::Dot(d, d) < threshold * threshold) return;
    e.pointerCurrentRaycast = RaycastObject(pos);
    Execute<IBeginDragHandler>(e.pointerDrag, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
    // Set after the call, so dragging still reads false inside OnBeginDrag. The same move then
    // goes on to deliver the first OnDrag.
    e.dragging = true;
  }
  Refresh(e);
  // A drag owned by someone else (the scroll view) takes the press away from the button.
  if (e.pointerPress && e.pointerPress != e.pointerDrag) {
    Execute<IPointerUpHandler>(e.pointerPress, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    e.eligibleForClick = false;
    e._press = nullptr;
    Refresh(e);
  }
  e.pointerCurrentRaycast = RaycastObject(pos);
  Execute<IDragHandler>(e.pointerDrag, [&](IDragHandler& h) { h.OnDrag(e); });
}

void EventSystem::Up(PointerEventData& e, Vec2 pos, bool cancelled) {
  // A release at a new position counts as a move first. A quick flick can thus cross the threshold
  // here and begin its drag before it ends.
  if (pos != e.position) Move(e, pos);
  Refresh(e);
  GameObject* over = RaycastObject(pos);
  e.pointerCurrentRaycast = over;
  if (e.pointerPress) {
    Execute<IPointerUpHandler>(e.pointerPress, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    // OnPointerUp may have destroyed the pressed object; pointerPress is then null and the click
    // below is skipped.
    Refresh(e);
    GameObject* clickHere = GetEventHandler<IPointerClickHandler>(over);
    if (!cancelled && e.eligibleForClick && e.pointerPress && e.pointerPress == clickHere)
      Execute<IPointerClickHandler>(clickHere, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
  }
  Refresh(e);
  if (e.pointerDrag && e.dragging)
    Execute<IEndDragHandler>(e.pointerDrag, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
  e.eligibleForClick = false;
  e.dragging = false;
  e._press = nullptr;
  e._drag = nullptr;
  Refresh(e);
}

void EventSystem::CancelAll() {
  // Passing the pointer's own position skips the Move in Up, so cancelling cannot begin a drag.
  for (auto& [id, e] : _pointers) Up(e, e.position, true);
  _pointers.clear();
  // The ids are copied first because Hover erases the entry from _entered, which would invalidate
  // a loop running over that map.
  std::vector<int> ids;
  for (auto& [id, list] : _entered) ids.push_back(id);
  for (int id : ids) Hover(id, {}, false);
}

}  // namespace tt
