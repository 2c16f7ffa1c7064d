#pragma once
// One-line conveniences on transforms: single coordinates, uniform scale, 2D rotation, layers and
// returning children to the object pool. Angles are in degrees.
#include <vector>

#include "engine/core/math.h"

namespace tt {

class Transform;

struct TransformExtend {
  // Every child, last to first, back to the object pool (children never spawned are destroyed).
  static Transform* ClearChild(Transform* t);
  static Transform* RecycleChild(Transform* t);
  static std::vector<Transform*> GetChilds(const Transform* t);

  static float GetPosX(const Transform* t);
  static float GetPosY(const Transform* t);
  static float GetPosZ(const Transform* t);
  static void SetPosition(Transform* t, float x, float y, float z);
  static void SetX(Transform* t, float x);
  static void SetY(Transform* t, float y);
  static void SetZ(Transform* t, float z);

  static float GetLocalPosX(const Transform* t);
  static float GetLocalPosY(const Transform* t);
  static float GetLocalPosZ(const Transform* t);
  static void SetLocalPosition(Transform* t, float x, float y, float z);
  static void SetLocalX(Transform* t, float x);
  static void SetLocalY(Transform* t, float y);
  static void SetLocalZ(Transform* t, float z);
  static void AddLocalX(Transform* t, float dx);
  static void AddLocalY(Transform* t, float dy);
  static void AddLocalZ(Transform* t, float dz);

  static float GetScaleX(const Transform* t);
  static float GetScaleY(const Transform* t);
  static float GetScaleZ(const Transform* t);
  static void SetScale(Transform* t, float s);
  static void SetScale(Transform* t, float x, float y, float z);
  static void SetScaleX(Transform* t, float x);
  static void SetScaleY(Transform* t, float y);
  static void SetScaleZ(Transform* t, float z);

  // World Euler angles.
  static Vec3 GetRotation(const Transform* t);
  static void SetRotation(Transform* t, float x, float y, float z);
  static void SetLocalRotation(Transform* t, float x, float y, float z);
  // Local Euler angles with z in (-180, 180], as the game's art tools give them.
  static Vec3 GetLocalRotation(const Transform* t);
  // The z angle only; x and y are kept.
  static float GetRotation2D(const Transform* t);
  static void SetRotation2D(Transform* t, float angle);
  static float GetLocalRotation2D(const Transform* t);
  static void SetLocalRotation2D(Transform* t, float angle);

  // The object's layer and, recursively, its descendants'.
  static void SetLayer(Transform* t, int layer);
};

}  // namespace tt
