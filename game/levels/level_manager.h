#pragma once
// Lives in the level scene and shows one level at a time: picks it from the play mode and the
// player's progress and selection, instantiates it under itself, releases the one before, tells
// the data manager when the level is ready (isLevelLoaded) and moves the progress on when a level
// is passed.
//
// Loads start on Ready after Init (entering from the loading screen), on Restart and on Next. A
// load that takes longer than loadTimeLimit real seconds, or fails, still ends with isLevelLoaded
// set, so the loading screen always closes.
#include <functional>
#include <string>
#include <string_view>

#include "engine/assets/asset_handle.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/bus/game_state.h"

namespace tt {

class Camera;
class EventParam;
class GameObject;
class Transform;

class LevelManager : public Component {
 public:
  // Where a level object comes from: the asset system unless a test or a tool says otherwise.
  using LevelInstantiator = std::function<AssetHandle(const std::string& key, Transform* parent)>;

  WeakRef<Camera> gameCamera;
  WeakRef<GameObject> currentLevelObject;
  std::string currentLevelReference;
  AssetHandle loadLevelOperationHandle;
  double loadTimeLimit = 10;  // real seconds
  LevelInstantiator instantiate;
  // Seconds of real time for the load limit: the App's clock (the wall clock unless one was
  // injected). Not the frame clock, which a headless run steps far faster than the loader works.
  std::function<double()> realClock;

  // ---- class-wide state
  static LevelManager* instance();
  static Camera* GameCam();
  // The user data's level (0 without data).
  static int currentLevel();
  static void SetCurrentLevel(int value);

  // The catalog key the current progress and selection choose, repairing an out-of-range index
  // (with its report) the way a load does. Empty when nothing can be chosen.
  static std::string ChooseLevelReference();
  // The repair of an out-of-range main level index: |(index rem max) - 1|, kept inside 0..max-1.
  static int RepairLevelIndex(int index, int maximumLevel);

  // Starts a load now; a newer load supersedes one still running.
  void LoadLevel();
  bool isLoading() const { return _loading; }

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnStateChanged(GameState current, GameState last, const EventParam& data);
  void OnPassLevel(const EventParam& data);
  Sequence YieldLoadLevel(uint64_t generation);
  void ReleaseCurrentLevel();

  SubscriptionId _stateSubscription = 0;
  uint64_t _generation = 0;
  bool _loading = false;
};

}  // namespace tt
