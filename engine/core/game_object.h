#pragma once
// A named node of the scene tree carrying components. Objects are made with GameObject::Create
// (or Instantiate) and owned by their parent's transform or by their scene.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"

namespace tt {

class Component;
class Transform;
class Scene;

class GameObject : public Object {
 public:
  // Creates an active object under parent, or as a root of the active scene.
  static GameObject* Create(std::string name, Transform* parent = nullptr);
  // The same with a transform of a derived kind (the UI uses a rect transform).
  template <class TTransform>
  static GameObject* CreateWith(std::string name, Transform* parent = nullptr);
  // A deep copy of original (children and clonable components) under parent; if the original has
  // an instantiate builder, the copy is built by it instead of by cloning components.
  static GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
  // Destroys an object or a component at the end of the frame; from now on it counts as gone.
  static void Destroy(Object* obj);
  // Moves a root object into the scene that survives scene changes (a child is refused).
  static void DontDestroyOnLoad(GameObject* obj);
  // "Name" finds the first active object so named; "A/B/C" walks from a root object.
  static GameObject* Find(std::string_view pathOrName);

  ~GameObject() override;

  const std::string& name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  Transform* transform() const { return _transform; }
  Scene* scene() const;
  int layer() const { return _layer; }
  void SetLayer(int layer) { _layer = layer; }
  const std::string& tag() const { return _tag; }
  void SetTag(std::string tag) { _tag = std::move(tag); }

  bool activeSelf() const { return _activeSelf; }
  bool activeInHierarchy() const;
  void SetActive(bool value);

  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  template <class T> T* GetComponent() const;
  template <class T> std::vector<T*> GetComponents() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return _components; }
  // Tree shortcuts (the transform holds the tree).
  int childCount() const;
  GameObject* GetChildObject(int index) const;
  GameObject* parentObject() const;

  // Builds the contents of a copy in place of cloning components (see Instantiate).
  using Builder = std::function<void(GameObject& copy)>;
  void SetInstantiateBuilder(Builder b) { _builder = std::move(b); }

 private:
  friend class Transform;
  friend class Scene;
  friend class SceneManager;
  friend class Lifecycle;
  friend class App;

  explicit GameObject(std::string name);
  static GameObject* Attach(std::unique_ptr<GameObject> obj, Transform* parent);
  void AttachComponent(std::unique_ptr<Component> c);
  void AdoptTransform(std::unique_ptr<Component> t);

  std::string _name;
  std::string _tag;
  Transform* _transform = nullptr;
  Scene* _scene = nullptr;  // set on root objects only
  std::vector<std::unique_ptr<Component>> _components;
  Builder _builder;
  int _layer = 0;
  bool _activeSelf = true;
  bool _destroyQueued = false;
};

}  // namespace tt

#include "engine/core/component.h"

namespace tt {

template <class TTransform>
GameObject* GameObject::CreateWith(std::string name, Transform* parent) {
  static_assert(std::is_base_of_v<Transform, TTransform>);
  auto obj = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
  auto t = std::make_unique<TTransform>();
  obj->_transform = t.get();
  obj->AdoptTransform(std::move(t));
  return Attach(std::move(obj), parent);
}

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = c.get();
  AttachComponent(std::move(c));
  return raw;
}

template <class T>
T* GameObject::GetComponent() const {
  for (auto& c : _components)
    if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : _components)
    if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (int i = 0; i < childCount(); ++i)
    if (auto* t = GetChildObject(i)->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  for (auto* t : GetComponents<T>()) out.push_back(t);
  for (int i = 0; i < childCount(); ++i)
    for (auto* t : GetChildObject(i)->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* o = this; o; o = o->parentObject())
    if (auto* c = o->GetComponent<T>()) return c;
  return nullptr;
}

}  // namespace tt

#include "engine/core/transform.h"
