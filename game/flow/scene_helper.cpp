/*
 * Replaces the scene at index 1 and publishes a flag that tells others when the new one can be
 * used. Both public entries start the same LoadScene sequence on the registered component; one
 * returns at once, the other waits for its end. The flag follows a separate path: the scene
 * manager's events clear it, and a load event raises it a frame later, so the end of LoadScene and
 * the flag are two different signals. Flag and instance live in app-wide statics, where static
 * callers can reach them.
 */
#include "game/flow/scene_helper.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/sdk/crash_reporter.h"

namespace tt {

namespace {

struct SceneHelperStatics {
  WeakRef<SceneHelper> instance;
  bool isLoaded = false;
};

SceneHelperStatics& S() { return App::Current().Statics<SceneHelperStatics>(); }

// Waits for an operation, looking every 0.25 s as the loader does on a device.
Sequence WaitDone(std::shared_ptr<AsyncOperation> op) {
  while (!op->isDone()) co_await WaitSeconds{0.25};
}

}  // namespace

SceneHelper* SceneHelper::instance() { return S().instance.get(); }
bool SceneHelper::isLoaded() { return S().isLoaded; }

void SceneHelper::Awake() {
  S().instance = this;
  SceneManager& scenes = App::Current().scenes();
  _loadedSub = scenes.sceneLoaded.Subscribe(this, [this](Scene* s, LoadSceneMode) { OnSceneLoaded(s); });
  _unloadedSub = scenes.sceneUnloaded.Subscribe(this, [this](Scene* s) { OnSceneUnloaded(s); });
}

void SceneHelper::OnDestroy() {
  SceneManager& scenes = App::Current().scenes();
  scenes.sceneLoaded.Unsubscribe(_loadedSub);
  scenes.sceneUnloaded.Unsubscribe(_unloadedSub);
  // A newer helper may have registered since, and its entry must stay.
  if (S().instance.get() == this) S().instance = nullptr;
}

void SceneHelper::DoLoadScene(const std::string& sceneName) {
  SceneHelper* self = instance();
  if (!self) {
    Log::Warning("[SceneHelper] no instance to load " + sceneName);
    return;
  }
  self->StartSequence(self->LoadScene(sceneName));
}

Sequence SceneHelper::DoLoadSceneAsync(std::string sceneName) {
  SceneHelper* self = instance();
  if (!self) {
    Log::Warning("[SceneHelper] no instance to load " + sceneName);
    co_return;
  }
  // The switch runs as the helper's own sequence; the caller just waits on its handle.
  SequenceHandle h = self->StartSequence(self->LoadScene(std::move(sceneName)));
  co_await h;
}

void SceneHelper::OnSceneLoaded(Scene* scene) {
  Log::Info("loaded: " + scene->name());
  // Cleared first, so a caller waiting on the flag goes on a frame after the load event, not
  // during it.
  S().isLoaded = false;
  StartSequence(MarkLoadedNextFrame());
}

void SceneHelper::OnSceneUnloaded(Scene* scene) {
  Log::Info("unloaded: " + scene->name());
  S().isLoaded = false;
}

Sequence SceneHelper::MarkLoadedNextFrame() {
  co_await WaitFrame{};
  S().isLoaded = true;
}

void SceneHelper::LogLoadedScenes() {
  SceneManager& scenes = App::Current().scenes();
  for (int i = 0; i < scenes.sceneCount(); ++i) {
    Scene* s = scenes.GetSceneAt(i);
    CrashReporter::Log("[Crash check] current scenes " + std::to_string(i) + ": " + (s ? s->name() : std::string()) +
                   " isValid " + (s && s->isLoaded() ? "True" : "False"));
  }
}

void SceneHelper::ActivateIndexOne() {
  SceneManager& scenes = App::Current().scenes();
  // With a count of 1 there is no index 1, and the active scene stays as it is.
  if (scenes.sceneCount() > 1) scenes.SetActiveScene(scenes.GetSceneAt(1));
}

// The name is taken by value because the sequence outlives the call that starts it; a reference
// could dangle after the first wait.
Sequence SceneHelper::LoadScene(std::string sceneName) {
  SceneManager& scenes = App::Current().scenes();
  CrashReporter::Log("[Crash check] Scene to load: " + sceneName);

  // Index 0 holds the first scene and is left alone; from a count of 2 on, index 1 holds the old
  // content.
  if (scenes.sceneCount() >= 2) {
    Scene* previous = scenes.GetSceneAt(1);
    const std::string previousName = previous->name();
    CrashReporter::Log("[Crash check] Scene at index 1: " + previousName);
    std::shared_ptr<AsyncOperation> unload = scenes.UnloadSceneAsync(previous->buildIndex());
    // No operation means the unload did not start: the scenes are logged, the failure is recorded,
    // and the load below goes ahead anyway.
    if (unload) {
      while (!unload->isDone()) co_await WaitFrame{};
    } else {
      LogLoadedScenes();
      CrashReporter::RecordNonFatal("[Crash check] Scene at index 1: " + previousName);
    }
  }

  if (std::shared_ptr<AsyncOperation> load = scenes.LoadSceneAsync(sceneName, LoadSceneMode::Additive)) {
    // The operation is looked at every 0.25 s, so a load done after 0.3 s is noticed at about 0.5
    // s.
    Sequence wait = WaitDone(load);
    co_await std::move(wait);
    ActivateIndexOne();
    co_return;
  }

  LogLoadedScenes();
  CrashReporter::RecordNonFatal("[Crash check] Load scene by name failed. Trying to load by index!");
  for (const SceneData& data : sceneDatas) {
    if (data.sceneName != sceneName) continue;
    if (std::shared_ptr<AsyncOperation> load = scenes.LoadSceneAsync(data.sceneIndex, LoadSceneMode::Additive)) {
      Sequence wait = WaitDone(load);
      co_await std::move(wait);
      Log::Info("[Crash check] Success loaded by index " + std::to_string(data.sceneIndex));
      ActivateIndexOne();
      co_return;
    }
    break;  // a listed index that will not load either: the fixed index is the last resort
  }

  CrashReporter::RecordNonFatal("[Crash check] Scene not found " + sceneName);
  // Reached when the name is not listed, or when its listed index failed too.
  if (std::shared_ptr<AsyncOperation> load = scenes.LoadSceneAsync(1, LoadSceneMode::Additive)) {
    Sequence wait = WaitDone(load);
    co_await std::move(wait);
    Log::Info("[Crash check] Success loaded by fixed index 1");
  } else {
    Log::Error("[Crash check] Build index 1 will not load either");
  }
  ActivateIndexOne();
}

}  // namespace tt
