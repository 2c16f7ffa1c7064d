// A save with absurd values: the game starts on repaired values, says so in the log, plays a level
// and the player still gets home.
#include <gtest/gtest.h>

#include <climits>

#include "engine/ui/button.h"
#include "flow_fixture.h"
#include "game/levels/level_manager.h"
#include "game/levels/option_button.h"

namespace tt {
namespace {

using GSM = GameStateManager;
using test::GameLaunch;

class BadSaveTest : public test::FlowTest {};

TEST_F(BadSaveTest, AbsurdValuesAreRepairedAndTheWayHomeStaysOpen) {
  {
    App writer(GameLaunch::Config(dir));
    GameData g;
    g.user->didShownGDPRConsent = true;
    g.user->totalTimePlay = 50;
    g.user->coin = -500;
    g.user->level = INT32_MAX;
    g.user->selectedLevel = 999;
    ASSERT_TRUE(FileExtend::SaveData(DataManager::kFileName, g));
  }
  GameLaunch& g = Launch();
  ASSERT_TRUE(g.StepUntilState(GameState::Idle));
  EXPECT_EQ(DataManager::UserData()->coin, 0);
  EXPECT_EQ(LogCount("[DataManager] the saved coin balance -500 is repaired to 0"), 1);

  // The selected level past the catalog still plays one of its levels.
  ASSERT_TRUE(g.Tap(GameLaunch::kMainPlay));
  ASSERT_TRUE(g.StepUntil([] { return DataManager::flags().isLevelLoaded && LevelManager::instance(); }, 20,
                          "the level to load"));
  ASSERT_TRUE(g.StepUntil([&] { return g.driver->IsTappable("GameCanvas/InGame/TopBar/BtnPause"); }, 20,
                          "the in-game screen"));
  EXPECT_TRUE(g.StepUntil([&] {
    GameObject* row = g.driver->Find("GameCanvas/InGame/Options");
    return row && row->GetComponentInChildren<OptionButton>();
  }, 30, "the level's answers"));

  ASSERT_TRUE(g.Tap("GameCanvas/InGame/TopBar/BtnPause"));
  ASSERT_TRUE(g.Tap("GameCanvas/Pause/Card/BtnHome"));
  ASSERT_TRUE(g.StepUntilState(GameState::Idle));
  EXPECT_TRUE(g.StepUntilTappable(GameLaunch::kMainPlay));
}

// Drag and story progress past the catalogs and a story index outside 0-4: the game starts with
// them repaired, play takes the main frontier, and the drag and story lists still lead somewhere.
TEST_F(BadSaveTest, ModeProgressPastTheCatalogsIsRepairedAndEveryModeStillPlays) {
  {
    App writer(GameLaunch::Config(dir));
    GameData g;
    g.user->didShownGDPRConsent = true;
    g.user->totalTimePlay = 50;
    g.user->level = 8;
    g.user->isShopTutShowed = true;
    g.user->dopLevel = 999;
    g.user->selectedDopLevel = 500;
    g.user->isStoryUnlocked[0] = true;
    g.user->premiumLevels[0] = 99;
    g.user->currentStory = 9;
    g.user->selectedStory = 7;
    g.user->selectedPremiumLevel = 50;
    g.user->isInPremiumProgress = true;
    ASSERT_TRUE(FileExtend::SaveData(DataManager::kFileName, g));
  }
  GameLaunch& g = Launch();
  ASSERT_TRUE(g.StepUntilState(GameState::Idle));
  ASSERT_TRUE(g.StepUntilTappable(GameLaunch::kMainPlay));
  const UserData& u = *DataManager::UserData();
  const int dops = static_cast<int>(DataManager::DOPLevelAsset()->allDopLevels.size());
  const int story0 = static_cast<int>(DataManager::PremiumAsset()->allStories[0]->premiumLevels.size());
  EXPECT_EQ(u.dopLevel, dops - 1);
  EXPECT_EQ(u.selectedDopLevel, -1);
  EXPECT_EQ(u.premiumLevels[0], story0);
  EXPECT_EQ(u.currentStory, -1);
  EXPECT_EQ(u.selectedStory, -1);
  EXPECT_FALSE(u.isInPremiumProgress);
  EXPECT_EQ(LogCount("[DataManager] the saved drag level 999 is repaired to " + std::to_string(dops - 1)), 1);
  EXPECT_EQ(LogCount("[DataManager] the saved selected premium story 7 is repaired to -1"), 1);

  // Play takes the main frontier (the story left selected is not there to load), and home again.
  ASSERT_TRUE(g.Tap(GameLaunch::kMainPlay));
  ASSERT_TRUE(g.StepUntil([] { return DataManager::flags().isLevelLoaded && LevelManager::instance() &&
                                      LevelManager::instance()->currentLevelObject; }, 30, "the main level"));
  EXPECT_EQ(LevelManager::instance()->currentLevelObject->name().find("Level_8"), 0u);
  ASSERT_TRUE(g.Tap("GameCanvas/InGame/TopBar/BtnPause"));
  ASSERT_TRUE(g.Tap("GameCanvas/Pause/Card/BtnHome"));
  ASSERT_TRUE(g.StepUntilState(GameState::Idle));

  // The story list opens (no story chosen yet: no progress shown); the drag list's frontier plays.
  ASSERT_TRUE(g.Tap("GameCanvas/MainScreen/Modes/BtnPremium"));
  ASSERT_TRUE(g.StepUntilTappable("GameCanvas/PremiumStories/Card/Stories/Story_0"));
  EXPECT_EQ(g.driver->GetText("GameCanvas/PremiumStories/Card/Stories/Story_0/Progress/Text"), "");
  ASSERT_TRUE(g.Tap("GameCanvas/PremiumStories/Card/BtnBack"));
  ASSERT_TRUE(g.Tap("GameCanvas/MainScreen/Modes/BtnNewAdventure"));
  ASSERT_TRUE(g.Tap("GameCanvas/DOPLevelSelection/Card/Stages/DOPLevel_" + std::to_string(dops - 1)));
  ASSERT_TRUE(g.StepUntil([] { return DataManager::flags().isLevelLoaded && LevelManager::instance() &&
                                      LevelManager::instance()->currentLevelObject; }, 30, "the last drag level"));
  EXPECT_EQ(DataManager::flags().playMode, PlayMode::DOP);
}

}  // namespace
}  // namespace tt
