#pragma once
// Position, rotation and scale of a GameObject, and its place in the tree. The transform owns the
// child objects; a child's link to its parent is a plain back-pointer.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace tt {

class GameObject;

class Transform : public Component {
 public:
  Transform() = default;
  Transform(const Transform& other);
  ~Transform() override;

  // ---- tree
  Transform* parent() const { return _parent; }
  // worldPositionStays keeps the world position, rotation and scale across the move.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(_children.size()); }
  Transform* GetChild(int index) const;
  // A child by name, or a path of names separated by '/', relative to this transform.
  Transform* Find(std::string_view path) const;
  Transform* root() const;
  bool IsChildOf(const Transform* ancestor) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // "Root/Child/Grandchild".
  std::string GetPath() const;

  // ---- local space
  Vec3 localPosition() const { return _localPosition; }
  virtual void SetLocalPosition(Vec3 p);
  Quat localRotation() const { return _localRotation; }
  void SetLocalRotation(Quat q);
  Vec3 localEulerAngles() const { return _localRotation.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }
  Vec3 localScale() const { return _localScale; }
  void SetLocalScale(Vec3 s);

  // ---- world space
  Vec3 position() const;
  void SetPosition(Vec3 p);
  Quat rotation() const;
  void SetRotation(Quat q);
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
  Vec3 lossyScale() const;
  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
  Vec3 TransformPoint(Vec3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
  Vec3 InverseTransformPoint(Vec3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
  void Translate(Vec3 delta) { SetPosition(position() + delta); }

  // Bumped on every change of this transform or an ancestor's, so caches can notice.
  uint64_t version() const;

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  // Called after any change of local position, rotation, scale or parent.
  virtual void OnTransformChanged() {}

 private:
  friend class GameObject;
  friend class Scene;
  friend class App;
  void Touch();

  Transform* _parent = nullptr;
  std::vector<std::unique_ptr<GameObject>> _children;
  Vec3 _localPosition;
  Quat _localRotation;
  Vec3 _localScale = Vec3::One();
  uint64_t _version = 1;
};

}  // namespace tt
