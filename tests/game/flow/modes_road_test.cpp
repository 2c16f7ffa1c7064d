// The other ways into play, as a player takes them, headless: a won main level replayed from the
// main screen's level list, and the result screen's story and drag offers opened by real videos of
// the built-in test network; the story is played through to its end and back home.
#include <gtest/gtest.h>

#include "engine/sdk/ads/test_ad_overlay.h"
#include "flow_fixture.h"
#include "game/ads/ads_manager.h"
#include "game/levels/dop_drag_level.h"
#include "game/levels/level_manager.h"
#include "game/screens/ui_main_screen.h"
#include "tests/support/wait_for_worker.h"

namespace tt {
namespace {

using test::GameLaunch;


class ModesRoadTest : public test::FlowTest {
 protected:
  GameLaunch& Home() {
    GameLaunch& g = Launch();
    EXPECT_TRUE(g.Tap(GameLaunch::kConsentAllow));
    EXPECT_TRUE(g.StepUntilState(GameState::Idle));
    EXPECT_TRUE(g.StepUntilTappable(GameLaunch::kMainPlay));
    return g;
  }
  // Answers every step of the level on screen right, up to its result.
  void WinLevel() {
    GameLaunch& g = *game;
    for (;;) {
      std::string right;
      ASSERT_TRUE(g.StepUntil([&] {
        const GameState s = GameStateManager::CurrentState();
        if (s == GameState::Complete || s == GameState::GameOver) return true;
        CloseAnInterstitial();
        right = g.ShownAnswer(true);
        return !right.empty();
      }, 40, "a right answer or the result"));
      if (right.empty()) break;
      g.driver->TapAndStep(right);
    }
    ASSERT_TRUE(g.StepUntilState(GameState::Complete, 30));
  }
  // An interstitial between levels (the network fills now) is closed as soon as it allows.
  void CloseAnInterstitial() {
    const sdk::TestAdOverlay* ad = sdk::AdSdk::Current().overlay();
    if (ad && ad->spec().format != sdk::AdFormat::Rewarded && game->driver->IsTappable(GameLaunch::kAdClose)) {
      game->driver->Tap(GameLaunch::kAdClose);
      ++interstitials;
    }
  }
  int interstitials = 0;
  // Takes the plain coins; the continue button shows after its delay.
  void Continue() { ASSERT_TRUE(game->Tap(GameLaunch::kContinue, 20)); }
};

TEST_F(ModesRoadTest, AWonLevelReplayedFromTheListLeavesTheFrontier) {
  GameLaunch& g = Home();
  UserData& u = *DataManager::UserData();
  u.level = 5;
  u.isShopTutShowed = true;
  UIMainScreen::Instance()->Refresh();
  ASSERT_TRUE(g.Tap("GameCanvas/MainScreen/SideRight/BtnLevels"));
  ASSERT_EQ(g.driver->GetText("GameCanvas/LevelSelection/Card/Stages/Level_6"), "") << "past the frontier: locked";
  ASSERT_TRUE(g.Tap("GameCanvas/LevelSelection/Card/Stages/Level_2"));
  ASSERT_TRUE(g.StepUntilState(GameState::Play, 30));
  EXPECT_EQ(u.selectedLevel, 2);
  WinLevel();
  EXPECT_EQ(u.level, 5) << "a replay does not move the frontier";
  EXPECT_EQ(u.selectedLevel, 3) << "the replay goes on with the next won level";
  Continue();
  ASSERT_TRUE(g.StepUntil([&] { return GameStateManager::CurrentState() == GameState::Next && DataManager::flags().isLevelLoaded; },
                          30, "the next replayed level"));
  EXPECT_EQ(u.selectedLevel, 3);
  // Home from the pause ends the replay; play then takes the frontier again.
  ASSERT_TRUE(g.Tap("GameCanvas/InGame/TopBar/BtnPause"));
  ASSERT_TRUE(g.Tap("GameCanvas/Pause/Card/BtnHome"));
  ASSERT_TRUE(g.StepUntilState(GameState::Idle));
  EXPECT_EQ(u.selectedLevel, -1);
  game.reset();
  EXPECT_EQ(ReadSave()->user->level, 5);
}

TEST_F(ModesRoadTest, TheResultsStoryOfferOpensTheStoryByAVideoPlaysItAndComesHome) {
  GameLaunch& g = Home();
  // The real test network this time, filling as it would for a player.
  sdk::AdSdk::Current().testConfig().fillRate = 1;
  sdk::AdSdk::Current().testConfig().latencySeconds = 0.1;
  UserData& u = *DataManager::UserData();
  const auto& stories = DataManager::PremiumAsset()->allStories;
  ASSERT_FALSE(stories.empty());
  const int storyLevels = static_cast<int>(stories[0]->premiumLevels.size());
  // One level short of the first story offer.
  u.level = DataManager::storyToOfferByLevelDict().begin()->first - 1;
  u.isShopTutShowed = true;
  ASSERT_EQ(DataManager::storyToOfferByLevelDict().begin()->second, 0);
  ASSERT_FALSE(u.isStoryUnlocked[0]);
  ASSERT_TRUE(g.Tap(GameLaunch::kMainPlay));
  ASSERT_TRUE(g.StepUntilState(GameState::Play, 30));
  WinLevel();

  ASSERT_TRUE(test::WaitForWorker([] { return AdsManager::RewardIsReady(); }, [&] { g.Step(); },
                                  "the test network to fill a rewarded video"));
  ASSERT_TRUE(g.Tap("GameCanvas/GameOver/Offer/Card/BtnPlayStory", 20));
  ASSERT_TRUE(g.StepUntil([] { return sdk::AdSdk::Current().overlay() != nullptr; }, 10, "the video"));
  EXPECT_FALSE(u.isStoryUnlocked[0]) << "not before the video is watched";
  ASSERT_TRUE(g.StepUntil([&] {
    const sdk::TestAdOverlay* ad = sdk::AdSdk::Current().overlay();
    return ad && ad->rewardEarned() && g.driver->IsTappable(GameLaunch::kAdClose);
  }, 30, "the video's reward and its close button"));
  g.driver->TapAndStep(GameLaunch::kAdClose);
  ASSERT_TRUE(g.StepUntilState(GameState::Play, 30));
  EXPECT_TRUE(u.isStoryUnlocked[0]);
  EXPECT_TRUE(u.isInPremiumProgress);
  EXPECT_EQ(u.selectedStory, 0);
  const int mainLevel = u.level;

  for (int i = 0; i < storyLevels; ++i) {
    SCOPED_TRACE("story level " + std::to_string(i));
    EXPECT_EQ(u.selectedPremiumLevel, i);
    WinLevel();
    EXPECT_EQ(u.premiumLevels[0], i + 1);
    Continue();
    if (i + 1 < storyLevels)
      ASSERT_TRUE(g.StepUntil([&] { return GameStateManager::CurrentState() == GameState::Next && DataManager::flags().isLevelLoaded; },
                              30, "the story's next level"));
  }
  EXPECT_GE(interstitials, 1) << "the story's even levels ask for an interstitial on the way on";
  // The story told, the way leads home with the main levels where they were.
  ASSERT_TRUE(g.StepUntilState(GameState::Idle, 30));
  ASSERT_TRUE(g.StepUntilTappable(GameLaunch::kMainPlay));
  EXPECT_FALSE(u.isInPremiumProgress);
  EXPECT_EQ(u.selectedStory, -1);
  EXPECT_EQ(u.level, mainLevel);
  // The story list shows it open and told to its end.
  ASSERT_TRUE(g.Tap("GameCanvas/MainScreen/Modes/BtnPremium"));
  ASSERT_TRUE(g.StepUntilTappable("GameCanvas/PremiumStories/Card/Stories/Story_0"));
  EXPECT_EQ(g.driver->Find("GameCanvas/PremiumStories/Card/Stories/Story_0/AdsIcon"), nullptr) << "open: no video badge";
  EXPECT_EQ(g.driver->GetText("GameCanvas/PremiumStories/Card/Stories/Story_0/Progress/Text"), "100 %");
  game.reset();
  EXPECT_EQ(ReadSave()->user->premiumLevels[0], storyLevels);
}

// The drag-mode offer: after the win that reaches its level, a real video opens the drag mode and
// its first level plays; the pause leads home, where the main levels are where they were.
TEST_F(ModesRoadTest, TheResultsDragOfferOpensTheDragModeByAVideo) {
  GameLaunch& g = Home();
  sdk::AdSdk::Current().testConfig().fillRate = 1;
  sdk::AdSdk::Current().testConfig().latencySeconds = 0.1;
  UserData& u = *DataManager::UserData();
  int offerLevel = -1;
  for (const auto& [level, mode] : DataManager::levelAndModeToOfferDict())
    if (mode == PlayMode::DOP) offerLevel = level;
  ASSERT_GT(offerLevel, 0);
  u.level = offerLevel - 1;
  u.isShopTutShowed = true;
  ASSERT_FALSE(u.isDOPOfferShowed);
  ASSERT_TRUE(g.Tap(GameLaunch::kMainPlay));
  ASSERT_TRUE(g.StepUntilState(GameState::Play, 30));
  WinLevel();
  ASSERT_TRUE(test::WaitForWorker([] { return AdsManager::RewardIsReady(); }, [&] { g.Step(); },
                                  "the test network to fill a rewarded video"));
  ASSERT_TRUE(g.Tap("GameCanvas/GameOver/DOPOffer/Card/BtnPlayDOP", 20));
  EXPECT_TRUE(u.isDOPOfferShowed);
  ASSERT_TRUE(g.StepUntil([&] {
    const sdk::TestAdOverlay* ad = sdk::AdSdk::Current().overlay();
    return ad && ad->rewardEarned() && g.driver->IsTappable(GameLaunch::kAdClose);
  }, 30, "the video's reward and its close button"));
  g.driver->TapAndStep(GameLaunch::kAdClose);
  ASSERT_TRUE(g.StepUntil([] { return DataManager::flags().isLevelLoaded && LevelManager::instance() &&
                                      LevelManager::instance()->currentLevelObject &&
                                      LevelManager::instance()->currentLevelObject->GetComponent<DOPDragLevel>(); },
                          30, "the first drag level"));
  EXPECT_EQ(DataManager::flags().playMode, PlayMode::DOP);
  ASSERT_TRUE(g.Tap("GameCanvas/InGame/TopBar/BtnPause"));
  ASSERT_TRUE(g.Tap("GameCanvas/Pause/Card/BtnHome"));
  ASSERT_TRUE(g.StepUntilState(GameState::Idle));
  ASSERT_TRUE(g.StepUntilTappable(GameLaunch::kMainPlay));
  EXPECT_EQ(u.level, offerLevel);
  EXPECT_EQ(u.dopLevel, 0);
}

}  // namespace
}  // namespace tt
