#pragma once
// Pointer events for the UI: each press is given to the topmost widget under it that takes
// raycasts (respecting clipping masks and canvas groups), then travels up the hierarchy to the
// first object with a handler, as the interfaces below describe. A click needs the press and the
// release on the same handler; a drag past the threshold takes the press away from a click handler
// that is not also the drag handler (a button inside a scroll view).
#include <map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace tt {

class GameObject;
class Graphic;
class InputSystem;
struct PointerSample;

struct PointerEventData {
  int pointerId = -1;
  Vec2 position;       // screen pixels, origin bottom-left
  Vec2 delta;          // since the previous event of this pointer
  Vec2 pressPosition;
  GameObject* pointerCurrentRaycast = nullptr;  // the object under the pointer now
  GameObject* pointerPressRaycast = nullptr;    // the object under the press
  GameObject* pointerPress = nullptr;           // the object that took the press (down or click handler)
  GameObject* pointerDrag = nullptr;            // the object that takes the drag
  bool dragging = false;
  bool eligibleForClick = false;
  bool useDragThreshold = true;
  int clickCount = 0;
  double clickTime = 0;

 private:
  friend class EventSystem;
  WeakRef<GameObject> _press, _drag, _pressRaycast;
};

class IPointerDownHandler { public: virtual void OnPointerDown(PointerEventData& e) = 0; protected: ~IPointerDownHandler() = default; };
class IPointerUpHandler { public: virtual void OnPointerUp(PointerEventData& e) = 0; protected: ~IPointerUpHandler() = default; };
class IPointerClickHandler { public: virtual void OnPointerClick(PointerEventData& e) = 0; protected: ~IPointerClickHandler() = default; };
class IInitializePotentialDragHandler {
 public:
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
 protected:
  ~IInitializePotentialDragHandler() = default;
};
class IBeginDragHandler { public: virtual void OnBeginDrag(PointerEventData& e) = 0; protected: ~IBeginDragHandler() = default; };
class IDragHandler { public: virtual void OnDrag(PointerEventData& e) = 0; protected: ~IDragHandler() = default; };
class IEndDragHandler { public: virtual void OnEndDrag(PointerEventData& e) = 0; protected: ~IEndDragHandler() = default; };
// Entering and leaving: every object from the one under the pointer up to the root that the
// pointer came onto or went off (a finger enters as it lands and leaves as it lifts).
class IPointerEnterHandler { public: virtual void OnPointerEnter(PointerEventData& e) = 0; protected: ~IPointerEnterHandler() = default; };
class IPointerExitHandler { public: virtual void OnPointerExit(PointerEventData& e) = 0; protected: ~IPointerExitHandler() = default; };
class IScrollHandler { public: virtual void OnScroll(PointerEventData& e, Vec2 scrollDelta) = 0; protected: ~IScrollHandler() = default; };

class EventSystem {
 public:
  // Screen pixels a pointer must travel before a drag begins.
  static float pixelDragThreshold();
  static void SetPixelDragThreshold(float pixels);

  // The topmost raycast-target graphic under a screen point, over every canvas; null when none.
  static Graphic* RaycastTopmost(Vec2 screenPoint);
  static GameObject* RaycastObject(Vec2 screenPoint);
  // Whether a press at this point would land on the UI (game code ignores such touches).
  static bool IsPointerOverGameObject(Vec2 screenPoint) { return RaycastTopmost(screenPoint) != nullptr; }
  // The same for the mouse, or for a finger by its id (what a touch handler asks before acting).
  static bool IsPointerOverGameObject();
  static bool IsPointerOverGameObject(int pointerId);

  // The first object from obj upwards with an enabled component of interface I.
  template <class I> static GameObject* GetEventHandler(GameObject* obj);
  // Calls f on every enabled component of obj implementing I; false when none.
  template <class I, class F> static bool Execute(GameObject* obj, F&& f);

  // Run each frame with the input module's pointer samples.
  void Process(const InputSystem& input);
  // Ends every press and drag (a screen change, focus loss) without clicks.
  void CancelAll();
  const PointerEventData* FindPointer(int pointerId) const;

 private:
  // Moves a pointer's hover to whatever is under pos (null: off everything).
  void Hover(int pointerId, Vec2 pos, bool present);
  void Down(PointerEventData& e, Vec2 pos);
  void Move(PointerEventData& e, Vec2 pos);
  void Up(PointerEventData& e, Vec2 pos, bool cancelled);
  static void Refresh(PointerEventData& e);

  std::map<int, PointerEventData> _pointers;
  std::map<int, std::vector<WeakRef<GameObject>>> _entered;  // per pointer, innermost first
  bool _mouseSeen = false;
};

}  // namespace tt

#include "engine/core/game_object.h"

namespace tt {

template <class I>
GameObject* EventSystem::GetEventHandler(GameObject* obj) {
  for (GameObject* o = obj; o; o = o->parentObject()) {
    if (!o->IsAlive()) return nullptr;
    for (auto& c : o->components())
      if (dynamic_cast<I*>(c.get()) && c->isActiveAndEnabled()) return o;
  }
  return nullptr;
}

template <class I, class F>
bool EventSystem::Execute(GameObject* obj, F&& f) {
  if (!obj || !obj->IsAlive()) return false;
  std::vector<WeakRef<Component>> targets;
  for (auto& c : obj->components())
    if (dynamic_cast<I*>(c.get()) && c->isActiveAndEnabled()) targets.push_back(c.get());
  // A handler may destroy or disable its neighbours; each is checked again before its call.
  for (auto& w : targets)
    if (Component* c = w.get(); c && c->isActiveAndEnabled()) f(*dynamic_cast<I*>(c));
  return !targets.empty();
}

}  // namespace tt
