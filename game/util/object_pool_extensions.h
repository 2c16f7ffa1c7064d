/*
 * Lets callers use the object pool with typed component pointers in place of game objects. Each
 * call turns its pointers into objects with ObjectOf and forwards to ObjectPool; the spawns pass
 * the resulting copy through Part to get the typed pointer back. The struct holds no state, so
 * copies made here and through ObjectPool share the same pools.
 */
#pragma once
// The object pool on any component type: the pool acts on the component's object and a spawn hands
// back the same component of the copy.
//
//   auto* cell = ObjectPoolExtensions::Spawn(cellTemplate, content);  // cellTemplate: ShopCell*
#include <type_traits>

#include "engine/core/game_object.h"
#include "game/util/object_pool.h"

namespace tt {

// Pools belong to the object, not the component: two components on one template object lead to the
// same pool.
struct ObjectPoolExtensions {
  template <class T>
  static void CreatePool(T* prefab, int initialPoolSize) {
    ObjectPool::CreatePool(ObjectOf(prefab), initialPoolSize);
  }
  template <class T>
  static T* Spawn(T* prefab, Transform* parent, Vec3 position, Quat rotation) {
    return Part<T>(ObjectPool::Spawn(ObjectOf(prefab), parent, position, rotation));
  }
  template <class T>
  static T* Spawn(T* prefab, Transform* parent = nullptr) {
    return Part<T>(ObjectPool::Spawn(ObjectOf(prefab), parent));
  }
  template <class T>
  static void Recycle(T* obj) {
    ObjectPool::Recycle(ObjectOf(obj));
  }
  template <class T>
  static void Recycle(T* obj, T* prefab) {
    ObjectPool::Recycle(ObjectOf(obj), ObjectOf(prefab));
  }
  template <class T>
  static void RecycleAll(T* prefab) {
    ObjectPool::RecycleAll(ObjectOf(prefab));
  }
  template <class T>
  static bool IsSpawned(const T* obj) {
    return ObjectPool::IsSpawned(ObjectOf(obj));
  }
  template <class T>
  static int CountPooled(const T* prefab) {
    return ObjectPool::CountPooled(ObjectOf(prefab));
  }
  template <class T>
  static int CountSpawned(const T* prefab) {
    return ObjectPool::CountSpawned(ObjectOf(prefab));
  }

 private:
  // T may be deduced as const, hence remove_const_t in the tests. Null stays null and is left to
  // ObjectPool to handle; a type that is neither object nor component fails to compile.
  template <class T>
  static GameObject* ObjectOf(T* c) {
    if constexpr (std::is_base_of_v<GameObject, std::remove_const_t<T>>) {
      return const_cast<GameObject*>(static_cast<const GameObject*>(c));
    } else {
      static_assert(std::is_base_of_v<Component, std::remove_const_t<T>>, "pool objects or components");
      return c ? c->gameObject() : nullptr;
    }
  }
  // Null means that the spawn failed or that the copy has no T; in the second case the copy is
  // still spawned.
  template <class T>
  static T* Part(GameObject* obj) {
    if constexpr (std::is_base_of_v<GameObject, T>) {
      return obj;
    } else {
      return obj ? obj->GetComponent<T>() : nullptr;
    }
  }
};

}  // namespace tt
