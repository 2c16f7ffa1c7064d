#pragma once
// Delivery of the lifecycle hooks as objects are activated, deactivated and destroyed.
// Internal to the engine core.
#include <memory>

namespace tt {

class Object;

class GameObject;
class Component;

class Lifecycle {
 public:
  // Awake and OnEnable for every component of obj and its subtree that is now active.
  static void DeliverActivation(GameObject* obj);
  // OnDisable for every component of obj and its subtree that had OnEnable.
  static void DeliverDeactivation(GameObject* obj);
  static void ActivateComponent(Component* c);
  static void DeactivateComponent(Component* c);
  // OnDisable then OnDestroy, children first for OnDestroy.
  static void DeliverDestroy(GameObject* obj);
  static void DeliverDestroy(Component* c);
  static void MarkGoneRecursive(GameObject* obj);
  static void MarkGone(Object* obj);
  static void AttachCloned(GameObject* obj, std::unique_ptr<Component> c);
  static void CallStart(Component* c);
  static void CallUpdate(Component* c);
  static void CallLateUpdate(Component* c);
  static void CallPause(Component* c, bool paused);
  static void CallFocus(Component* c, bool focused);
  static void CallQuit(Component* c);
  static bool started(const Component* c);
};

}  // namespace tt
