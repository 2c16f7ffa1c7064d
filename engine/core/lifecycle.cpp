/*
 * Delivers component hooks in order and keeps them paired. Flags on each component record what it
 * has received, so a repeated pass over the same subtree delivers nothing twice. Activation and
 * deactivation walk from parent to child over weak snapshots, since a hook may change the tree
 * while it is being walked. Marking objects gone is a separate step that runs no hooks;
 * DeliverDestroy sends the final ones.
 */
#include "engine/core/lifecycle.h"

#include <exception>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace tt {

namespace {

// A hook that throws is reported and survived: one faulty component must not stop the frame.
template <class F>
void Guarded(Component* c, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(std::string("[Engine] ") + hook + " of a component on '" + c->name() + "' failed: " + e.what());
  }
}

// Weak references in a separate vector: a hook that adds a component may reallocate the live one,
// which would break a loop running over it.
std::vector<WeakRef<Component>> Snapshot(GameObject* obj) {
  std::vector<WeakRef<Component>> out;
  out.reserve(obj->components().size());
  for (auto& c : obj->components()) out.emplace_back(c.get());
  return out;
}

std::vector<WeakRef<GameObject>> Children(GameObject* obj) {
  std::vector<WeakRef<GameObject>> out;
  for (int i = 0; i < obj->childCount(); ++i) out.emplace_back(obj->GetChildObject(i));
  return out;
}

}  // namespace

void Lifecycle::ActivateComponent(Component* c) {
  if (!c->IsAlive() || !c->gameObject()->activeInHierarchy()) return;
  // The enabled flag is not consulted here, so a disabled component on an active object still gets
  // Awake.
  if (!c->_awoken) {
    // Set before the call, so neither a throw nor a nested activation from inside Awake runs it a
    // second time.
    c->_awoken = true;
    Guarded(c, "Awake", [c] { c->Awake(); });
  }
  // Everything is checked again because Awake may have destroyed, disabled or deactivated its own
  // object.
  if (c->IsAlive() && c->_enabled && !c->_enableDelivered && c->gameObject()->activeInHierarchy()) {
    c->_enableDelivered = true;
    Guarded(c, "OnEnable", [c] { c->OnEnable(); });
  }
}

void Lifecycle::DeactivateComponent(Component* c) {
  // Pairs OnDisable with an earlier OnEnable; a component that never got the one doesn't get the
  // other.
  if (!c->_enableDelivered) return;
  c->_enableDelivered = false;
  App::Current().sequences().StopAllFor(c);
  Guarded(c, "OnDisable", [c] { c->OnDisable(); });
}

void Lifecycle::DeliverActivation(GameObject* obj) {
  if (!obj->IsAlive() || !obj->activeInHierarchy()) return;
  for (auto& c : Snapshot(obj))
    if (c) ActivateComponent(c.get());
  for (auto& child : Children(obj))
    if (child) DeliverActivation(child.get());
}

void Lifecycle::DeliverDeactivation(GameObject* obj) {
  for (auto& c : Snapshot(obj))
    if (auto* p = c.raw(); p && c.lifeToken()) DeactivateComponent(p);
  for (auto& child : Children(obj))
    if (child.raw()) DeliverDeactivation(child.raw());
}

void Lifecycle::DeliverDestroy(Component* c) {
  DeactivateComponent(c);
  // A component that was never awoken, such as one on an object that was never active, gets no
  // OnDestroy.
  if (c->_awoken && !c->_destroyDelivered) {
    c->_destroyDelivered = true;
    Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
  }
}

void Lifecycle::DeliverDestroy(GameObject* obj) {
  // Disable top-down as deactivation does, then destroy bottom-up so children go first.
  DeliverDeactivation(obj);
  // For a parent P with a child C the order is OnDisable P, OnDisable C, OnDestroy C, OnDestroy P.
  // The recursion repeats the disabling pass, which finds nothing left to deliver.
  for (int i = 0; i < obj->childCount(); ++i) DeliverDestroy(obj->GetChildObject(i));
  for (auto& c : obj->components()) DeliverDestroy(c.get());
}

void Lifecycle::MarkGone(Object* obj) { obj->_life->alive = false; }

void Lifecycle::MarkGoneRecursive(GameObject* obj) {
  obj->_destroyQueued = true;
  MarkGone(obj);
  for (auto& c : obj->components()) {
    App::Current().sequences().StopAllFor(c.get());
    MarkGone(c.get());
  }
  for (int i = 0; i < obj->childCount(); ++i) MarkGoneRecursive(obj->GetChildObject(i));
}

void Lifecycle::AttachCloned(GameObject* obj, std::unique_ptr<Component> c) { obj->AttachComponent(std::move(c)); }

void Lifecycle::CallStart(Component* c) {
  // Set first, so a Start that throws still counts as started.
  c->_started = true;
  Guarded(c, "Start", [c] { c->Start(); });
}
void Lifecycle::CallUpdate(Component* c) { Guarded(c, "Update", [c] { c->Update(); }); }
void Lifecycle::CallLateUpdate(Component* c) { Guarded(c, "LateUpdate", [c] { c->LateUpdate(); }); }
void Lifecycle::CallPause(Component* c, bool p) { Guarded(c, "OnApplicationPause", [c, p] { c->OnApplicationPause(p); }); }
void Lifecycle::CallFocus(Component* c, bool f) { Guarded(c, "OnApplicationFocus", [c, f] { c->OnApplicationFocus(f); }); }
void Lifecycle::CallQuit(Component* c) { Guarded(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); }); }
bool Lifecycle::started(const Component* c) { return c->_started; }

}  // namespace tt
