/*
 * Swaps the level shown in the scene and books the player's progress. LoadLevel starts the
 * coroutine YieldLoadLevel under a new generation number; it drops the old level, asks
 * ChooseLevelReference for a catalog key, instantiates that key under this object and waits frame
 * by frame. After its waits it compares its number with _generation and gives way to a newer load,
 * which then owns the loading flags. OnPassLevel only changes the stored numbers, so the next
 * level appears with the next load. In those numbers a selection of -1 means that nothing was
 * picked by hand and the saved progress decides.
 */
#include "game/levels/level_manager.h"

#include <cstdlib>

#include "engine/assets/asset_system.h"
#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/bus/game_state_manager.h"
#include "game/data/data_manager.h"
#include "game/data/game_config.h"
#include "game/data/level_catalogs.h"
#include "game/data/user_data.h"
#include "game/levels/level_base.h"
#include "game/levels/level_reports.h"

namespace tt {
namespace {

constexpr const char* kTag = "[LevelManager] ";

// Kept in the current App's statics rather than in a global, so the instance belongs to one App.
struct LevelManagerStatics {
  WeakRef<LevelManager> instance;
};
LevelManagerStatics& S() { return App::Current().Statics<LevelManagerStatics>(); }

// A count, not an index: with 35, the last playable index is 34.
int MaximumLevel() {
  tt::GameConfig* c = DataManager::GameConfig();
  return c ? c->maximumLevel : 35;
}

// The bound is the smaller of catalog size and configured maximum. With 30 entries and a maximum
// of 35, index 32 is reported and repaired to |32 % 30 - 1| = 1. The repair changes the local
// index only; the player's data keeps its value.
std::string MainLevelReference(UserData& u) {
  tt::LevelAsset* catalog = DataManager::LevelAsset();
  const int count = catalog ? static_cast<int>(catalog->allLevels.size()) : 0;
  const bool selected = u.selectedLevel != -1;
  int index = selected ? u.selectedLevel : u.level;
  // The catalog may hold fewer levels than the configuration counts; an index past it is as
  // out of range as one past the maximum.
  int bound = MaximumLevel();
  if (count < bound) bound = count;
  // Also covers a missing catalog, whose count is 0, so the catalog pointer below is not null.
  if (bound <= 0) {
    LevelReports::ContentFault(kTag + std::string("no main levels to load"));
    return {};
  }
  if (index < 0 || index > bound - 1) {
    LevelReports::ContentFault("Try to load: " + std::to_string(index) +
                               " select level from selection: " + (selected ? "True" : "False"));
    index = LevelManager::RepairLevelIndex(index, bound);
  }
  const auto& entry = catalog->allLevels[static_cast<size_t>(index)];
  return entry ? entry->levelReference : std::string();
}

std::string DopLevelReference(UserData& u) {
  tt::DOPLevelAsset* catalog = DataManager::DOPLevelAsset();
  const int count = catalog ? static_cast<int>(catalog->allDopLevels.size()) : 0;
  int index = u.selectedDopLevel == -1 ? u.dopLevel : u.selectedDopLevel;
  if (count <= 0) {
    LevelReports::ContentFault(kTag + std::string("no drag levels to load"));
    return {};
  }
  if (index < 0 || index >= count) {
    LevelReports::ContentFault(kTag + std::string("drag level index ") + std::to_string(index) + " out of range");
    // A plain wrap, without the minus one of the main level repair: with 10 levels, index 12
    // becomes 2 and -3 becomes 3.
    index = std::abs(index % count);
  }
  const auto& entry = catalog->allDopLevels[static_cast<size_t>(index)];
  return entry ? entry->levelReference : std::string();
}

std::string PremiumLevelReference(UserData& u) {
  tt::PremiumStoryAsset* catalog = DataManager::PremiumAsset();
  const int stories = catalog ? static_cast<int>(catalog->allStories.size()) : 0;
  // A missing catalog counts as 0 stories, so the range test fails before the pointer is used.
  if (u.selectedStory < 0 || u.selectedStory >= stories || !catalog->allStories[static_cast<size_t>(u.selectedStory)]) {
    LevelReports::ContentFault(kTag + std::string("premium story ") + std::to_string(u.selectedStory) + " not found");
    return {};
  }
  const PremiumStory& story = *catalog->allStories[static_cast<size_t>(u.selectedStory)];
  const int count = static_cast<int>(story.premiumLevels.size());
  if (count <= 0) {
    LevelReports::ContentFault(kTag + std::string("premium story ") + std::to_string(u.selectedStory) + " has no levels");
    return {};
  }
  int index = u.selectedPremiumLevel;
  // Wrapped without a report, unlike the other two modes: index 5 of 4 levels becomes 1.
  if (index < 0 || index >= count) index = std::abs(index % count);
  // Set only for the story at index 0; ChooseLevelReference clears the flag before every choice.
  if (u.selectedStory == 0) DataManager::flags().isSuperHeroLevel = true;
  return story.premiumLevels[static_cast<size_t>(index)].levelReference;
}

}  // namespace

LevelManager* LevelManager::instance() { return S().instance.get(); }

Camera* LevelManager::GameCam() {
  LevelManager* m = instance();
  if (!m) {
    Log::Warning(kTag + std::string("GameCam without a level manager"));
    return nullptr;
  }
  return m->gameCamera.get();
}

int LevelManager::currentLevel() {
  UserData* u = DataManager::UserData();
  return u ? u->level : 0;
}

void LevelManager::SetCurrentLevel(int value) {
  if (UserData* u = DataManager::UserData()) u->level = value;
}

// With a maximum of 35, 40 gives |5 - 1| = 4, 35 gives |0 - 1| = 1, and -34 gives |-34 - 1| = 35,
// which the last remainder turns into 0.
int LevelManager::RepairLevelIndex(int index, int maximumLevel) {
  if (maximumLevel <= 0) return 0;
  // The remainder takes the index's sign, as the shipped formula expects.
  int repaired = std::abs(index % maximumLevel - 1);
  // |(-(max-1)) - 1| is max itself: one past the end, so wrap it once more.
  return repaired % maximumLevel;
}

// More than a query: each call rewrites isSuperHeroLevel and may file fault reports, so calling it
// outside a load has side effects.
std::string LevelManager::ChooseLevelReference() {
  DataManager::flags().isSuperHeroLevel = false;
  UserData* u = DataManager::UserData();
  if (!u) {
    LevelReports::ContentFault(kTag + std::string("no player data; no level to load"));
    return {};
  }
  switch (DataManager::flags().playMode) {
    case PlayMode::DOP: return DopLevelReference(*u);
    case PlayMode::ABChoice: return u->selectedStory == -1 ? MainLevelReference(*u) : PremiumLevelReference(*u);
  }
  return {};
}

void LevelManager::Awake() {
  S().instance = this;
  // Both hooks are filled only when empty, so one set before Awake stays in place.
  if (!instantiate)
    instantiate = [](const std::string& key, Transform* parent) {
      return AssetSystem::Current().InstantiateAsync(key, Vec3{0, 0, 0}, Quat{}, parent);
    };
  if (!realClock) {
    std::shared_ptr<Clock> clock = App::Current().config().clock;
    if (!clock) clock = std::make_shared<SteadyClock>();
    // The lambda holds its own shared pointer, which keeps the clock alive as long as realClock
    // exists.
    realClock = [clock] { return clock->Now(); };
  }
}

void LevelManager::OnEnable() {
  _stateSubscription = GameStateManager::OnStateChanged().Subscribe(
      this, [this](GameState current, GameState last, const EventParam& data) { OnStateChanged(current, last, data); });
  RegisterListener(this, EventID::OnPassLevel, Callback::Of(this, &LevelManager::OnPassLevel));
}

void LevelManager::OnDisable() {
  if (_stateSubscription) GameStateManager::OnStateChanged().Unsubscribe(_stateSubscription);
  _stateSubscription = 0;
  RemoveListener(this, EventID::OnPassLevel, Callback::Of(this, &LevelManager::OnPassLevel));
}

void LevelManager::OnDestroy() {
  if (S().instance.raw() == this) S().instance = nullptr;
  // The level goes with the scene; its asset reference must go too.
  if (loadLevelOperationHandle.IsValid()) AssetSystem::Current().Release(loadLevelOperationHandle);
  loadLevelOperationHandle = {};
  // A load still marked as running has not set this flag itself; without it, whoever waits for
  // isLevelLoaded could wait forever.
  if (_loading) DataManager::flags().isLevelLoaded = true;
}

// Ready counts only when it follows Init; coming from another state it keeps the level already
// shown.
void LevelManager::OnStateChanged(GameState current, GameState last, const EventParam&) {
  if ((current == GameState::Ready && last == GameState::Init) || current == GameState::Restart ||
      current == GameState::Next)
    LoadLevel();
}

void LevelManager::LoadLevel() {
  if (!isActiveAndEnabled()) {
    Log::Warning(kTag + std::string("LoadLevel on a disabled level manager"));
    // No load will run to set the flag, so it is set here.
    DataManager::flags().isLevelLoaded = true;
    return;
  }
  StartSequence(YieldLoadLevel(++_generation));
}

// The handle is reset after its release so that a later call, or OnDestroy, does not release it
// again.
void LevelManager::ReleaseCurrentLevel() {
  if (GameObject* obj = currentLevelObject.get()) GameObject::Destroy(obj);
  currentLevelObject = nullptr;
  currentLevelReference.clear();
  if (loadLevelOperationHandle.IsValid()) AssetSystem::Current().Release(loadLevelOperationHandle);
  loadLevelOperationHandle = {};
}

Sequence LevelManager::YieldLoadLevel(uint64_t generation) {
  _loading = true;
  DataManager::flags().isLevelLoaded = false;
  ReleaseCurrentLevel();
  co_await WaitFrame{};

  // Chosen after the frame wait, so progress booked in the same frame as the LoadLevel call is
  // taken into account.
  std::string reference = ChooseLevelReference();

  for (LevelBase* level : gameObject()->GetComponentsInChildren<LevelBase>(true)) {
    // The list is taken once, but the loop waits a frame after each removal, so entries are
    // checked again for being alive. This also avoids handling an object twice when it carries two
    // LevelBase components.
    if (!level->IsAlive() || !level->gameObject()->IsAlive()) continue;
    if (level->gameObject() == gameObject()) continue;
    if (level->name().find("Level_") == std::string::npos) continue;
    LevelReports::ContentFault("Level Error: Duplicate Level");
    Log::Info("Level Duplicate Error");
    GameObject::Destroy(level->gameObject());
    co_await WaitFrame{};
  }
  if (generation != _generation) co_return;  // a newer load took over while we waited

  AssetHandle handle;
  // The clock starts after the clean-up, so only the instantiation counts towards loadTimeLimit.
  const double start = realClock();
  if (!reference.empty()) {
    handle = instantiate(reference, transform());
    // Stored before the wait, so that a newer load or OnDestroy can find and release it while it
    // is still in progress.
    loadLevelOperationHandle = handle;
    currentLevelReference = reference;
    while (handle.IsValid() && !handle.isDone() && realClock() - start < loadTimeLimit)
      co_await WaitFrame{};
    if (generation != _generation) {
      // Superseded: this level is no longer wanted.
      if (handle.IsValid() && !(handle == loadLevelOperationHandle)) AssetSystem::Current().Release(handle);
      co_return;
    }
    if (handle.IsValid() && handle.isDone() && handle.instance()) {
      currentLevelObject = handle.instance();
    } else if (handle.IsValid() && !handle.isDone()) {
      LevelReports::ContentFault(kTag + std::string("level '") + reference + "' not loaded within " +
                                 std::to_string(static_cast<int>(loadTimeLimit)) + " s");
    } else {
      LevelReports::ContentFault(kTag + std::string("level '") + reference + "' failed to load: " + handle.error());
    }
  }
  // Failures, timeouts and an empty reference arrive here as well; they leave currentLevelObject
  // empty but still end the load.
  _loading = false;
  DataManager::flags().isLevelLoaded = true;
}

void LevelManager::OnPassLevel(const EventParam&) {
  UserData* u = DataManager::UserData();
  if (!u) return;
  auto& flags = DataManager::flags();
  if (flags.playMode == PlayMode::DOP) {
    tt::DOPLevelAsset* catalog = DataManager::DOPLevelAsset();
    const int count = catalog ? static_cast<int>(catalog->allDopLevels.size()) : 0;
    if (u->selectedDopLevel == -1) {
      // Stops at the last index: with 10 levels, 8 becomes 9 and 9 stays.
      if (u->dopLevel >= count - 1) Log::Info("[DOP MODE] All level unlocked");
      else ++u->dopLevel;
    } else {
      // Replaying an earlier level moves the selection, not the progress. With progress 5, passing
      // 3 selects 4; passing 4 reaches 5, and the selection returns to -1 to follow the progress
      // again.
      ++u->selectedDopLevel;
      if (u->selectedDopLevel == u->dopLevel) u->selectedDopLevel = -1;
    }
    return;
  }
  if (flags.playMode != PlayMode::ABChoice) return;
  if (u->selectedStory != -1) {
    tt::PremiumStoryAsset* catalog = DataManager::PremiumAsset();
    const int story = u->currentStory;
    // Both the catalog and the player's premiumLevels are indexed by story below, so the index
    // must fit both.
    const bool known = catalog && story >= 0 && story < static_cast<int>(catalog->allStories.size()) &&
                       story < static_cast<int>(u->premiumLevels.size()) && catalog->allStories[static_cast<size_t>(story)];
    if (!known) {
      LevelReports::ContentFault(kTag + std::string("passed a level of unknown premium story ") + std::to_string(story));
      return;
    }
    const int n = static_cast<int>(catalog->allStories[static_cast<size_t>(story)]->premiumLevels.size());
    // A reference into the player's data, so the increments below change the stored progress. It
    // is capped at n, one past the last index: in a story of 5 levels, progress 5 means it has
    // been played through.
    int32_t& progress = u->premiumLevels[static_cast<size_t>(story)];
    if (u->selectedPremiumLevel >= n - 1) {
      if (progress < n) ++progress;
      u->isInPremiumProgress = false;
      flags.lastLevelIsPremium = true;
    } else {
      ++u->selectedPremiumLevel;
      if (progress < n) ++progress;
    }
    return;
  }
  if (u->selectedLevel == -1) {
    // With a maximum of 35, 33 becomes 34 and 34 stays, so the last level is loaded again.
    if (u->level < MaximumLevel() - 1) ++u->level;
    return;
  }
  ++u->selectedLevel;
  if (u->selectedLevel == u->level) {
    // Tells a replay that has just caught up with the progress from ordinary play; the flag is set
    // nowhere else in this method.
    flags.playLevelPrevCurrentLevel = true;
    u->selectedLevel = -1;
  }
}

}  // namespace tt
