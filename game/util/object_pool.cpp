/*
 * Reuses copies of template objects by parking them, inactive, under one pool object and handing
 * them out again. The static calls go through instance(), which finds or makes the pool, and then
 * to the matching "Here" method. A copy moves from its pool's idle queue to _spawnedObjects when
 * spawned and back when recycled. Both maps are keyed by address, so FindPool and FindSpawned also
 * compare life tokens to tell a live object from an earlier one at the same address. A template
 * needs CreatePool before its copies are tracked.
 */
#include "game/util/object_pool.h"

#include <algorithm>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace tt {

namespace {
// Held by the running App, so each App has its own record of the pool.
struct PoolStatics {
  WeakRef<ObjectPool> instance;
};
PoolStatics& Statics() { return App::Current().Statics<PoolStatics>(); }
}  // namespace

// A destroyed pool makes the weak reference read as empty, and the search starts over. Even a
// query such as CountPooled can therefore create the pool object.
ObjectPool* ObjectPool::instance() {
  auto& s = Statics();
  if (s.instance) return s.instance.get();
  for (Scene* scene : App::Current().scenes().AllScenes())
    for (GameObject* root : scene->GetRootGameObjects())
      if (root->IsAlive())
        if (auto* found = root->GetComponentInChildren<ObjectPool>()) {
          s.instance = found;
          return found;
        }
  GameObject* obj = GameObject::Create("ObjectPool");
  // Its lists outlive the scene that happened to be active: a pool unloaded with a level would
  // forget every copy it had spawned, and the screens would spawn a fresh set at each refill.
  GameObject::DontDestroyOnLoad(obj);
  auto* pool = obj->AddComponent<ObjectPool>();
  // Recorded here as well as in Awake, since an object in an inactive scene would not be woken.
  s.instance = pool;
  return pool;
}

void ObjectPool::Awake() {
  Statics().instance = this;
  if (startupPoolMode == StartupPoolMode::Awake) CreateStartupPoolsHere();
}

void ObjectPool::Start() {
  if (startupPoolMode == StartupPoolMode::Start) CreateStartupPoolsHere();
}

void ObjectPool::OnDestroy() {
  auto& s = Statics();
  // Only the recorded pool clears the record; another pool going away leaves it alone.
  if (s.instance.raw() == this) s.instance = nullptr;
}

void ObjectPool::CreateStartupPools() { instance()->CreateStartupPoolsHere(); }

void ObjectPool::CreateStartupPoolsHere() {
  // The startup pools are built once, whether the mode or a manual call gets here first.
  if (_startupPoolsCreated) return;
  _startupPoolsCreated = true;
  for (auto& p : startupPools)
    if (p.prefab) CreatePoolHere(p.prefab.get(), p.size);
}

void ObjectPool::CreatePool(GameObject* prefab, int initialPoolSize) { instance()->CreatePoolHere(prefab, initialPoolSize); }

void ObjectPool::CreatePoolHere(GameObject* prefab, int initialPoolSize) {
  // A second call for the same live template changes nothing, so the first size stands.
  if (!prefab || !prefab->IsAlive() || FindPool(prefab)) return;
  Pool& pool = _pooledObjects[prefab];
  pool.prefab = prefab;
  // With size 0 the pool is still registered: copies are made on demand, tracked, and kept when
  // recycled.
  if (initialPoolSize <= 0) return;
  // Copies are made from an inactive template so they wake only when spawned.
  bool wasActive = prefab->activeSelf();
  prefab->SetActive(false);
  while (static_cast<int>(pool.idle.size()) < initialPoolSize) {
    GameObject* copy = GameObject::Instantiate(prefab, transform());
    // A failed copy adds nothing to idle, so without this exit the loop would never reach its
    // size.
    if (!copy) break;
    pool.idle.emplace_back(copy);
  }
  prefab->SetActive(wasActive);
}

GameObject* ObjectPool::Spawn(GameObject* prefab, Transform* parent, Vec3 position, Quat rotation) {
  return instance()->SpawnHere(prefab, parent, position, rotation);
}

GameObject* ObjectPool::Spawn(GameObject* prefab, Transform* parent) {
  return Spawn(prefab, parent, Vec3{}, Quat::Identity());
}

