/*
 * Reads and writes single parts of a transform's position, scale and rotation, and handles whole
 * sets of children. A setter for one coordinate reads the full vector, replaces one component and
 * writes it back, so the others keep their values. Names with Local work relative to the parent,
 * as do the scale methods; the other position and rotation methods work in world space. No method
 * checks t for null, so callers must pass a live transform.
 */
#include "game/util/transform_extend.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/util/object_pool.h"

namespace tt {

// Walks from the last child down: with three children it recycles 2, 1, then 0, and removing one
// does not shift those still to come. Returns t so calls can be chained.
Transform* TransformExtend::ClearChild(Transform* t) {
  for (int i = t->childCount() - 1; i >= 0; --i) {
    // Recycling moves the child away, so the index still names the next one down.
    if (i >= t->childCount()) continue;
    ObjectPool::Recycle(t->GetChild(i)->gameObject());
  }
  return t;
}

Transform* TransformExtend::RecycleChild(Transform* t) { return ClearChild(t); }

// The list is a snapshot, so callers can reparent or recycle children while going through it.
std::vector<Transform*> TransformExtend::GetChilds(const Transform* t) {
  std::vector<Transform*> out;
  out.reserve(t->childCount());
  for (int i = 0; i < t->childCount(); ++i) out.push_back(t->GetChild(i));
  return out;
}

float TransformExtend::GetPosX(const Transform* t) { return t->position().x; }
float TransformExtend::GetPosY(const Transform* t) { return t->position().y; }
float TransformExtend::GetPosZ(const Transform* t) { return t->position().z; }
void TransformExtend::SetPosition(Transform* t, float x, float y, float z) { t->SetPosition({x, y, z}); }
// World space: under an unrotated, unscaled parent at x = 10, SetX(t, 3) leaves the local x at -7.
void TransformExtend::SetX(Transform* t, float x) {
  Vec3 p = t->position();
  t->SetPosition({x, p.y, p.z});
}
void TransformExtend::SetY(Transform* t, float y) {
  Vec3 p = t->position();
  t->SetPosition({p.x, y, p.z});
}
void TransformExtend::SetZ(Transform* t, float z) {
  Vec3 p = t->position();
  t->SetPosition({p.x, p.y, z});
}

float TransformExtend::GetLocalPosX(const Transform* t) { return t->localPosition().x; }
float TransformExtend::GetLocalPosY(const Transform* t) { return t->localPosition().y; }
float TransformExtend::GetLocalPosZ(const Transform* t) { return t->localPosition().z; }
void TransformExtend::SetLocalPosition(Transform* t, float x, float y, float z) { t->SetLocalPosition({x, y, z}); }
// Relative to the parent, so the result in the world moves with it.
void TransformExtend::SetLocalX(Transform* t, float x) {
  Vec3 p = t->localPosition();
  t->SetLocalPosition({x, p.y, p.z});
}
void TransformExtend::SetLocalY(Transform* t, float y) {
  Vec3 p = t->localPosition();
  t->SetLocalPosition({p.x, y, p.z});
}
void TransformExtend::SetLocalZ(Transform* t, float z) {
  Vec3 p = t->localPosition();
  t->SetLocalPosition({p.x, p.y, z});
}
// The three Add methods shift by a signed amount from the current local value, so repeated calls
// accumulate.
void TransformExtend::AddLocalX(Transform* t, float dx) { SetLocalX(t, t->localPosition().x + dx); }
void TransformExtend::AddLocalY(Transform* t, float dy) { SetLocalY(t, t->localPosition().y + dy); }
void TransformExtend::AddLocalZ(Transform* t, float dz) { SetLocalZ(t, t->localPosition().z + dz); }

float TransformExtend::GetScaleX(const Transform* t) { return t->localScale().x; }
float TransformExtend::GetScaleY(const Transform* t) { return t->localScale().y; }
float TransformExtend::GetScaleZ(const Transform* t) { return t->localScale().z; }
// Replaces the current scale, so calling it twice with 2 gives 2, not 4.
void TransformExtend::SetScale(Transform* t, float s) { t->SetLocalScale({s, s, s}); }
void TransformExtend::SetScale(Transform* t, float x, float y, float z) { t->SetLocalScale({x, y, z}); }
void TransformExtend::SetScaleX(Transform* t, float x) {
  Vec3 s = t->localScale();
  t->SetLocalScale({x, s.y, s.z});
}
void TransformExtend::SetScaleY(Transform* t, float y) {
  Vec3 s = t->localScale();
  t->SetLocalScale({s.x, y, s.z});
}
void TransformExtend::SetScaleZ(Transform* t, float z) {
  Vec3 s = t->localScale();
  t->SetLocalScale({s.x, s.y, z});
}

Vec3 TransformExtend::GetRotation(const Transform* t) { return t->eulerAngles(); }
void TransformExtend::SetRotation(Transform* t, float x, float y, float z) { t->SetEulerAngles({x, y, z}); }
void TransformExtend::SetLocalRotation(Transform* t, float x, float y, float z) { t->SetLocalEulerAngles({x, y, z}); }

Vec3 TransformExtend::GetLocalRotation(const Transform* t) {
  Vec3 e = t->localEulerAngles();
  // Turns the upper half of the circle into negative angles: 350 becomes -10, while 180 stays 180.
  // Only z is folded; x and y come back as the transform gives them.
  if (e.z > 180.f) e.z -= 360.f;
  return e;
}

// Returned without the folding GetLocalRotation does, so a small clockwise turn may read as 350
// rather than -10.
float TransformExtend::GetRotation2D(const Transform* t) { return t->eulerAngles().z; }
void TransformExtend::SetRotation2D(Transform* t, float angle) {
  Vec3 e = t->eulerAngles();
  t->SetEulerAngles({e.x, e.y, angle});
}
// Also unfolded; use GetLocalRotation(t).z where a signed angle is needed.
float TransformExtend::GetLocalRotation2D(const Transform* t) { return t->localEulerAngles().z; }
// Goes through Euler angles to keep x and y, and takes negative or positive degrees as given.
void TransformExtend::SetLocalRotation2D(Transform* t, float angle) {
  Vec3 e = t->localEulerAngles();
  t->SetLocalEulerAngles({e.x, e.y, angle});
}

// Sets the object before its children and goes down the whole subtree, replacing any layer a
// descendant had of its own. Children attached later are not covered.
void TransformExtend::SetLayer(Transform* t, int layer) {
  t->gameObject()->SetLayer(layer);
  for (int i = 0; i < t->childCount(); ++i) SetLayer(t->GetChild(i), layer);
}

}  // namespace tt
