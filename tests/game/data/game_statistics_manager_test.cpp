/*
 * Plays levels through GameStateManager's static transitions and checks how the saved user record,
 * the gold on offer and the score events respond. The fixture puts the state, data and statistics
 * components on one object, starts the load and runs a frame. Test bodies then work through
 * statics and hooks and read the counters back from the loaded record.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>

#include "engine/core/game_object.h"
#include "game/data/data_hooks.h"
#include "game/data/data_manager.h"
#include "game/data/game_statistics_manager.h"
#include "game/bus/game_state_manager.h"
#include "game/util/date_time_converter.h"
#include "game/util/saturating.h"
#include "tests/game/data/data_test_app.h"

namespace tt {
namespace {

using test::DataTest;

class StatisticsTest : public DataTest {
 protected:
  // The load is a sequence, so a frame has to run before the record can be used.
  StatisticsTest() {
    GameObject* boot = GameObject::Create("Boot");
    boot->AddComponent<GameStateManager>();
    auto* dm = boot->AddComponent<DataManager>();
    dm->ConfigureFromContent();
    boot->AddComponent<GameStatisticsManager>();
    dm->StartSequence(DataManager::DoLoad());
    app.RunFrames(1);
  }
  // Dereferenced without a check, so it relies on the load in the constructor. What a test writes
  // here is the starting point for the next Win or Lose.
  UserData& user() { return *DataManager::UserData(); }
  void Win() {
    GameStateManager::Play();
    GameStateManager::WaitComplete();
    GameStateManager::Complete();
  }
  void Lose() {
    GameStateManager::Play();
    GameStateManager::WaitGameOver();
    GameStateManager::GameOver();
  }
};

TEST_F(StatisticsTest, StreaksFollowWinsAndLosses) {
  EXPECT_EQ(GameStatisticsManager::goldEarn(), 50);
  int streakLines = 0;
  DataHooks::Current().refreshStreakLine = [&] { ++streakLines; };
  for (int i = 0; i < 3; ++i) Lose();
  EXPECT_EQ(user().LoseStreak(), 3);
  EXPECT_EQ(GameStatisticsManager::goldEarn(), 0);
  Win();
  EXPECT_EQ(user().LoseStreak(), 0);
  EXPECT_EQ(user().WinStreak(), 2);
  EXPECT_EQ(GameStatisticsManager::goldEarn(), 1000);
  Win();
  Lose();
  EXPECT_EQ(user().WinStreak(), 0);
  EXPECT_EQ(user().LoseStreak(), 1);
  // Six levels were started: three losses, two wins and a last loss. The wins bring the level to
  // 2, and the streak line is refreshed once per finished level.
  EXPECT_EQ(user().level, 2);
  EXPECT_EQ(user().TotalWin(), 2);
  EXPECT_EQ(user().TotalPlay(), 6);
  EXPECT_EQ(LogCount("INCREASE LEVEL"), 2);
  EXPECT_EQ(streakLines, 6);
}

TEST_F(StatisticsTest, SavedCountersAtTheirLimitStayThereInsteadOfWrapping) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  user().level = kMax;
  user().SetWinStreak(kMax);
  user().SetTotalWin(kMax);
  user().SetTotalPlay(std::numeric_limits<int64_t>::max());
  Win();
  EXPECT_EQ(user().level, kMax);
  EXPECT_EQ(user().WinStreak(), kMax);
  EXPECT_EQ(user().TotalWin(), kMax);
  EXPECT_EQ(user().TotalPlay(), std::numeric_limits<int64_t>::max());
  // Win and Lose each clear the other's streak, so the losing side needs its own start at the
  // limit.
  user().SetLoseStreak(kMax);
  user().SetWinStreak(0);
  Lose();
  EXPECT_EQ(user().LoseStreak(), kMax);
  EXPECT_EQ(SaturatingAdd<int32_t>(std::numeric_limits<int32_t>::min(), -1), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(SaturatingAdd<int32_t>(kMax - 1, 1), kMax);
}

TEST_F(StatisticsTest, PlayTimeIsAddedAtTheEndOfALevel) {
  int screenshots = 0;
  DataHooks::Current().deleteScreenshot = [&] { ++screenshots; };
  const int64_t before = user().TotalTimePlay();
  GameStateManager::Init();
  EXPECT_EQ(screenshots, 1);
  // Ending a level that never started adds nothing.
  GameStateManager::GameOver();
  EXPECT_EQ(user().TotalTimePlay(), before);
  // The calendar is stepped by hand: a loaded machine must not turn one second into two.
  // Shared, not a local: the game still reads the clock when it saves on quit, after this body.
  auto nowMicros = std::make_shared<int64_t>(1'700'000'000'000'000);
  DateTime::SetWallClock([nowMicros] { return *nowMicros; });
  GameStateManager::Play();
  *nowMicros += 1'500'000;
  // 1.5 seconds have passed and 1 is booked: the fraction is dropped, not rounded up.
  GameStateManager::Complete();
  EXPECT_EQ(user().TotalTimePlay(), before + 1);
  // Pausing and resuming counts another start.
  GameStateManager::Play();
  GameStateManager::Pause();
  GameStateManager::Play();
  // Two plain starts and the resume make 3; the Init and GameOver at the top added none.
  EXPECT_EQ(user().TotalPlay(), 3);
}

TEST_F(StatisticsTest, ScoreAndPerfectRaiseOnlyOnChange) {
  std::vector<int> scores;
  GameStatisticsManager::OnScoreChanged().Subscribe([&](int v) { scores.push_back(v); });
  EXPECT_EQ(GameStatisticsManager::Score(), -1);
  GameStatisticsManager::SetScore(10);
  GameStatisticsManager::SetScore(10);
  EXPECT_EQ(scores, std::vector<int>{10});
  int perfects = 0;
  GameStatisticsManager::OnPerfectChanged().Subscribe([&](int) { ++perfects; });
  // -1 is already the held value, so of these two sets just the 1 raises the event.
  GameStatisticsManager::SetPerfect(-1);
  GameStatisticsManager::SetPerfect(1);
  EXPECT_EQ(perfects, 1);
}

}  // namespace
}  // namespace tt
