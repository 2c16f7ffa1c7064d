/*
 * Turns keys and labels into requests, and requests into shared slots of loaded assets. The first
 * request for a key submits a parse job, whose result is posted to the main thread, where SlotDone
 * completes the requests waiting on the slot. Instantiations take the same route and then build an
 * object. An attached request holds one reference, dropped on release, on destruction of its
 * instance or on a failed instantiation, and the last drop frees the slot. Slots, requests and
 * instances are handled without a lock on the main thread; _jobMutex guards the job state alone.
 */
#include "engine/assets/asset_system.h"

#include "engine/assets/asset_instance.h"
#include "engine/assets/asset_request.h"
#include "engine/assets/asset_types.h"
#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

#include <chrono>

namespace tt {

namespace {
const char* kTag = "[Assets] ";

ResourceLocation LocationOf(const AssetEntry& e) {
  return {e.key, e.file.string(), e.type, e.labels};
}
}  // namespace

AssetSystem::AssetSystem() : _app(App::Current()), _alive(std::make_shared<bool>(true)) {
  if (_app.config().lockstepWorkers) _settler = _app.AddWorkerSettler([this] { WaitIdle(); });
}

AssetSystem::~AssetSystem() {
  if (_settler) _app.RemoveWorkerSettler(_settler);
  {
    // Setting the flag under the lock keeps the worker from testing it and then falling asleep
    // past the notification.
    std::lock_guard lock(_jobMutex);
    _stop = true;
    // Queued jobs are dropped unrun. The join waits for one already running, and a completion it
    // posted finds _alive expired if it runs after destruction.
    _jobs.clear();
  }
  _jobReady.notify_all();
  if (_worker.joinable()) _worker.join();
}

AssetSystem& AssetSystem::Current() { return App::Current().Statics<AssetSystem>(); }

// ---- catalog

bool AssetSystem::OpenCatalog(const std::filesystem::path& path, std::string* error) {
  std::string why;
  std::vector<std::string> problems;
  auto cat = AssetCatalog::LoadFile(path, &why, &problems);
  for (auto& p : problems) Log::Warning(kTag + std::string("catalog entry skipped: ") + p);
  if (!cat) {
    Log::Error(kTag + std::string("cannot open the asset catalog: ") + why);
    if (error) *error = why;
    return false;
  }
  _catalog = std::move(*cat);
  return true;
}

void AssetSystem::SetCatalog(AssetCatalog catalog) { _catalog = std::move(catalog); }

const AssetCatalog& AssetSystem::catalog() {
  EnsureCatalog();
  return *_catalog;
}

void AssetSystem::EnsureCatalog() {
  if (_catalog) return;
  auto path = AssetCatalog::DefaultPath();
  if (!OpenCatalog(path)) {
    Log::Error(kTag + std::string("running without content; build the asset_catalog target or set "
                                  "TALETAP_CONTENT_DIR to a folder holding catalog.json"));
    // An empty catalog counts as set, so later calls do not try the file again and their keys fail
    // as unknown.
    _catalog = AssetCatalog{};
  }
}

// ---- requests

std::shared_ptr<AssetRequestState> AssetSystem::NewRequest(AssetRequestKind kind, std::string key) {
  auto r = std::make_shared<AssetRequestState>();
  // Ids start at 1, which leaves 0 to the empty handle.
  r->id = ++_nextRequest;
  r->kind = kind;
  r->key = std::move(key);
  return r;
}

void AssetSystem::Complete(const std::shared_ptr<AssetRequestState>& r) {
  // Set before the callbacks run, so one that calls OnCompleted again is served at once instead of
  // joining a list that is no longer walked.
  r->done = true;
  // Moved out because a callback may release this request, which clears r->callbacks during the
  // loop.
  auto callbacks = std::move(r->callbacks);
  r->callbacks.clear();
  AssetHandle h(r);
  for (auto& cb : callbacks) {
    try {
      cb(h);
    } catch (const std::exception& e) {
      Log::Error(kTag + std::string("a completion handler of '") + r->key + "' failed: " + e.what());
    }
  }
}

void AssetSystem::Fail(const std::shared_ptr<AssetRequestState>& r, std::string error) {
  Log::Error(kTag + error);
  r->status = AsyncStatus::Failed;
  r->error = std::move(error);
  Complete(r);
}

void AssetSystem::Succeed(const std::shared_ptr<AssetRequestState>& r) {
  r->status = AsyncStatus::Succeeded;
  Complete(r);
}

AssetHandle AssetSystem::LoadAssetAsync(std::string_view key) {
  auto r = NewRequest(AssetRequestKind::Load, std::string(key));
  AttachLoad(r, false);
  return AssetHandle(r);
}

AssetHandle AssetSystem::LoadAssetSync(std::string_view key) {
  auto r = NewRequest(AssetRequestKind::Load, std::string(key));
  AttachLoad(r, true);
  return AssetHandle(r);
}

// Joins r to the slot of its key. A finished slot completes r at once, before the caller has its
// handle; a loading slot queues it; a new slot starts a parse. With sync the file is parsed right
// here, which also completes the requests already waiting.
void AssetSystem::AttachLoad(const std::shared_ptr<AssetRequestState>& r, bool sync) {
  EnsureCatalog();
  if (r->key.empty()) return Fail(r, "an empty key names no asset");
  const AssetEntry* entry = _catalog->Find(r->key);
  if (!entry) return Fail(r, "no asset has the key '" + r->key + "' in the catalog");

  // Indexed by the entry's own key, so a request by GUID and one by key share a slot.
  auto& slot = _slots[entry->key];
  bool fresh = !slot;
  if (fresh) {
    slot = std::make_shared<AssetSlot>();
    slot->entry = *entry;
  }
  std::shared_ptr<AssetSlot> s = slot;  // the map may rehash below
  ++s->refs;
  r->slot = s;
  r->holdsRef = true;
  if (s->done) {
    if (r->kind == AssetRequestKind::Instantiate) FinishInstantiate(r);
    else Succeed(r);
    return;
  }
  // The slot keeps only a weak pointer, so a caller must hold the handle until the load ends; an
  // instantiation nobody holds by then builds no object.
  s->waiting.push_back(r);
  if (sync) {
    // Tools and start-up want it now; a copy still parsing on the worker is ignored when it lands.
    try {
      s->asset = LoadAssetFile(s->entry);
    } catch (const std::exception& e) {
      s->error = e.what();
    }
    s->done = true;
    SlotDone(s);
    return;
  }
  // An earlier request already submitted the job for this slot.
  if (!fresh) return;
  // The job gets weak pointers and a copy of the entry, so the worker does not touch the slot and
  // a release during the parse can free it.
  std::weak_ptr<AssetSlot> weakSlot = s;
  std::weak_ptr<bool> alive = _alive;
  App* app = &_app;
  AssetEntry copy = s->entry;
  Submit([this, app, alive, weakSlot, copy] {
    std::shared_ptr<const Asset> asset;
    std::string error;
    try {
      asset = LoadAssetFile(copy);
    } catch (const std::exception& e) {
      error = e.what();
    }
    app->PostToMainThread([this, alive, weakSlot, asset, error] {
      // Comes before any use of this, which may be gone. A slot freed or filled by a synchronous
      // load in the meantime makes the result below useless.
      if (!alive.lock()) return;
      auto slot = weakSlot.lock();
      if (!slot || slot->freed || slot->done) return;
      slot->asset = asset;
      slot->error = error;
      slot->done = true;
      SlotDone(slot);
    });
  });
}

void AssetSystem::SlotDone(const std::shared_ptr<AssetSlot>& slot) {
  // Taken out first, because the callbacks run below may release requests or start new loads.
  auto waiting = std::move(slot->waiting);
  slot->waiting.clear();
  if (!slot->error.empty()) {
    // A later request tries the file again rather than repeating this failure.
    if (auto it = _slots.find(slot->entry.key); it != _slots.end() && it->second == slot) _slots.erase(it);
    slot->freed = true;
    for (auto& w : waiting)
      if (auto r = w.lock(); r && !r->released) Fail(r, "cannot load '" + slot->entry.key + "': " + slot->error);
    return;
  }
  for (auto& w : waiting) {
    auto r = w.lock();
    // A callback run earlier in this loop may have released r.
    if (!r || r->released) continue;
    if (r->kind == AssetRequestKind::Instantiate) FinishInstantiate(r);
    else Succeed(r);
  }
}

AssetHandle AssetSystem::LoadAssetsAsync(std::string_view label) {
  auto r = NewRequest(AssetRequestKind::LoadByLabel, std::string(label));
  EnsureCatalog();
  auto entries = _catalog->WithLabel(label);
  if (entries.empty()) {
    Fail(r, "no asset carries the label '" + r->key + "'");
    return AssetHandle(r);
  }
  for (const AssetEntry* e : entries) r->children.push_back(LoadAssetAsync(e->key));
  // The children store check and r owns the children, so a strong pointer here would form a cycle
  // that keeps them all alive.
  std::weak_ptr<AssetRequestState> weak = r;
  auto check = [this, weak](const AssetHandle&) {
    auto self = weak.lock();
    // With three assets already in memory, OnCompleted runs check three times in a row; the first
    // call completes the label load and this test stops the other two.
    if (!self || self->done || self->released) return;
    size_t failed = 0;
    std::string first;
    for (auto& c : self->children) {
      // Until the last child is done, a completion changes nothing, so a failure is reported only
      // once all have ended.
      if (!c.isDone()) return;
      if (c.status() == AsyncStatus::Failed) {
        if (first.empty()) first = c.error();
        ++failed;
      }
    }
    if (failed)
      Fail(self, std::to_string(failed) + " of " + std::to_string(self->children.size()) + " assets with the label '" +
                     self->key + "' failed; the first: " + first);
    else
      Succeed(self);
  };
  auto children = r->children;
  for (auto& c : children) c.OnCompleted(check);
  return AssetHandle(r);
}

AssetHandle AssetSystem::LoadResourceLocationsAsync(std::string_view keyOrLabel) {
  auto r = NewRequest(AssetRequestKind::Locations, std::string(keyOrLabel));
  EnsureCatalog();
  // The entry found by key comes first; the loop below leaves out an entry whose key equals the
  // argument, so it is not listed twice.
  if (const AssetEntry* e = _catalog->Find(keyOrLabel)) r->locations.push_back(LocationOf(*e));
  for (const AssetEntry* e : _catalog->WithLabel(keyOrLabel))
    if (e->key != keyOrLabel) r->locations.push_back(LocationOf(*e));
  Succeed(r);
  return AssetHandle(r);
}

// ---- instantiation

AssetHandle AssetSystem::InstantiateAsync(std::string_view key, Vec3 position, Quat rotation, Transform* parent) {
  auto r = NewRequest(AssetRequestKind::Instantiate, std::string(key));
  r->position = position;
  r->rotation = rotation;
  r->placeInWorld = true;
  r->parent = parent;
  // The parent is held weakly, so this flag is what later tells "no parent" from "parent destroyed
  // during the load".
  r->hasParent = parent != nullptr;
  AttachLoad(r, false);
  return AssetHandle(r);
}

AssetHandle AssetSystem::InstantiateAsync(std::string_view key, Transform* parent) {
  auto r = NewRequest(AssetRequestKind::Instantiate, std::string(key));
  r->parent = parent;
  r->hasParent = parent != nullptr;
  AttachLoad(r, false);
  return AssetHandle(r);
}

// Expects a slot that is done and loaded. Every failure drops the reference before Fail, so the
// asset does not stay in memory for an object that was never made.
void AssetSystem::FinishInstantiate(const std::shared_ptr<AssetRequestState>& r) {
  auto asset = std::dynamic_pointer_cast<const ObjectAsset>(r->slot->asset);
  if (!asset) {
    // This may free the slot's asset, but r->slot still owns the slot itself, so its entry can be
    // named in the message.
    DropReference(r);
    return Fail(r, "'" + r->key + "' is a " + std::string(AssetTypeName(r->slot->entry.type)) +
                       " asset, which cannot be instantiated");
  }
  Transform* parent = r->parent.get();
  if (r->hasParent && !parent) {
    DropReference(r);
    return Fail(r, "the parent of '" + r->key + "' was destroyed before the asset was ready");
  }
  std::vector<std::string> problems;
  GameObject* obj = AssetTypes::Build(*asset, parent, &problems);
  for (auto& p : problems) Log::Error(kTag + p);
  if (r->placeInWorld) {
    obj->transform()->SetPosition(r->position);
    obj->transform()->SetRotation(r->rotation);
  }
  // The component holds r strongly, so ReleaseInstance can still reach it through the weak pointer
  // in _instances when the caller kept no handle.
  obj->AddComponent<AssetInstance>(r);
  r->instance = obj;
  _instances[obj->GetInstanceID()] = r;
  // Comes last, so callbacks find the instance set and can already pass it to ReleaseInstance.
  Succeed(r);
}

// ---- release

void AssetSystem::Release(const AssetHandle& handle) {
  const auto& r = handle.state();
  if (!r) {
    Log::Warning(kTag + std::string("Release was given an empty handle"));
    return;
  }
  if (r->released) {
    Log::Warning(kTag + std::string("the handle of '") + r->key + "' was already released");
    return;
  }
  // SlotDone skips released requests, so one released while loading never completes and its queued
  // callbacks are discarded.
  r->released = true;
  r->callbacks.clear();
  switch (r->kind) {
    case AssetRequestKind::Instantiate:
      if (GameObject* obj = r->instance.get()) {
        _instances.erase(obj->GetInstanceID());
        GameObject::Destroy(obj);
      }
      r->instance = nullptr;
      // Destroying the object also leads to InstanceDestroyed through its AssetInstance; holdsRef
      // lets just one of the two calls drop the reference.
      DropReference(r);
      break;
    case AssetRequestKind::Load:
      DropReference(r);
      break;
    case AssetRequestKind::LoadByLabel:
      // Children the caller has already released are skipped, which avoids the warning for a
      // second release.
      for (auto& c : r->children)
        if (c.IsValid()) Release(c);
      break;
    case AssetRequestKind::Locations:
      break;
  }
}

bool AssetSystem::ReleaseInstance(GameObject* obj) {
  if (!obj) return false;
  auto it = _instances.find(obj->GetInstanceID());
  if (it == _instances.end()) return false;
  auto r = it->second.lock();
  if (!r) {
    _instances.erase(it);
    return false;
  }
  Release(AssetHandle(r));
  return true;
}

void AssetSystem::InstanceDestroyed(const std::shared_ptr<AssetRequestState>& r) {
  // Destroyed by other code: the memory goes as if released; the handle stays valid until released.
  if (GameObject* obj = r->instance.raw()) _instances.erase(obj->GetInstanceID());
  DropReference(r);
}

// Clearing holdsRef limits each request to one drop, whichever event comes first. With three
// requests on a key, refs goes from 3 to 2 to 1, and the third drop frees the slot.
void AssetSystem::DropReference(const std::shared_ptr<AssetRequestState>& r) {
  if (!r->holdsRef || !r->slot) return;
  r->holdsRef = false;
  if (--r->slot->refs <= 0) FreeSlot(r->slot);
}

void AssetSystem::FreeSlot(const std::shared_ptr<AssetSlot>& slot) {
  // The key may belong to a newer slot: after a failed load a retry creates one, and releasing the
  // old handle must not remove it.
  if (auto it = _slots.find(slot->entry.key); it != _slots.end() && it->second == slot) _slots.erase(it);
  slot->freed = true;
  // Gives up only the slot's share; code that still holds the pointer from asset() keeps the data
  // alive.
  slot->asset.reset();
  if (GameObject* proto = slot->prototype.get()) GameObject::Destroy(proto);
}

GameObject* AssetSystem::Prototype(const AssetHandle& handle) {
  auto asset = std::dynamic_pointer_cast<const ObjectAsset>(handle.asset());
  if (!asset) return nullptr;
  auto& slot = handle.state()->slot;
  // The prototype is stored in the slot, so all handles on one key get the same object.
  if (GameObject* p = slot->prototype.get()) return p;
  if (!_prototypeRoot) {
    GameObject* root = GameObject::Create("[AssetPrototypes]");
    root->SetActive(false);  // prototypes never wake: they are read, not played
    GameObject::DontDestroyOnLoad(root);
    _prototypeRoot = root;
  }
  std::vector<std::string> problems;
  GameObject* proto = AssetTypes::Build(*asset, _prototypeRoot->transform(), &problems);
  for (auto& p : problems) Log::Error(kTag + p);
  slot->prototype = proto;
  return proto;
}

// ---- introspection

bool AssetSystem::IsInMemory(std::string_view key) const { return _slots.count(std::string(key)) > 0; }

// Takes the catalog's own key, since a GUID is not resolved here. A failed load has left the map,
// so it reads 0 even while handles to it remain.
int AssetSystem::ReferenceCount(std::string_view key) const {
  auto it = _slots.find(std::string(key));
  return it == _slots.end() ? 0 : it->second->refs;
}

size_t AssetSystem::pendingJobs() const {
  std::lock_guard lock(_jobMutex);
  return _jobs.size() + static_cast<size_t>(_jobsRunning);
}

// ---- worker

#ifdef __EMSCRIPTEN__
// The browser build has no worker: the jobs run on the main thread at the start of each frame,
// as many as fit in a few milliseconds (at least one), so a long load never holds a frame long.
void AssetSystem::Submit(std::function<void()> job) {
  _jobs.push_back(std::move(job));
  // One drainer serves all later jobs, so it is added only with the first.
  if (_drainerPlugged) return;
  _drainerPlugged = true;
  _app.AddQueueDrainer([this, alive = std::weak_ptr<bool>(_alive)] {
    if (alive.expired()) return;
    constexpr double kSliceSeconds = 0.006;
    const auto start = std::chrono::steady_clock::now();
    while (!_jobs.empty()) {
      auto next = std::move(_jobs.front());
      _jobs.pop_front();
      ++_jobsRunning;
      next();
      --_jobsRunning;
      // The time is checked after a job, not during it. With jobs of 4 ms, two run (4, then 8,
      // which is over 6) and the third waits for the next drain.
      if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > kSliceSeconds) break;
    }
  });
}