// Takes the longest-idle live copy, or makes a new one when none is left, so the initial size is
// not a limit. A template without a pool still yields a copy, but an untracked one: IsSpawned is
// false for it and Recycle(obj) destroys it.
GameObject* ObjectPool::SpawnHere(GameObject* prefab, Transform* parent, Vec3 position, Quat rotation) {
  if (!prefab) return nullptr;
  // A reused copy still carries the placement of its last use, so all of it is reset. Activation
  // comes last so that code run by it sees the new parent and position.
  auto place = [&](GameObject* obj) {
    Transform* t = obj->transform();
    t->SetParent(parent, false);
    t->SetLocalPosition(position);
    t->SetLocalRotation(rotation);
    t->SetLocalScale(Vec3::One());
    obj->SetActive(true);
  };
  Pool* pool = FindPool(prefab);
  if (!pool) {
    GameObject* copy = GameObject::Instantiate(prefab, parent);
    if (copy) place(copy);
    return copy;
  }
  GameObject* obj = nullptr;
  auto& idle = pool->idle;
  // Idle copies destroyed elsewhere (with a screen, say) are passed over.
  while (!obj && !idle.empty()) {
    obj = idle.front().get();
    idle.pop_front();
  }
  if (!obj) obj = GameObject::Instantiate(prefab, parent);
  if (!obj) return nullptr;
  place(obj);
  // Assignment also overwrites a stale entry left by a destroyed object at this address.
  _spawnedObjects[obj] = Spawned{WeakRef<GameObject>(obj), prefab, ++_spawnCounter};
  return obj;
}

ObjectPool::Pool* ObjectPool::FindPool(const GameObject* prefab) {
  auto it = _pooledObjects.find(prefab);
  if (it == _pooledObjects.end()) return nullptr;
  // The address matches but the template is a different object, so the old pool and its idle list
  // are dropped.
  if (it->second.prefab.lifeToken() != prefab->life()) {
    _pooledObjects.erase(it);
    return nullptr;
  }
  return &it->second;
}

const ObjectPool::Spawned* ObjectPool::FindSpawned(const GameObject* obj) const {
  auto it = _spawnedObjects.find(obj);
  if (it == _spawnedObjects.end() || it->second.obj.lifeToken() != obj->life()) return nullptr;
  return &it->second;
}

void ObjectPool::Recycle(GameObject* obj) { instance()->RecycleHere(obj); }

// Tracked copies go back to their pool; anything else is destroyed.
void ObjectPool::RecycleHere(GameObject* obj) {
  if (!obj || !obj->IsAlive()) return;
  if (const Spawned* entry = FindSpawned(obj)) {
    RecycleHere(obj, entry->prefab);
    return;
  }
  // Moved out first so the old parent loses the child at once, which TransformExtend::ClearChild
  // relies on while it walks the children.
  obj->transform()->SetParent(transform(), false);
  GameObject::Destroy(obj);
}

void ObjectPool::Recycle(GameObject* obj, GameObject* prefab) { instance()->RecycleHere(obj, prefab); }

// Looks the pool up by address alone instead of through FindPool, because the stored template
// pointer may outlive its object and must not be dereferenced.
void ObjectPool::RecycleHere(GameObject* obj, const GameObject* prefab) {
  if (!obj || !obj->IsAlive()) return;
  auto it = _pooledObjects.find(prefab);
  if (it != _pooledObjects.end() && it->second.prefab) it->second.idle.emplace_back(obj);
  _spawnedObjects.erase(obj);
  obj->transform()->SetParent(transform(), false);
  obj->SetActive(false);
}

void ObjectPool::RecycleAll(GameObject* prefab) { instance()->RecycleAllWhere(prefab, false); }
void ObjectPool::RecycleAll() { instance()->RecycleAllWhere(nullptr, true); }

// Collects the matches before recycling any, because RecycleHere erases from the map being walked.
void ObjectPool::RecycleAllWhere(const GameObject* prefab, bool everyTemplate) {
  std::vector<Spawned> tempList;
  for (auto it = _spawnedObjects.begin(); it != _spawnedObjects.end();) {
    if (!it->second.obj) {  // destroyed while spawned: nothing left to recycle
      it = _spawnedObjects.erase(it);
      continue;
    }
    if (everyTemplate || it->second.prefab == prefab) tempList.push_back(it->second);
    ++it;
  }
  // The map's order depends on addresses. Sorting by spawn order queues the oldest copy first, so
  // it is also the first to be reused.
  std::sort(tempList.begin(), tempList.end(), [](const Spawned& a, const Spawned& b) { return a.order < b.order; });
  // Checked again, since recycling one copy can run code that destroys another.
  for (auto& s : tempList)
    if (GameObject* obj = s.obj.get()) RecycleHere(obj);
}

bool ObjectPool::IsSpawned(const GameObject* obj) { return obj && instance()->FindSpawned(obj) != nullptr; }

int ObjectPool::CountPooled(const GameObject* prefab) {
  if (!prefab) return 0;
  Pool* pool = instance()->FindPool(prefab);
  if (!pool) return 0;
  // Idle copies destroyed elsewhere stay in the queue until a spawn passes over them, so the
  // queue's size could overstate the count.
  return static_cast<int>(std::count_if(pool->idle.begin(), pool->idle.end(),
                                        [](const WeakRef<GameObject>& o) { return static_cast<bool>(o); }));
}

// Walks every spawned entry, so the cost grows with all spawned copies, not just this template's.
int ObjectPool::CountSpawned(const GameObject* prefab) {
  ObjectPool* self = instance();
  int n = 0;
  for (auto& [key, s] : self->_spawnedObjects)
    if (s.prefab == prefab && s.obj) ++n;
  return n;
}

}  // namespace tt
