// A premium story as a player takes it, headless: the main screen's premium button, a locked story
// opened by a video of the real test network, its first level won with the right answers, and the
// story's own progress moved on and saved while the main levels' frontier stays.
#include <gtest/gtest.h>

#include "engine/sdk/ads/test_ad_overlay.h"
#include "game/ads/ads_manager.h"
#include "game/screens/ui_main_screen.h"
#include "tests/game/flow/flow_fixture.h"
#include "tests/support/wait_for_worker.h"

namespace tt {
namespace {

using test::GameLaunch;

class PremiumRoadTest : public test::FlowTest {
 protected:
  // The path of a shown right answer; empty once the level has ended.
  std::string RightAnswer() {
    std::string path;
    game->StepUntil([&] {
      const GameState s = GameStateManager::CurrentState();
      if (s == GameState::Complete || s == GameState::GameOver) return true;
      path = game->ShownAnswer(true);
      return !path.empty();
    }, 30, "a right answer to show");
    return path;
  }
};

TEST_F(PremiumRoadTest, ALockedStoryOpenedByAVideoPlaysItsFirstLevelAndSavesItsProgress) {
  test::GameLaunch& g = Launch();
  ASSERT_TRUE(g.Tap(test::GameLaunch::kConsentAllow));
  ASSERT_TRUE(g.StepUntilState(GameState::Idle));
  ASSERT_TRUE(g.StepUntilTappable(test::GameLaunch::kMainPlay));
  UserData& u = *DataManager::UserData();
  u.level = 5;
  u.isShopTutShowed = true;
  UIMainScreen::Instance()->Refresh();
  // The story opens by a video of the real test network.
  sdk::AdSdk::Current().testConfig().fillRate = 1;
  sdk::AdSdk::Current().testConfig().latencySeconds = 0.1;
  ASSERT_TRUE(test::WaitForWorker([] { return AdsManager::RewardIsReady(); }, [&] { g.Step(); },
                                  "the test network to fill a rewarded video"));
  ASSERT_TRUE(g.Tap("GameCanvas/MainScreen/Modes/BtnPremium"));
  ASSERT_TRUE(g.StepUntilTappable("GameCanvas/PremiumStories/Card/Stories/Story_0"));
  EXPECT_NE(g.driver->Find("GameCanvas/PremiumStories/Card/Stories/Story_0/AdsIcon"), nullptr) << "locked: the video badge";
  g.driver->TapAndStep("GameCanvas/PremiumStories/Card/Stories/Story_0");
  ASSERT_TRUE(g.StepUntil([&] {
    const sdk::TestAdOverlay* ad = sdk::AdSdk::Current().overlay();
    return ad && ad->rewardEarned() && g.driver->IsTappable(GameLaunch::kAdClose);
  }, 30, "the video's reward and its close button"));
  EXPECT_FALSE(u.isStoryUnlocked[0]) << "not before the video closes";
  g.driver->TapAndStep(GameLaunch::kAdClose);
  ASSERT_TRUE(g.StepUntil([&] { return u.isStoryUnlocked[0]; }, 5, "the story to open"));
  const std::string name = DataManager::PremiumAsset()->allStories[0]->storyName;
  ASSERT_TRUE(g.Tap("GameCanvas/PremiumStories/Levels/Card/Stages/" + name + " button 0"));
  ASSERT_TRUE(g.StepUntilState(GameState::Play, 30));
  EXPECT_TRUE(u.isInPremiumProgress);
  EXPECT_EQ(u.selectedStory, 0);
  int answers = 0;
  for (std::string right = RightAnswer(); !right.empty(); right = RightAnswer()) {
    g.driver->TapAndStep(right);
    ++answers;
  }
  EXPECT_GE(answers, 1);
  ASSERT_TRUE(g.StepUntilState(GameState::Complete, 30));
  EXPECT_EQ(u.premiumLevels[0], 1);
  EXPECT_EQ(u.selectedPremiumLevel, 1);
  EXPECT_EQ(u.level, 5) << "the main levels' frontier stays";
  // The story's progress is in the save the next start reads.
  game.reset();
  EXPECT_EQ(ReadSave()->user->premiumLevels[0], 1);
  EXPECT_TRUE(ReadSave()->user->isStoryUnlocked[0]);
}

}  // namespace
}  // namespace tt
