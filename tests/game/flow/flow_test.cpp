// One road through the game as a player takes it, headless: the first launch answers the consent
// question, the main screen, a level won with the right answer, the free claim, the next level
// lost with a wrong one, a retry, and home again. States, coins and the save file read back.
#include <gtest/gtest.h>

#include "flow_fixture.h"

namespace tt {
namespace {

using GSM = GameStateManager;
using test::GameLaunch;

constexpr const char* kClaim = "GameCanvas/GameOver/Win/Card/BtnClaim";
constexpr const char* kRestart = "GameCanvas/GameOver/Lose/Card/BtnRestart";
constexpr const char* kPause = "GameCanvas/InGame/TopBar/BtnPause";
constexpr const char* kPauseHome = "GameCanvas/Pause/Card/BtnHome";

class FlowRoadTest : public test::FlowTest {
 protected:
  // The path of the shown answer that is right (or wrong), once the step offers it; empty when
  // the level ends first.
  std::string Answer(bool right) {
    std::string path;
    game->StepUntil([&] {
      const GameState s = GSM::CurrentState();
      if (s == GameState::Complete || s == GameState::GameOver) return true;
      path = game->ShownAnswer(right);
      return !path.empty();
    }, 30, right ? "a right answer to show" : "a wrong answer to show");
    return path;
  }
};

TEST_F(FlowRoadTest, FirstLaunchToAWinALossARetryAndHome) {
  GameLaunch& g = Launch();
  ASSERT_TRUE(g.Tap(GameLaunch::kConsentAllow));
  ASSERT_TRUE(g.StepUntilState(GameState::Idle));
  ASSERT_TRUE(g.StepUntilTappable(GameLaunch::kMainPlay));
  const int coinsAtStart = DataManager::UserData()->coin;
  EXPECT_EQ(DataManager::UserData()->level, 0);

  // Level 1: the right answer wins it (every step of it).
  g.driver->TapAndStep(GameLaunch::kMainPlay);
  ASSERT_TRUE(g.StepUntilState(GameState::Play));
  int answers = 0;
  for (std::string right = Answer(true); !right.empty(); right = Answer(true)) {
    g.driver->TapAndStep(right);
    ++answers;
  }
  EXPECT_GE(answers, 1);
  ASSERT_TRUE(g.StepUntilState(GameState::Complete, 30));
  EXPECT_EQ(DataManager::UserData()->level, 1);

  // The result screen saved as its buttons showed: the level is kept before anything is claimed.
  ASSERT_TRUE(g.StepUntilTappable(kClaim));
  {
    auto save = ReadSave();
    ASSERT_TRUE(save);
    EXPECT_EQ(save->user->level, 1);
    EXPECT_EQ(save->user->coin, coinsAtStart);
    EXPECT_TRUE(save->user->didShownGDPRConsent);
  }
  // The claim is free on the first levels: coins go up and the next level loads.
  g.driver->TapAndStep(kClaim);
  ASSERT_TRUE(g.StepUntilState(GameState::Next, 15));
  const int coinsAfterWin = DataManager::UserData()->coin;
  EXPECT_GT(coinsAfterWin, coinsAtStart);

  // Level 2: a wrong answer loses it; the retry plays it again.
  const std::string wrong = Answer(false);
  ASSERT_FALSE(wrong.empty());
  g.driver->TapAndStep(wrong);
  ASSERT_TRUE(g.StepUntilState(GameState::GameOver, 30));
  EXPECT_EQ(DataManager::UserData()->level, 1);
  EXPECT_EQ(DataManager::UserData()->coin, coinsAfterWin) << "a loss pays nothing";
  ASSERT_TRUE(g.Tap(kRestart));
  ASSERT_TRUE(g.StepUntilState(GameState::Restart, 10));
  ASSERT_FALSE(Answer(true).empty()) << "the retried level offers its answers again";

  // Home by the pause screen: the room comes back behind the loading screen, the main screen shows.
  ASSERT_TRUE(g.Tap(kPause));
  ASSERT_TRUE(g.StepUntilState(GameState::Pause));
  ASSERT_TRUE(g.Tap(kPauseHome));
  ASSERT_TRUE(g.StepUntilState(GameState::Idle));
  ASSERT_TRUE(g.StepUntilTappable(GameLaunch::kMainPlay));
  EXPECT_EQ(g.app.scenes().GetSceneAt(1)->name(), "2_Idle");
  EXPECT_EQ(Time::timeScale(), 1.f);

  // Quitting writes the save; the next launch goes straight to the main screen with it.
  GameLaunch& again = Launch();
  {
    auto save = ReadSave();
    ASSERT_TRUE(save);
    EXPECT_EQ(save->user->level, 1);
    EXPECT_EQ(save->user->coin, coinsAfterWin);
  }
  ASSERT_TRUE(again.StepUntilState(GameState::Idle));
  EXPECT_FALSE(again.driver->Find(GameLaunch::kConsentAllow));
  EXPECT_EQ(DataManager::UserData()->level, 1);
  EXPECT_EQ(DataManager::UserData()->coin, coinsAfterWin);
}

}  // namespace
}  // namespace tt
