/*
 * Builds, links, finds, copies and retires the nodes of the scene tree. A new object gets its
 * transform first and then passes through Attach, which hands ownership to a parent's child list
 * or to the active scene's roots before activation is considered. Hooks are then delivered through
 * Lifecycle at once, or the object is noted with the App while activation is deferred. Destroy
 * marks things gone immediately but leaves deletion to the App's queue. Parent links live in the
 * transforms, so questions about scene and activity are answered by walking upwards.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/app.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace tt {

GameObject::GameObject(std::string name) : _name(std::move(name)) {}

GameObject::~GameObject() {
  // Children go before components, so a child never outlives the transform that owned it.
  if (_transform) _transform->_children.clear();
  // This frees the transform too: _transform is a plain pointer to an element of this vector.
  _components.clear();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
  return CreateWith<Transform>(std::move(name), parent);
}

// Must run while _components is still empty, so that the transform lands at index 0; CloneInto
// counts on that. The caller sets _transform itself.
void GameObject::AdoptTransform(std::unique_ptr<Component> t) {
  t->_gameObject = this;
  _components.push_back(std::move(t));
}

GameObject* GameObject::Attach(std::unique_ptr<GameObject> obj, Transform* parent) {
  GameObject* raw = obj.get();
  if (parent) {
    raw->_transform->_parent = parent;
    parent->_children.push_back(std::move(obj));
  } else {
    Scene* scene = App::Current().scenes().GetActiveScene();
    raw->_scene = scene;
    scene->_roots.push_back(std::move(obj));
  }
  App& app = App::Current();
  // Comes after linking because activeInHierarchy climbs the parent chain: an active object put
  // under an inactive parent gets no hooks yet.
  if (app.deferActivation()) app.NotePendingActivation(raw);
  else if (raw->activeInHierarchy()) Lifecycle::DeliverActivation(raw);
  return raw;
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->_gameObject = this;
  _components.push_back(std::move(c));
  App& app = App::Current();
  // Without deferral, an enabled component on an active object has had Awake and OnEnable by the
  // time AddComponent returns.
  if (app.deferActivation()) app.NotePendingActivation(this);
  else if (activeInHierarchy() && IsAlive()) Lifecycle::ActivateComponent(raw);
}

// Only roots carry _scene, so moving a root to another scene moves its whole subtree without
// touching the children.
Scene* GameObject::scene() const {
  const GameObject* o = this;
  while (o->parentObject()) o = o->parentObject();
  return o->_scene;
}

int GameObject::childCount() const { return _transform->childCount(); }
GameObject* GameObject::GetChildObject(int index) const {
  Transform* t = _transform->GetChild(index);
  return t ? t->gameObject() : nullptr;
}
GameObject* GameObject::parentObject() const {
  return _transform->parent() ? _transform->parent()->gameObject() : nullptr;
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parentObject())
    if (!o->_activeSelf) return false;
  return true;
}

void GameObject::SetActive(bool value) {
  if (_activeSelf == value) return;
  // Read before the flag changes. Under an inactive parent only the flag is stored, and the hooks
  // wait until that ancestor is activated and DeliverActivation reaches this object.
  bool parentActive = !parentObject() || parentObject()->activeInHierarchy();
  // Set before delivery, since DeliverActivation checks activeInHierarchy and would otherwise turn
  // back at once.
  _activeSelf = value;
  if (!parentActive || !IsAlive()) return;
  App& app = App::Current();
  if (value) {
    if (app.deferActivation()) app.NotePendingActivation(this);
    else Lifecycle::DeliverActivation(this);
  } else {
    Lifecycle::DeliverDeactivation(this);
  }
}

void GameObject::Destroy(Object* obj) {
  // A second Destroy of the same object ends here, so it is queued once.
  if (!obj || !obj->IsAlive()) return;
  if (auto* go = dynamic_cast<GameObject*>(obj)) {
    // The whole subtree counts as gone from this point, while its memory stays until the queue is
    // processed.
    Lifecycle::MarkGoneRecursive(go);
    App::Current().QueueDestroy(go);
    return;
  }
  // Has to precede the cast below, because a transform is a component as well.
  if (dynamic_cast<Transform*>(obj)) {
    Log::Error("[Engine] Destroying a transform is not allowed; destroy its GameObject instead");
    return;
  }
  // Unchecked cast: whatever is neither a GameObject nor a transform is taken to be a Component.
  auto* c = static_cast<Component*>(obj);
  App::Current().sequences().StopAllFor(c);
  Lifecycle::MarkGone(c);
  App::Current().QueueDestroy(c);
}

void GameObject::DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  if (obj->parentObject()) {
    Log::Warning("[Engine] only root objects can survive scene changes; '" + obj->name() + "' stays where it is");
    return;
  }
  Scene* from = obj->_scene;
  Scene* to = App::Current().scenes().dontDestroyOnLoadScene();
  if (from == to || !from) return;
  auto it = std::find_if(from->_roots.begin(), from->_roots.end(), [obj](auto& p) { return p.get() == obj; });
  if (it == from->_roots.end()) return;
  // Ownership is taken out before the erase; erasing a slot that still owned the object would
  // delete it.
  auto owned = std::move(*it);
  from->_roots.erase(it);
  obj->_scene = to;
  to->_roots.push_back(std::move(owned));
}

// Depth-first, parent before children. A gone or inactive node cuts off its subtree, so a match
// reached from a root is active in the hierarchy.
static GameObject* FindByName(GameObject* o, std::string_view name) {
  if (!o->IsAlive() || !o->activeSelf()) return nullptr;
  if (o->name() == name) return o;
  for (int i = 0; i < o->childCount(); ++i)
    if (auto* r = FindByName(o->GetChildObject(i), name)) return r;
  return nullptr;
}

GameObject* GameObject::Find(std::string_view path) {
  auto scenes = App::Current().scenes().AllScenes();
  bool isPath = path.find('/') != std::string_view::npos;
  if (isPath && path.front() == '/') path.remove_prefix(1);
  for (Scene* s : scenes) {
    for (GameObject* root : s->GetRootGameObjects()) {
      if (!root->IsAlive()) continue;
      if (isPath) {
        // For "A/B/C" the slash is at 1: the root must be named "A" and its transform then looks
        // up "B/C". If that fails, later roots of the same name are still tried.
        auto slash = path.find('/');
        if (root->name() != path.substr(0, slash)) continue;
        Transform* t = root->transform()->Find(path.substr(slash + 1));
        if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
      } else if (auto* r = FindByName(root, path)) {
        return r;
      }
    }
  }
  return nullptr;
}

static void CloneInto(const GameObject* from, GameObject* to) {
  to->SetLayer(from->layer());
  to->SetTag(from->tag());
  to->transform()->SetLocalPosition(from->transform()->localPosition());
  to->transform()->SetLocalRotation(from->transform()->localRotation());
  to->transform()->SetLocalScale(from->transform()->localScale());
  // Starts at 1 because index 0 is the transform, which Instantiate has already made.
  for (size_t i = 1; i < from->components().size(); ++i) {
    const Component* c = from->components()[i].get();
    if (!c->IsAlive()) continue;
    std::unique_ptr<Component> copy = c->Clone();
    if (!copy) {
      Log::Warning("[Engine] a component of '" + from->name() + "' cannot be cloned and was left out of the copy");
      continue;
    }
    Lifecycle::AttachCloned(to, std::move(copy));
  }
  for (int i = 0; i < from->childCount(); ++i) {
    const GameObject* child = from->GetChildObject(i);
    if (!child->IsAlive()) continue;
    GameObject* made = GameObject::Instantiate(child, to->transform());
    // A child with a builder may have been moved by it, so the original's local position is
    // applied once more.
    if (made) made->transform()->SetLocalPosition(child->transform()->localPosition());
  }
}

GameObject* GameObject::Instantiate(const GameObject* original, Transform* parent) {
  if (!original) return nullptr;
  App& app = App::Current();
  // Lives until the return, so it spans the copying of components and the nested Instantiate calls
  // for children.
  ActivationBatch batch(app);
  auto obj = std::unique_ptr<GameObject>(new GameObject(original->_name));
  // The copy keeps the kind of transform the original has (plain or rect).
  std::unique_ptr<Component> t = original->_transform->Clone();
  if (!t) t = std::make_unique<Transform>();
  obj->_transform = static_cast<Transform*>(t.get());
  obj->AdoptTransform(std::move(t));
  obj->_activeSelf = original->_activeSelf;
  obj->_builder = original->_builder;
  GameObject* raw = Attach(std::move(obj), parent);
  // With a builder, layer, tag, components and children are not copied; the builder has to supply
  // them. It runs after the transform values are set and may override them.
  if (raw->_builder) {
    raw->_transform->SetLocalPosition(original->_transform->localPosition());
    raw->_transform->SetLocalRotation(original->_transform->localRotation());
    raw->_transform->SetLocalScale(original->_transform->localScale());
    raw->_builder(*raw);
  } else {
    CloneInto(original, raw);
  }
  return raw;
}

}  // namespace tt
