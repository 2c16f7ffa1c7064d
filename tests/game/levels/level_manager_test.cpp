/*
 * Drives the level loader through its outward effects: which reference it chooses, how a passed
 * level moves the player's progress, and how a load ends, times out or gives way to a newer one.
 * The choosing tests set user and catalog data and call ChooseLevelReference directly, with no
 * scene. The others build the scene, act through bus events or game state changes, and read the
 * manager, the shared flags and the crash reports. Two of them replace the manager's instantiate
 * hook, so that a request can be held open.
 */
#include <gtest/gtest.h>

#include "engine/assets/asset_request.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/sdk/crash_reporter.h"
#include "game/bus/event_dispatcher.h"
#include "game/data/game_config.h"
#include "game/data/level_catalogs.h"
#include "tests/game/levels/level_test_app.h"

namespace tt {
namespace {

using test::LevelTest;

class LevelManagerTest : public LevelTest {
 protected:
  int NonFatals(const std::string& text) const {
    int n = 0;
    for (const auto& e : CrashReporter::Recent()) n += e.nonFatal && e.text.find(text) != std::string::npos;
    return n;
  }
  // A catalog of exactly count main levels, so the repair arithmetic is seen on its own.
  void MainCatalogOf(int count) {
    // Rewrites the loaded catalog in place. The references need not exist as assets for a test
    // that just compares the chosen string.
    auto& all = DataManager::LevelAsset()->allLevels;
    all.clear();
    for (int i = 0; i < count; ++i) {
      auto d = std::make_shared<LevelData>();
      d->levelIndex = i;
      d->levelReference = "levels/story/level_" + std::to_string(i);
      all.push_back(d);
    }
  }
  static std::string Main(int i) { return "levels/story/level_" + std::to_string(i); }
};

// With n the smaller of the configured maximum and the catalog size, an index outside 0 to n - 1
// is expected to become |index - (n + 1)| % n. For n = 35, index 35 gives 1, 36 gives 0, -1 gives
// 37 % 35 = 2 and 2147483647 gives 2147483611 % 35 = 21. For the catalog of 10, level 12 gives |12
// - 11| % 10 = 1.
TEST_F(LevelManagerTest, AnOutOfRangeMainIndexIsRepairedAndReported) {
  // A selected value of -1 leaves the choice to level; otherwise selected decides, so level 5 with
  // selected 3 loads 3.
  struct Case {
    int level, selected, maximum, catalog;
    int expected;
    bool reported;
  };
  const Case cases[] = {
      {0, -1, 35, 35, 0, false},   {34, -1, 35, 35, 34, false}, {35, -1, 35, 35, 1, true},
      {36, -1, 35, 35, 0, true},   {-1, -1, 35, 35, 2, true},   {5, 3, 35, 35, 3, false},
      {5, 40, 35, 35, 4, true},    {-34, -1, 35, 35, 0, true},  {2147483647, -1, 35, 35, 21, true},
      // A catalog shorter than the configured maximum: past its end counts as out of range too.
      {12, -1, 35, 10, 1, true},   {9, -1, 35, 10, 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " selected " + std::to_string(c.selected) + " catalog " +
                 std::to_string(c.catalog));
    MainCatalogOf(c.catalog);
    DataManager::GameConfig()->maximumLevel = c.maximum;
    user().level = c.level;
    user().selectedLevel = c.selected;
    const int before = NonFatals("Try to load: ");
    EXPECT_EQ(LevelManager::ChooseLevelReference(), Main(c.expected));
    EXPECT_EQ(NonFatals("Try to load: ") - before, c.reported ? 1 : 0);
  }
  user().level = 35;
  user().selectedLevel = -1;
  MainCatalogOf(35);
  // The third row has already reported level 35 with this text, so the earlier count is
  // subtracted. False means the index came from level, not from selectedLevel.
  const int before = NonFatals("Try to load: 35 select level from selection: False");
  LevelManager::ChooseLevelReference();
  EXPECT_EQ(NonFatals("Try to load: 35 select level from selection: False") - before, 1);
}

// A selected index, once set, wins over the progress index: selectedDopLevel 1 is loaded although
// dopLevel is 2. Choosing a story level also writes isSuperHeroLevel, here true for story 0 and
// false for story 1.
TEST_F(LevelManagerTest, ThePlayModeAndTheStoryChooseTheCatalog) {
  DataManager::flags().playMode = PlayMode::DOP;
  user().dopLevel = 2;
  EXPECT_EQ(LevelManager::ChooseLevelReference(), DataManager::DOPLevelAsset()->allDopLevels[2]->levelReference);
  user().selectedDopLevel = 1;
  EXPECT_EQ(LevelManager::ChooseLevelReference(), DataManager::DOPLevelAsset()->allDopLevels[1]->levelReference);

  DataManager::flags().playMode = PlayMode::ABChoice;
  const auto& stories = DataManager::PremiumAsset()->allStories;
  ASSERT_GE(stories.size(), 2u);
  user().selectedStory = 1;
  user().selectedPremiumLevel = 1;
  EXPECT_EQ(LevelManager::ChooseLevelReference(), stories[1]->premiumLevels[1].levelReference);
  EXPECT_FALSE(DataManager::flags().isSuperHeroLevel);
  user().selectedStory = 0;
  const int n = static_cast<int>(stories[0]->premiumLevels.size());
  user().selectedPremiumLevel = n + 1;  // past the story: wraps to 1
  EXPECT_EQ(LevelManager::ChooseLevelReference(), stories[0]->premiumLevels[1].levelReference);
  EXPECT_TRUE(DataManager::flags().isSuperHeroLevel);
  user().selectedStory = 99;  // no such story: nothing to load, reported, never a crash
  EXPECT_EQ(LevelManager::ChooseLevelReference(), "");
  EXPECT_EQ(NonFatals("premium story 99 not found"), 1);
}

// Progress is checked straight after the post with no frame stepped, so the handling has to finish
// inside PostEvent. The parts share one user record, so a selection left by one part would steer
// the next.
TEST_F(LevelManagerTest, PassingALevelMovesTheProgressOn) {
  BuildScene();
  auto pass = [] { EventDispatcher::Instance()->PostEvent(EventID::OnPassLevel); };
  DataManager::GameConfig()->maximumLevel = 35;

  user().level = 4;
  pass();
  EXPECT_EQ(user().level, 5);
  user().level = 34;
  pass();
  EXPECT_EQ(user().level, 34);  // the last main level stays

  // A replay moves its own index and leaves level alone. 3 goes to 4; the next would be 5, the
  // current level, so the selection is cleared to -1 and playLevelPrevCurrentLevel is set.
  user().level = 5;
  user().selectedLevel = 3;
  pass();
  EXPECT_EQ(user().selectedLevel, 4);
  EXPECT_FALSE(DataManager::flags().playLevelPrevCurrentLevel);
  pass();
  EXPECT_EQ(user().selectedLevel, -1);
  EXPECT_TRUE(DataManager::flags().playLevelPrevCurrentLevel);
  EXPECT_EQ(user().level, 5);

  const int stories = static_cast<int>(DataManager::PremiumAsset()->allStories.size());
  ASSERT_GE(stories, 1);
  const int n = static_cast<int>(DataManager::PremiumAsset()->allStories[0]->premiumLevels.size());
  user().selectedStory = 0;
  user().currentStory = 0;
  user().isInPremiumProgress = true;
  user().selectedPremiumLevel = 0;
  user().premiumLevels[0] = 1;
  pass();
  EXPECT_EQ(user().selectedPremiumLevel, 1);
  EXPECT_EQ(user().premiumLevels[0], 2);
  // Index n - 1 is the story's last level, so passing it leaves the premium run instead of
  // selecting index n.
  user().selectedPremiumLevel = n - 1;
  user().premiumLevels[0] = n;
  pass();
  EXPECT_FALSE(user().isInPremiumProgress);
  EXPECT_TRUE(DataManager::flags().lastLevelIsPremium);
  EXPECT_EQ(user().premiumLevels[0], n);  // never past the story's length

  user().selectedStory = -1;
  DataManager::flags().playMode = PlayMode::DOP;
  const int dops = static_cast<int>(DataManager::DOPLevelAsset()->allDopLevels.size());
  user().dopLevel = dops - 1;
  pass();
  EXPECT_EQ(user().dopLevel, dops - 1);
  EXPECT_EQ(LogCount("[DOP MODE] All level unlocked"), 1);
  user().dopLevel = 2;
  // Selected 1 would move to 2, which equals dopLevel, so this replay ends after a single pass.
  user().selectedDopLevel = 1;
  pass();
  EXPECT_EQ(user().selectedDopLevel, -1);
}

// Both levels are preloaded, which lets them appear within the 30 frames allowed. The weak
// references turn false once the old objects are really destroyed.
TEST_F(LevelManagerTest, ALoadReplacesThePreviousLevelAndRemovesAStrayOne) {
  user().level = 1;
  Preload(Main(1));
  Preload(Main(2));
  BuildScene();
  LevelBase* first = EnterLevel();
  ASSERT_NE(first, nullptr);
  WeakRef<GameObject> firstObj(first->gameObject());
  // A stray level left under the loader, as a failed earlier run could leave one.
  GameObject* stray = GameObject::Create("Level_stray", manager->transform());
  stray->AddComponent<LevelBase>();
  WeakRef<GameObject> strayRef(stray);

  // No OnPassLevel is posted here, so the index is set by hand before Next makes the loader choose
  // again.
  user().level = 2;
  const int loadedBefore = Count(EventID::OnLevelLoaded);
  GameStateManager::Next();
  // The flag has to drop inside Next. If it stayed true, the wait below would return at once with
  // the old level still in place.
  EXPECT_FALSE(DataManager::flags().isLevelLoaded);
  StepUntil([] { return DataManager::flags().isLevelLoaded; }, 30);
  EXPECT_FALSE(firstObj);
  EXPECT_FALSE(strayRef);
  EXPECT_EQ(NonFatals("Level Error: Duplicate Level"), 1);
  EXPECT_EQ(LogCount("Level Duplicate Error"), 1);
  ASSERT_TRUE(manager->currentLevelObject);
  EXPECT_EQ(manager->currentLevelObject->name(), "Level_2");
  EXPECT_EQ(manager->currentLevelReference, Main(2));
  EXPECT_EQ(Count(EventID::OnLevelLoaded), loadedBefore + 1);
  EXPECT_EQ(manager->gameObject()->GetComponentsInChildren<LevelBase>().size(), 1u);
  // The first level's asset went with it.
  EXPECT_EQ(AssetSystem::Current().ReferenceCount(Main(1)), 1);  // only the preload holds it
}

// The request handed out is never completed, so the timeout has to end the loading. It counts
// elapsed time on realClock: from 100, giving up is expected near 110. isLevelLoaded turns true
// even with no level object, so code waiting on the flag can go on.
TEST_F(LevelManagerTest, ALoadThatNeverFinishesGivesUpAfterTenSecondsOfRealTime) {
  BuildScene();
  double now = 100;  // the injected real-time clock, stepped with the frames
  manager->realClock = [&] { return now; };
  auto pending = std::make_shared<AssetRequestState>();
  pending->kind = AssetRequestKind::Instantiate;
  int asked = 0;
  manager->instantiate = [&](const std::string&, Transform*) {
    ++asked;
    return AssetHandle(pending);
  };
  GameStateManager::Init();
  GameStateManager::Ready();
  app.Step();
  ASSERT_EQ(asked, 1) << "the loader never asked for the level";
  const double start = now;
  // The 11 second bound ends the loop if the timeout never comes. The tolerance of 0.15 below
  // covers one step of 0.1 and rounding.
  while (!DataManager::flags().isLevelLoaded && now - start < 11) {
    now += 0.1;
    app.Step();
  }
  EXPECT_TRUE(DataManager::flags().isLevelLoaded);
  EXPECT_NEAR(now - start, 10, 0.15);
  EXPECT_FALSE(manager->currentLevelObject);
  EXPECT_EQ(NonFatals("not loaded within 10 s"), 1);
}

TEST_F(LevelManagerTest, ADragLevelLoadsWithItsCollidersWhateverComponentsAreStillUnknown) {
  DataManager::flags().playMode = PlayMode::DOP;
  user().dopLevel = 0;
  const std::string key = DataManager::DOPLevelAsset()->allDopLevels[0]->levelReference;
  Preload(key);
  BuildScene();
  // The result is left unused, as it is null for a level object without a LevelBase.
  EnterLevel();
  EXPECT_TRUE(DataManager::flags().isLevelLoaded);
  ASSERT_TRUE(manager->currentLevelObject);
  EXPECT_EQ(manager->currentLevelReference, key);
  Transform* drag = manager->currentLevelObject->transform()->Find("DragObject");
  ASSERT_NE(drag, nullptr);
  EXPECT_NE(drag->gameObject()->GetComponent<PolygonCollider2D>(), nullptr);
}

TEST_F(LevelManagerTest, ALevelThatFailsToLoadStillEndsTheLoading) {
  auto& all = DataManager::LevelAsset()->allLevels;
  // The entry stays at a valid index, so the choice succeeds and the failure comes from the load
  // itself.
  all[0]->levelReference = "levels/story/no_such_level";
  user().level = 0;
  BuildScene();
  EXPECT_EQ(EnterLevel(), nullptr);
  EXPECT_TRUE(DataManager::flags().isLevelLoaded);
  EXPECT_EQ(NonFatals("'levels/story/no_such_level' failed to load"), 1);
}

TEST_F(LevelManagerTest, ANewerLoadSupersedesOneStillRunning) {
  BuildScene();
  // The list shares ownership of the request states, so released can be read after the manager has
  // let go of its handle.
  std::vector<std::shared_ptr<AssetRequestState>> requests;
  manager->instantiate = [&](const std::string& key, Transform* parent) {
    auto r = std::make_shared<AssetRequestState>();
    r->kind = AssetRequestKind::Instantiate;
    r->key = key;
    requests.push_back(r);
    (void)parent;
    return AssetHandle(r);
  };
  GameStateManager::Init();
  GameStateManager::Ready();
  app.Step();
  ASSERT_EQ(requests.size(), 1u);
  GameStateManager::Restart();
  app.RunFrames(2);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0]->released) << "the superseded request was left running";
  // Dropping the first request must not count as the end of loading, since the second is still
  // pending.
  EXPECT_FALSE(DataManager::flags().isLevelLoaded);
}

}  // namespace
}  // namespace tt
