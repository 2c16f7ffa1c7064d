#pragma once
// Behaviour attached to a GameObject. The engine calls the lifecycle hooks in this order:
// Awake (when first active), OnEnable, Start (before the first Update), Update, LateUpdate,
// OnDisable, OnDestroy; plus the application's pause, focus and quit.
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/sequence.h"

namespace tt {

class GameObject;
class Transform;

class Component : public Object {
 public:
  Component() = default;
  Component(const Component& other);
  ~Component() override;

  GameObject* gameObject() const { return _gameObject; }
  Transform* transform() const;
  const std::string& name() const;

  bool enabled() const { return _enabled; }
  void SetEnabled(bool value);
  // Enabled, on an object that is active in the hierarchy, and not destroyed.
  bool isActiveAndEnabled() const;

  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;

  SequenceHandle StartSequence(Sequence seq);
  void StopSequence(const SequenceHandle& h);
  void StopAllSequences();

  // A copy for Instantiate; components that can be cloned return one (CloneAs helps).
  virtual std::unique_ptr<Component> Clone() const { return nullptr; }

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}

  template <class T>
  static std::unique_ptr<Component> CloneAs(const T& self) { return std::make_unique<T>(self); }

 private:
  friend class GameObject;
  friend class App;
  friend class Lifecycle;

  GameObject* _gameObject = nullptr;
  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _enableDelivered = false;  // OnEnable ran and OnDisable has not yet
  bool _destroyDelivered = false;
};

}  // namespace tt

#include "engine/core/game_object.h"

namespace tt {
template <class T> T* Component::GetComponent() const { return _gameObject->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
  return _gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const { return _gameObject->GetComponentInParent<T>(); }
}  // namespace tt
