#pragma once
// Switches the content scene that sits on top of the first scene, always at scene index 1: the
// previous one is unloaded first, then the new one loaded additively and made active. A name that
// will not load falls back to its build index from sceneDatas, then to build index 1; every fall
// back is written to the crash reporter, and the switch never gives up.
//
//   SceneHelper::DoLoadScene("2_Idle");
//   co_await SceneHelper::DoLoadSceneAsync("3_Battle");
//   co_await WaitUntil{[] { return SceneHelper::isLoaded(); }};
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/sequence.h"

namespace tt {

class Scene;

struct SceneData {
  int sceneIndex = 0;
  std::string sceneName;
};

class SceneHelper : public Component {
 public:
  // Used only when loading by name fails.
  std::vector<SceneData> sceneDatas;

  static SceneHelper* instance();
  // False from the moment any scene finishes loading or unloading, true again one frame after a
  // scene has finished loading.
  static bool isLoaded();

  // Fire and forget.
  static void DoLoadScene(const std::string& sceneName);
  // Ends once the scene is loaded and active.
  static Sequence DoLoadSceneAsync(std::string sceneName);

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  Sequence LoadScene(std::string sceneName);
  Sequence MarkLoadedNextFrame();
  void OnSceneLoaded(Scene* scene);
  void OnSceneUnloaded(Scene* scene);
  static void LogLoadedScenes();
  static void ActivateIndexOne();

  SubscriptionId _loadedSub = 0;
  SubscriptionId _unloadedSub = 0;
};

}  // namespace tt
