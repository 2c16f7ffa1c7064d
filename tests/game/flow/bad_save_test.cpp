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

}  // namespace
}  // namespace tt
