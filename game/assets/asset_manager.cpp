/*
 * Loads, instantiates and unloads assets by runtime key, with tables in the App's statics for what
 * is loading, loaded, instantiated or still being instantiated. A key moves from loading to loaded
 * when its handle succeeds. New objects go through Track, which records them weakly and forgets
 * them when their MonoTracker reports destruction. UnloadKey clears a key from all these tables
 * and releases its handles. Completion callbacks capture the key and look the state up afresh,
 * because an unload may have come in between.
 */
#include "game/assets/asset_manager.h"

#include <algorithm>
#include <cctype>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "game/assets/mono_tracker.h"

namespace tt {

AssetManager::State& AssetManager::Statics() { return App::Current().Statics<State>(); }

std::vector<std::string> AssetManager::LoadedAssets() {
  std::vector<std::string> keys;
  for (auto& [k, h] : Statics()._loadedAssets) keys.push_back(k);
  return keys;
}

int AssetManager::loadedAssetsCount() { return static_cast<int>(Statics()._loadedAssets.size()); }
int AssetManager::loadingAssetsCount() { return static_cast<int>(Statics()._loadingAssets.size()); }
int AssetManager::instantiatedAssetsCount() {
  size_t n = 0;
  // Adds up the list lengths, so two keys with 3 and 2 objects give 5; the two counts above are
  // numbers of keys.
  for (auto& [k, list] : Statics()._instantiatedObjects) n += list.size();
  return static_cast<int>(n);
}

// Throws before a caller has touched any table, so a bad reference leaves the state as it was.
void AssetManager::CheckKey(const AssetReference& ref) {
  if (!ref.RuntimeKeyIsValid())
    throw InvalidKeyException(std::string(_baseErr) + "RuntimeKey is not valid for '" + ref.ToString() + "'.");
}

bool AssetManager::IsLoaded(const AssetReference& ref) {
  CheckKey(ref);
  return Statics()._loadedAssets.count(ref.RuntimeKey()) > 0;
}

bool AssetManager::IsLoading(const AssetReference& ref) {
  CheckKey(ref);
  return Statics()._loadingAssets.count(ref.RuntimeKey()) > 0;
}

bool AssetManager::IsInstantiated(const AssetReference& ref) {
  CheckKey(ref);
  // The key's presence is enough, because a list is erased together with its last entry.
  return Statics()._instantiatedObjects.count(ref.RuntimeKey()) > 0;
}

int AssetManager::InstantiatedCount(const AssetReference& ref) {
  CheckKey(ref);
  auto& map = Statics()._instantiatedObjects;
  auto it = map.find(ref.RuntimeKey());
  return it == map.end() ? 0 : static_cast<int>(it->second.size());
}

// Returns true only if the asset was already loaded. Otherwise the handle is that of the load
// under way, shared with earlier requests for the key, or of a new one; a new load returns false
// even if it completes at once.
bool AssetManager::TryGetOrLoad(const AssetReference& ref, AssetHandle& handle) {
  CheckKey(ref);
  State& s = Statics();
  const std::string key = ref.RuntimeKey();
  if (auto it = s._loadedAssets.find(key); it != s._loadedAssets.end()) {
    handle = it->second;
    return true;
  }
  if (auto it = s._loadingAssets.find(key); it != s._loadingAssets.end()) {
    handle = it->second;
    return false;
  }
  handle = AssetSystem::Current().LoadAssetAsync(key);
  // Entered before the callback is attached, because a handle that completes at once must find its
  // key here.
  s._loadingAssets[key] = handle;
  handle.OnCompleted([key](const AssetHandle& done) {
    State& st = Statics();
    // Unloaded while it was loading: nothing moves across.
    auto it = st._loadingAssets.find(key);
    // Comparing handles also covers a key that was unloaded and then requested again: the old
    // load's completion must not promote the newer entry.
    if (it == st._loadingAssets.end() || !(it->second == done)) return;
    st._loadingAssets.erase(it);
    if (done.status() != AsyncStatus::Succeeded) {
      // A failed load is not a loaded asset: dropped, so the next request tries again.
      Log::Error(std::string(_baseErr) + "Load Operation was invalid: " + key + ".");
      AssetSystem::Current().Release(done);
      return;
    }
    st._loadedAssets[key] = done;
    st.OnAssetLoaded.Raise(key, done);
  });
  return false;
}

// Registers a new object under its key and attaches the tracker that removes it again. Throws if
// there is no object.
GameObject* AssetManager::Track(const std::string& key, GameObject* obj) {
  if (!obj) throw NullReferenceException("Instantiated Object of type 'GameObject' is null.");
  auto* tracker = obj->AddComponent<MonoTracker>();
  tracker->key = key;
  tracker->OnDestroyed.Subscribe([key](MonoTracker* t) {
    // Objects may be destroyed while the App is shutting down, when there are no statics left to
    // update.
    if (!App::TryCurrent()) return;
    auto& map = Statics()._instantiatedObjects;
    auto it = map.find(key);
    if (it == map.end()) return;
    GameObject* gone = t->gameObject();
    // Takes out the destroyed object and, in the same pass, references that have already gone
    // dead.
    std::erase_if(it->second, [gone](const WeakRef<GameObject>& w) { return w.Is(gone) || !w; });
    // Keeps the rule that IsInstantiated relies on: no empty list stays in the map.
    if (it->second.empty()) map.erase(it);
  });
  auto& list = Statics()._instantiatedObjects[key];
  if (list.capacity() < 20) list.reserve(20);
  list.push_back(obj);
  return obj;
}

bool AssetManager::TryInstantiateOrLoadAsync(const AssetReference& ref, Vec3 position, Quat rotation,
                                             Transform* parent, AssetHandle& handle) {
  AssetHandle load;
  // Makes sure the manager itself holds a load for the key, so that Unload later has a handle to
  // release.
  bool loaded = TryGetOrLoad(ref, load);
  const std::string key = ref.RuntimeKey();
  // The system shares the load already in memory, so a loaded key instantiates within this call.
  handle = AssetSystem::Current().InstantiateAsync(key, position, rotation, parent);
  if (loaded && handle.isDone()) {
    if (handle.instance()) Track(key, handle.instance());
    return true;
  }
  // Recorded so that UnloadKey can release an instantiation still in progress. It has to precede
  // the callback, which removes the entry.
  Statics()._pendingInstances[key].push_back(handle);
  handle.OnCompleted([key](const AssetHandle& done) {
    auto& pending = Statics()._pendingInstances;
    if (auto it = pending.find(key); it != pending.end()) {
      // Removed before the result is examined, so a failed instantiation leaves the pending table
      // too.
      std::erase(it->second, done);
      if (it->second.empty()) pending.erase(it);
    }
    if (!done.instance()) {
      Log::Error(std::string("Load Operation was invalid: ") + key + ".");
      return;
    }
    Track(key, done.instance());
  });
  return false;
}

bool AssetManager::TryInstantiateMultiOrLoadAsync(const AssetReference& ref, int count, Vec3 position,
                                                  Quat rotation, Transform* parent, std::vector<AssetHandle>& handles) {
  bool all = true;
  handles.clear();
  for (int i = 0; i < count; ++i) {
    AssetHandle h;
    // The &= does not short-circuit, so each object is requested even after one was not ready:
    // with a count of 3 and only the second pending, there are 3 handles and the result is false.
    // A count of 0 also gives false.
    all &= TryInstantiateOrLoadAsync(ref, position, rotation, parent, h);
    handles.push_back(h);
  }
  return all && count > 0;
}

bool AssetManager::TryInstantiateSync(const AssetReference& ref, Vec3 position, Quat rotation, Transform* parent,
                                      GameObject*& result) {
  CheckKey(ref);
  const std::string key = ref.RuntimeKey();
  // Does not start a load; an asset that is not loaded gives false and leaves result unchanged.
  if (!Statics()._loadedAssets.count(key)) return false;
  AssetHandle h = AssetSystem::Current().InstantiateAsync(key, position, rotation, parent);
  // Track throws if the instantiation produced no object.
  result = Track(key, h.instance());
  return true;
}

bool AssetManager::TryInstantiateMultiSync(const AssetReference& ref, int count, Vec3 position, Quat rotation,
                                           Transform* parent, std::vector<GameObject*>& result) {
  result.clear();
  for (int i = 0; i < count; ++i) {
    GameObject* obj = nullptr;
    // Stops at the first failure, and objects made before it stay in result. A count of 0 gives
    // true, unlike the asynchronous variant.
    if (!TryInstantiateSync(ref, position, rotation, parent, obj)) return false;
    result.push_back(obj);
  }
  return true;
}

void AssetManager::DestroyAllInstances(const AssetReference& ref) {
  CheckKey(ref);
  auto& map = Statics()._instantiatedObjects;
  auto it = map.find(ref.RuntimeKey());
  if (it == map.end()) {
    Log::Warning("AssetReference '" + ref.ToString() + "' has not been instantiated. 0 Instances destroyed.");
    return;
  }
  // The list is moved out and its entry erased before anything is destroyed, because each
  // destruction runs the tracker's callback, which edits this same map.
  auto list = std::move(it->second);
  map.erase(it);
  for (auto& w : list)
    if (GameObject* obj = w.get()) GameObject::Destroy(obj);
}

void AssetManager::Unload(const AssetReference& ref) {
  CheckKey(ref);
  UnloadKey(ref.RuntimeKey());
}

void AssetManager::UnloadKey(const std::string& key) {
  State& s = Statics();
  AssetHandle handle;
  if (auto it = s._loadingAssets.find(key); it != s._loadingAssets.end()) {
    handle = it->second;
    // Once the entry is gone, the completion callback in TryGetOrLoad finds nothing and ignores
    // the late result.
    s._loadingAssets.erase(it);
  } else if (auto lit = s._loadedAssets.find(key); lit != s._loadedAssets.end()) {
    handle = lit->second;
    s._loadedAssets.erase(lit);
  } else {
    Log::Warning(std::string(_baseErr) + "Cannot Unload RuntimeKey '" + key + "': It is not loading or loaded.");
    // An unknown key returns here, before instances or pending handles are touched.
    return;
  }
  if (auto it = s._instantiatedObjects.find(key); it != s._instantiatedObjects.end()) {
    // Detached from the map first, for the same reason as in DestroyAllInstances; the objects are
    // destroyed before the asset's handle is released below.
    auto list = std::move(it->second);
    s._instantiatedObjects.erase(it);
    for (auto& w : list)
      if (GameObject* obj = w.get()) GameObject::Destroy(obj);
  }
  if (auto it = s._pendingInstances.find(key); it != s._pendingInstances.end()) {
    auto pending = std::move(it->second);
    s._pendingInstances.erase(it);
    for (auto& h : pending)
      if (h.IsValid()) AssetSystem::Current().Release(h);
  }
  if (handle.IsValid()) AssetSystem::Current().Release(handle);
  // Raised last, when the tables no longer hold the key, so a subscriber sees it as unloaded. A
  // load cancelled halfway raises it too, without an OnAssetLoaded before it.
  s.OnAssetUnloaded.Raise(key);
}

void AssetManager::UnloadByLabel(const std::string& label) {
  // True for an empty label as well as one of spaces only. The unsigned char parameter matters
  // because isspace is undefined for negative values.
  if (std::all_of(label.begin(), label.end(), [](unsigned char c) { return std::isspace(c); })) {
    Log::Error("Label cannot be empty.");
    return;
  }
  AssetHandle locations = AssetSystem::Current().LoadResourceLocationsAsync(label);
  locations.OnCompleted([label](const AssetHandle& done) {
    if (done.status() != AsyncStatus::Succeeded) {
      Log::Error("Cannot Unload by label '" + label + "'");
      return;
    }
    State& s = Statics();
    for (const auto& loc : done.locations())
      if (s._loadedAssets.count(loc.primaryKey) || s._loadingAssets.count(loc.primaryKey)) UnloadKey(loc.primaryKey);
  });
}

std::shared_ptr<LoadAssetsByLabelOperation> AssetManager::LoadAssetsByLabelAsync(const std::string& label) {
  State& s = Statics();
  // The operation works on the manager's own tables through pointers, so those must stay valid
  // while it runs. Its callback raises the same event as a single load.
  auto op = std::make_shared<LoadAssetsByLabelOperation>(
      &s._loadedAssets, &s._loadingAssets, label,
      [](const std::string& key, const AssetHandle& h) { Statics().OnAssetLoaded.Raise(key, h); });
  op->Start();
  return op;
}

int64_t AssetManager::GetDownloadSizeByLabelAsync(const std::string&) { return 0; }

// Hands back the handle of the label's location lookup; no separate download is started here.
AssetHandle AssetManager::DownloadDependenciesByLabelAsync(const std::string& label) {
  return AssetSystem::Current().LoadResourceLocationsAsync(label);
}

}  // namespace tt