void AssetSystem::WorkerLoop() {}
#else
void AssetSystem::Submit(std::function<void()> job) {
  {
    std::lock_guard lock(_jobMutex);
    _jobs.push_back(std::move(job));
    // The thread starts with the first job. If it is not waiting yet when notified, its predicate
    // still sees the queued job.
    if (!_worker.joinable()) _worker = std::thread([this] { WorkerLoop(); });
  }
  _jobReady.notify_one();
}

void AssetSystem::WorkerLoop() {
  std::unique_lock lock(_jobMutex);
  for (;;) {
    _jobReady.wait(lock, [this] { return _stop || !_jobs.empty(); });
    if (_stop) return;
    auto job = std::move(_jobs.front());
    _jobs.pop_front();
    ++_jobsRunning;
    // Parsing runs unlocked so Submit and pendingJobs are not held up; _jobsRunning keeps counting
    // the job after it has left the queue.
    lock.unlock();
    job();
    lock.lock();
    --_jobsRunning;
    if (_jobs.empty() && _jobsRunning == 0) _jobsIdle.notify_all();
  }
}
#endif

void AssetSystem::WaitIdle() {
  std::unique_lock lock(_jobMutex);
  // On return the finished jobs have posted their results, but their requests complete only when
  // those posts run on the main thread. The stop flag also ends the wait.
  _jobsIdle.wait(lock, [this] { return _stop || (_jobs.empty() && _jobsRunning == 0); });
}

}  // namespace tt
