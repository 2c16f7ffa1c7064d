/*
 * Keeps the tree of transforms and turns local poses into world ones. World values are not stored:
 * the getters walk up the parent chain, and the world setters convert into the parent's space and
 * call the local setters. The owning pointer of an object sits in its parent's _children, or in
 * the scene's _roots when it has no parent, so reordering and reparenting move that pointer
 * between or within lists. Changes of pose, parent or order end in Touch, which raises the version
 * and calls the subclass hook.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/app.h"
#include "engine/core/lifecycle.h"
#include "engine/core/scene.h"

namespace tt {

// Copies the pose only; the copy is placed in the tree by whoever made it.
Transform::Transform(const Transform& o)
    : Component(o), _localPosition(o._localPosition), _localRotation(o._localRotation), _localScale(o._localScale) {}

Transform::~Transform() = default;

void Transform::Touch() {
  ++_version;
  OnTransformChanged();
}

// Sums the counters up the chain, so a change to an ancestor shows here without the ancestor
// having to visit its descendants. A fresh child of a fresh root reads 1 + 1 = 2.
uint64_t Transform::version() const {
  uint64_t v = 0;
  for (const Transform* t = this; t; t = t->_parent) v += t->_version;
  return v;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return _children[index]->transform();
}

// Takes one path part per round and moves to the first living direct child of that name; deeper
// objects are not searched. An empty path gives this transform itself, and a part without a match
// ends the loop with null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty() && cur) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (auto& c : cur->_children)
      if (c->IsAlive() && c->name() == part) { next = c->transform(); break; }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->_parent) t = t->_parent;
  return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->_parent)
    if (t == ancestor) return true;
  return false;
}

std::string Transform::GetPath() const {
  std::string path = gameObject()->name();
  for (const Transform* t = _parent; t; t = t->_parent) path = t->gameObject()->name() + "/" + path;
  return path;
}

int Transform::GetSiblingIndex() const {
  const auto& list = _parent ? _parent->_children : gameObject()->scene()->_roots;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == gameObject()) return static_cast<int>(i);
  return -1;
}

void Transform::SetSiblingIndex(int index) {
  auto& list = _parent ? _parent->_children : gameObject()->scene()->_roots;
  int cur = GetSiblingIndex();
  if (cur < 0) return;
  index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  if (index == cur) return;
  auto owned = std::move(list[cur]);
  // The index counts places after the removal: moving A to 2 in A B C D leaves B C D, then gives B
  // C A D.
  list.erase(list.begin() + cur);
  list.insert(list.begin() + index, std::move(owned));
  Touch();
}

void Transform::SetAsLastSibling() {
  auto& list = _parent ? _parent->_children : gameObject()->scene()->_roots;
  SetSiblingIndex(static_cast<int>(list.size()) - 1);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == _parent) return;
  // IsChildOf also counts the transform itself, so parenting to itself is refused too. A loop in
  // the chain would keep the parent walks from ending.
  if (newParent && newParent->IsChildOf(this)) {
    Log::Error("[Engine] cannot parent '" + gameObject()->name() + "' under its own descendant");
    return;
  }
  GameObject* obj = gameObject();
  bool wasActive = obj->activeInHierarchy();
  // The world pose has to be read before relinking, because the getters follow _parent.
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  Vec3 worldScale = lossyScale();

  Scene* scene = obj->scene();
  auto& from = _parent ? _parent->_children : scene->_roots;
  auto it = std::find_if(from.begin(), from.end(), [obj](auto& p) { return p.get() == obj; });
  if (it == from.end()) return;
  // Taken out of the list before the erase; erasing a pointer that still owned the object would
  // destroy it.
  auto owned = std::move(*it);
  from.erase(it);
  if (newParent) {
    _parent = newParent;
    obj->_scene = nullptr;
    newParent->_children.push_back(std::move(owned));
  } else {
    _parent = nullptr;
    obj->_scene = scene;
    scene->_roots.push_back(std::move(owned));
  }
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    // Scale is undone axis by axis: world scale 2 under a parent scale of 4 gives local 0.5. An
    // axis where the parent is practically zero keeps the world value instead of dividing by it.
    Vec3 ps = _parent ? _parent->lossyScale() : Vec3::One();
    auto safe = [](float a, float b) { return std::fabs(b) < 1e-12f ? a : a / b; };
    _localScale = {safe(worldScale.x, ps.x), safe(worldScale.y, ps.y), safe(worldScale.z, ps.z)};
  }
  Touch();
  // Compared only after the move is complete, so activation handlers already find the object in
  // its new place.
  bool nowActive = obj->activeInHierarchy();
  if (obj->IsAlive() && wasActive != nowActive) {
    if (nowActive) Lifecycle::DeliverActivation(obj);
    else Lifecycle::DeliverDeactivation(obj);
  }
}

void Transform::SetLocalPosition(Vec3 p) { _localPosition = p; Touch(); }
void Transform::SetLocalRotation(Quat q) { _localRotation = q; Touch(); }
void Transform::SetLocalScale(Vec3 s) { _localScale = s; Touch(); }

Mat4 Transform::localToWorldMatrix() const {
  Mat4 local = Mat4::TRS(_localPosition, _localRotation, _localScale);
  return _parent ? _parent->localToWorldMatrix() * local : local;
}

Vec3 Transform::position() const {
  return _parent ? _parent->localToWorldMatrix().MultiplyPoint(_localPosition) : _localPosition;
}

void Transform::SetPosition(Vec3 p) {
  SetLocalPosition(_parent ? _parent->worldToLocalMatrix().MultiplyPoint(p) : p);
}

Quat Transform::rotation() const { return _parent ? _parent->rotation() * _localRotation : _localRotation; }

void Transform::SetRotation(Quat q) { SetLocalRotation(_parent ? _parent->rotation().Inverse() * q : q); }

// Multiplies the scales up the chain per axis and leaves rotation out, so under a rotated,
// unevenly scaled parent it is only an approximation.
Vec3 Transform::lossyScale() const {
  Vec3 s = _localScale;
  for (const Transform* t = _parent; t; t = t->_parent) s = Vec3::Scale(s, t->_localScale);
  return s;
}

}  // namespace tt
