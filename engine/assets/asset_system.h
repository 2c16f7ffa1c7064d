#pragma once
// The addressable-asset system of one App: loads by key or label with one shared, reference-
// counted copy per key, parsed on a worker thread and completed on the main thread; instantiates
// object assets under a parent; frees an asset when its last handle is released and destroys an
// instance when its handle is released. Unknown keys and broken files fail their handle with a
// clear error (also logged with "[Assets] "); nothing throws.
//
//   AssetHandle h = AssetSystem::Current().InstantiateAsync("levels/Level_0", {0, 0, 0}, {}, parent);
//   ... each frame: if (h.isDone() && h.instance()) ...
//   AssetSystem::Current().Release(h);   // destroys the level and frees its data
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "engine/assets/asset_catalog.h"
#include "engine/assets/asset_handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace tt {

class App;
class GameObject;
class Transform;
struct AssetSlot;

class AssetSystem {
 public:
  AssetSystem();  // for App::Statics; binds to the running App
  ~AssetSystem();
  AssetSystem(const AssetSystem&) = delete;
  AssetSystem& operator=(const AssetSystem&) = delete;

  // The running App's system. Its catalog is read from AssetCatalog::DefaultPath() on first use
  // unless one was set before.
  static AssetSystem& Current();

  // Replaces the catalog (assets already in memory stay until released). False, with the reason
  // logged and in *error, when the file is unreadable or malformed; the old catalog then stays.
  bool OpenCatalog(const std::filesystem::path& path, std::string* error = nullptr);
  void SetCatalog(AssetCatalog catalog);
  const AssetCatalog& catalog();

  AssetHandle LoadAssetAsync(std::string_view keyOrGuid);
  // Loads now on the calling thread when the asset is not in memory yet (tools, start-up).
  AssetHandle LoadAssetSync(std::string_view keyOrGuid);
  // Every asset carrying the label; fails when none does or any of them fails.
  AssetHandle LoadAssetsAsync(std::string_view label);
  // The locations of a key or of every asset with the label (empty, not failed, when none).
  AssetHandle LoadResourceLocationsAsync(std::string_view keyOrLabel);

  // At a world position and rotation under parent (null: a root of the active scene).
  AssetHandle InstantiateAsync(std::string_view keyOrGuid, Vec3 position, Quat rotation, Transform* parent = nullptr);
  // Keeps the asset's own local placement under parent.
  AssetHandle InstantiateAsync(std::string_view keyOrGuid, Transform* parent = nullptr);

  // Ends a request: a load drops its reference, an instantiation destroys its object too, a label
  // load releases each of its loads. Releasing twice (or an invalid handle) only warns.
  void Release(const AssetHandle& handle);
  // Releases the instantiation that made obj; false when obj did not come from this system.
  bool ReleaseInstance(GameObject* obj);

  // A loaded object asset as an inactive object outside play (for reading its components);
  // made on first request, gone with the asset. Null when not loaded or not an object asset.
  GameObject* Prototype(const AssetHandle& handle);

  // Introspection, for tests, the debug panel and benchmarks.
  bool IsInMemory(std::string_view key) const;  // loading or loaded
  int ReferenceCount(std::string_view key) const;
  size_t inMemoryCount() const { return _slots.size(); }
  size_t pendingJobs() const;

  // Called by the objects the system made.
  void InstanceDestroyed(const std::shared_ptr<AssetRequestState>& request);

 private:
  std::shared_ptr<AssetRequestState> NewRequest(AssetRequestKind kind, std::string key);
  void Fail(const std::shared_ptr<AssetRequestState>& r, std::string error);
  void Succeed(const std::shared_ptr<AssetRequestState>& r);
  void Complete(const std::shared_ptr<AssetRequestState>& r);
  // Attaches a load request to the key's slot, starting the load when the key is not in memory.
  void AttachLoad(const std::shared_ptr<AssetRequestState>& r, bool sync);
  void SlotDone(const std::shared_ptr<AssetSlot>& slot);
  void FinishInstantiate(const std::shared_ptr<AssetRequestState>& r);
  void DropReference(const std::shared_ptr<AssetRequestState>& r);
  void FreeSlot(const std::shared_ptr<AssetSlot>& slot);
  void EnsureCatalog();
  void Submit(std::function<void()> job);
  void WorkerLoop();
  // Blocks until the worker has finished every job handed to it (lockstep frames).
  void WaitIdle();

  App& _app;
  std::optional<AssetCatalog> _catalog;
  std::unordered_map<std::string, std::shared_ptr<AssetSlot>> _slots;
  std::unordered_map<uint64_t, std::weak_ptr<AssetRequestState>> _instances;  // by object id
  uint64_t _nextRequest = 0;
  WeakRef<GameObject> _prototypeRoot;  // inactive holder of the prototypes
  std::shared_ptr<bool> _alive;  // posted completions check it

  mutable std::mutex _jobMutex;
  std::condition_variable _jobReady;
  std::condition_variable _jobsIdle;
  uint64_t _settler = 0;
  std::deque<std::function<void()>> _jobs;
  int _jobsRunning = 0;
  bool _stop = false;
  std::thread _worker;
  bool _drainerPlugged = false;  // the browser build's jobs run from the App's queue drain
};

}  // namespace tt
