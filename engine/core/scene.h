#pragma once
// Scenes hold root objects. Content scenes come from a build list of builder functions and load
// additively; one scene is active (new root objects go there).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"

namespace tt {

class GameObject;
class App;

class Scene {
 public:
  Scene(std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return _name; }
  int buildIndex() const { return _buildIndex; }
  bool isLoaded() const { return _loaded; }
  int rootCount() const { return static_cast<int>(_roots.size()); }
  std::vector<GameObject*> GetRootGameObjects() const;

 private:
  friend class GameObject;
  friend class SceneManager;
  friend class Transform;
  friend class Lifecycle;
  friend class App;

  std::string _name;
  int _buildIndex;
  bool _loaded = false;
  std::vector<std::unique_ptr<GameObject>> _roots;
};

enum class LoadSceneMode { Single, Additive };

// A scene load or unload in progress, polled once per frame.
class AsyncOperation {
 public:
  bool isDone() const { return _done; }
  float progress() const { return _progress; }
  // When false, a load stops at 0.9 until it is set again.
  bool allowSceneActivation = true;
  Event<AsyncOperation*> completed;

 private:
  friend class SceneManager;
  bool _done = false;
  float _progress = 0;
};

class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  explicit SceneManager(App& app);
  ~SceneManager();

  // The build list: a scene's build index is its position here.
  void AddToBuildList(std::string name, Builder builder);
  int buildListCount() const { return static_cast<int>(_buildList.size()); }

  // Loads at once, within this call (the first scene of the game).
  Scene* LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
  // Null when the name or index is not in the build list (the load does not start).
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Additive);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Additive);
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(int buildIndex);

  Scene* GetActiveScene();
  bool SetActiveScene(Scene* scene);
  int sceneCount() const { return static_cast<int>(_scenes.size()); }
  Scene* GetSceneAt(int index) const;
  Scene* GetSceneByName(const std::string& name) const;
  Scene* GetSceneByBuildIndex(int buildIndex) const;
  // The scene of objects that survive scene changes; not counted among the loaded scenes.
  Scene* dontDestroyOnLoadScene();

  Event<Scene*, LoadSceneMode> sceneLoaded;
  Event<Scene*> sceneUnloaded;

  // Advances pending loads and unloads; the frame loop calls it once per frame.
  void Tick();
  // Every scene the frame loop walks, the surviving scene last.
  std::vector<Scene*> AllScenes() const;
  void UnloadAll();

 private:
  struct Pending {
    bool load;
    int buildIndex;
    LoadSceneMode mode;
    std::shared_ptr<AsyncOperation> op;
    int frames = 0;
  };
  Scene* DoLoad(int buildIndex, LoadSceneMode mode);
  void DoUnload(Scene* scene);
  void TearDownRoots(Scene& scene);

  App& _app;
  std::vector<std::pair<std::string, Builder>> _buildList;
  std::vector<std::unique_ptr<Scene>> _scenes;
  std::unique_ptr<Scene> _dontDestroy;
  Scene* _active = nullptr;
  std::vector<Pending> _pending;
};

}  // namespace tt
