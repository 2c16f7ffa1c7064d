/*
 * Owns the loaded scenes and takes them through loading, activation and teardown. LoadScene builds
 * within the call, while the async calls queue a request that Tick carries out on a later frame;
 * both ways of loading end in DoLoad, and unloads end in DoUnload. These two change _scenes and
 * _active and raise their event once the change is made. The surviving scene is held apart in
 * _dontDestroy, so a Single load leaves it in place and only UnloadAll tears it down.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"

namespace tt {

Scene::Scene(std::string name, int buildIndex) : _name(std::move(name)), _buildIndex(buildIndex) {}
Scene::~Scene() = default;

// Roots already destroyed but still held are left out, so the result can be shorter than
// rootCount().
std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  out.reserve(_roots.size());
  for (auto& r : _roots)
    if (r->IsAlive()) out.push_back(r.get());
  return out;
}

SceneManager::SceneManager(App& app) : _app(app) {}
SceneManager::~SceneManager() = default;

void SceneManager::AddToBuildList(std::string name, Builder builder) {
  _buildList.emplace_back(std::move(name), std::move(builder));
}

Scene* SceneManager::GetActiveScene() {
  if (!_active) {
    // Objects made before any scene was loaded (tests, tools) go to an untitled scene.
    _scenes.push_back(std::make_unique<Scene>("Untitled", -1));
    _active = _scenes.back().get();
    _active->_loaded = true;
  }
  return _active;
}

// Returns false and leaves the active scene as it was for null, a scene that is not loaded, or the
// surviving scene.
bool SceneManager::SetActiveScene(Scene* scene) {
  if (!scene || !scene->_loaded || scene == _dontDestroy.get()) return false;
  _active = scene;
  return true;
}

Scene* SceneManager::GetSceneAt(int index) const {
  if (index < 0 || index >= sceneCount()) return nullptr;
  return _scenes[index].get();
}

Scene* SceneManager::GetSceneByName(const std::string& name) const {
  for (auto& s : _scenes)
    if (s->name() == name) return s.get();
  return nullptr;
}

Scene* SceneManager::GetSceneByBuildIndex(int buildIndex) const {
  for (auto& s : _scenes)
    if (s->buildIndex() == buildIndex) return s.get();
  return nullptr;
}

Scene* SceneManager::dontDestroyOnLoadScene() {
  if (!_dontDestroy) {
    _dontDestroy = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    _dontDestroy->_loaded = true;
  }
  return _dontDestroy.get();
}

std::vector<Scene*> SceneManager::AllScenes() const {
  std::vector<Scene*> out;
  for (auto& s : _scenes) out.push_back(s.get());
  if (_dontDestroy) out.push_back(_dontDestroy.get());
  return out;
}

Scene* SceneManager::DoLoad(int buildIndex, LoadSceneMode mode) {
  if (mode == LoadSceneMode::Single) {
    // DoUnload erases from _scenes, so the loop walks a copy of the pointers.
    std::vector<Scene*> old;
    for (auto& s : _scenes) old.push_back(s.get());
    for (Scene* s : old) DoUnload(s);
  }
  auto& [name, builder] = _buildList[buildIndex];
  _scenes.push_back(std::make_unique<Scene>(name, buildIndex));
  Scene* scene = _scenes.back().get();
  Scene* previousActive = _active;
  // New objects made by the builder land in the scene being built.
  _active = scene;
  // Set before the builder runs, so SetActiveScene already accepts the scene from inside it.
  scene->_loaded = true;
  {
    ActivationBatch batch(_app);
    // A builder that throws a std::exception is only logged: the scene stays with whatever was
    // built so far, and sceneLoaded is still raised.
    try {
      if (builder) builder(*scene);
    } catch (const std::exception& e) {
      Log::Error("[Engine] building scene '" + name + "' failed: " + e.what());
    }
  }
  // An additive load hands the active role back, even if the builder called SetActiveScene. With
  // no active scene before it, the new one stays active.
  if (mode == LoadSceneMode::Additive && previousActive && previousActive->_loaded) _active = previousActive;
  sceneLoaded.Raise(scene, mode);
  return scene;
}

void SceneManager::TearDownRoots(Scene& scene) {
  // Every root, also those already destroyed this frame: their memory goes with the scene.
  std::vector<GameObject*> roots;
  for (auto& r : scene._roots) roots.push_back(r.get());
  for (GameObject* root : roots) {
    Lifecycle::MarkGoneRecursive(root);
    Lifecycle::DeliverDestroy(root);
    _app.ForgetDestroyed(root);
  }
}

void SceneManager::DoUnload(Scene* scene) {
  TearDownRoots(*scene);
  scene->_loaded = false;
  auto it = std::find_if(_scenes.begin(), _scenes.end(), [scene](auto& p) { return p.get() == scene; });
  // Keeps the scene in memory until this function returns, so sceneUnloaded handlers can still
  // read its name and index; the pointer must not be kept after that.
  std::unique_ptr<Scene> owned = std::move(*it);
  _scenes.erase(it);
  // The active role passes to the first scene left in the list. With none left it is null, and
  // GetActiveScene makes an untitled scene when next asked.
  if (_active == scene) _active = _scenes.empty() ? nullptr : _scenes.front().get();
  sceneUnloaded.Raise(scene);
}

Scene* SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
  if (buildIndex < 0 || buildIndex >= buildListCount()) {
    Log::Error("[Engine] scene index " + std::to_string(buildIndex) + " is not in the build list");
    return nullptr;
  }
  return DoLoad(buildIndex, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  for (int i = 0; i < buildListCount(); ++i)
    if (_buildList[i].first == name) return LoadSceneAsync(i, mode);
  Log::Error("[Engine] scene '" + name + "' is not in the build list");
  return nullptr;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  if (buildIndex < 0 || buildIndex >= buildListCount()) {
    Log::Error("[Engine] scene index " + std::to_string(buildIndex) + " is not in the build list");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  _pending.push_back({true, buildIndex, mode, op});
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
  Scene* s = GetSceneByName(name);
  if (!s) return nullptr;
  auto op = std::make_shared<AsyncOperation>();
  // Only the build index is queued; Tick looks the scene up again by that index when the request's
  // turn comes.
  _pending.push_back({false, s->buildIndex(), LoadSceneMode::Additive, op});
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(int buildIndex) {
  if (!GetSceneByBuildIndex(buildIndex)) return nullptr;
  auto op = std::make_shared<AsyncOperation>();
  _pending.push_back({false, buildIndex, LoadSceneMode::Additive, op});
  return op;
}

void SceneManager::Tick() {
  // One operation at a time, in request order; each takes at least one frame, like a real load.
  if (_pending.empty()) return;
  Pending& p = _pending.front();
  // The first Tick only reports progress, 0.9 for a load and 0.5 for an unload, and a later one
  // does the work. A load with allowSceneActivation off waits at 0.9 and holds back the requests
  // queued behind it.
  if (p.frames++ == 0) {
    p.op->_progress = p.load ? 0.9f : 0.5f;
    return;
  }
  if (p.load && !p.op->allowSceneActivation) return;
  // Taken out of the queue before the work starts: builders and event handlers may queue more
  // operations, which can reallocate _pending and leave p dangling.
  Pending done = std::move(p);
  _pending.erase(_pending.begin());
  if (done.load) {
    DoLoad(done.buildIndex, done.mode);
  } else if (Scene* s = GetSceneByBuildIndex(done.buildIndex)) {
    DoUnload(s);
  }
  done.op->_progress = 1;
  done.op->_done = true;
  done.op->completed.Raise(done.op.get());
}

void SceneManager::UnloadAll() {
  // Operations still queued are dropped: they do not become done and their completed event is not
  // raised.
  _pending.clear();
  std::vector<Scene*> all;
  for (auto& s : _scenes) all.push_back(s.get());
  for (Scene* s : all) DoUnload(s);
  if (_dontDestroy) {
    TearDownRoots(*_dontDestroy);
    _dontDestroy.reset();
  }
}

}  // namespace tt
