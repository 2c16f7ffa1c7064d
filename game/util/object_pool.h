#pragma once
// Deactivated copies of template objects kept for reuse, so list screens can refill their rows
// without creating and destroying objects. Pools are keyed by the template.
//
//   ObjectPool::CreatePool(cellTemplate, 20);
//   ObjectPool::RecycleAll(cellTemplate);
//   GameObject* row = ObjectPool::Spawn(cellTemplate, container->transform());
//   ObjectPool::Recycle(row);
//
// Idle copies live, inactive, under the pool's object; spawned ones under their list container.
#include <cstdint>
#include <deque>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace tt {

class GameObject;
class Transform;

enum class StartupPoolMode { Awake = 0, Start = 1, CallManually = 2 };

struct StartupPool {
  int size = 0;
  WeakRef<GameObject> prefab;
};

class ObjectPool : public Component {
 public:
  StartupPoolMode startupPoolMode = StartupPoolMode::Awake;
  std::vector<StartupPool> startupPools;

  // The pool: the recorded one, else the first in the scenes, else a new "ObjectPool" object.
  static ObjectPool* instance();

  static void CreateStartupPools();
  static void CreatePool(GameObject* prefab, int initialPoolSize);
  static GameObject* Spawn(GameObject* prefab, Transform* parent, Vec3 position, Quat rotation);
  static GameObject* Spawn(GameObject* prefab, Transform* parent = nullptr);
  static void Recycle(GameObject* obj);
  static void Recycle(GameObject* obj, GameObject* prefab);
  static void RecycleAll(GameObject* prefab);
  static void RecycleAll();
  static bool IsSpawned(const GameObject* obj);
  static int CountPooled(const GameObject* prefab);
  static int CountSpawned(const GameObject* prefab);

  bool startupPoolsCreated() const { return _startupPoolsCreated; }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  struct Pool {
    WeakRef<GameObject> prefab;
    std::deque<WeakRef<GameObject>> idle;
  };
  struct Spawned {
    WeakRef<GameObject> obj;
    const GameObject* prefab = nullptr;
    uint64_t order = 0;  // spawn order, so recycle-all is the same on every run
  };

  void CreateStartupPoolsHere();
  void CreatePoolHere(GameObject* prefab, int initialPoolSize);
  GameObject* SpawnHere(GameObject* prefab, Transform* parent, Vec3 position, Quat rotation);
  void RecycleHere(GameObject* obj);
  void RecycleHere(GameObject* obj, const GameObject* prefab);
  void RecycleAllWhere(const GameObject* prefab, bool everyTemplate);
  // The pool of prefab itself, never one left by a destroyed template at the same address.
  Pool* FindPool(const GameObject* prefab);
  // The entry for obj, if obj itself (not an object since freed at its address) was spawned.
  const Spawned* FindSpawned(const GameObject* obj) const;

  std::map<const GameObject*, Pool> _pooledObjects;
  std::unordered_map<const GameObject*, Spawned> _spawnedObjects;
  uint64_t _spawnCounter = 0;
  bool _startupPoolsCreated = false;
};

}  // namespace tt
