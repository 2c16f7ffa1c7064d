/*
 * Responds to game state changes by updating the player's counters and the per-app statics behind
 * S(). Awake subscribes and OnDestroy unsubscribes with the same key, this, while the work is done
 * in static functions that need no instance. Play stamps the start time that AddPlayTime measures
 * from on Complete or GameOver. With no user record the counters are skipped, but the statics
 * still change.
 */
#include "game/data/game_statistics_manager.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "game/data/data_hooks.h"
#include "game/data/data_manager.h"
#include "game/bus/game_state_manager.h"
#include "game/util/saturating.h"

namespace tt {

namespace {

// score and perfect start at -1, so a first SetScore(0) counts as a change and raises the event.
struct StatisticsStatics {
  int32_t goldEarn = 50;
  int32_t gemEarn = 0;
  int32_t score = -1;
  Event<int32_t> onScoreChanged;
  DateTime timePlayInGameStart;
  int32_t perfect = -1;
  Event<int32_t> onPerfectChanged;
};

StatisticsStatics& S() { return App::Current().Statics<StatisticsStatics>(); }

}  // namespace

int32_t GameStatisticsManager::goldEarn() { return S().goldEarn; }
void GameStatisticsManager::SetGoldEarn(int32_t v) { S().goldEarn = v; }
int32_t GameStatisticsManager::gemEarn() { return S().gemEarn; }
int32_t GameStatisticsManager::Score() { return S().score; }
// Setting the same value raises nothing. The value is stored before Raise, so a handler calling
// Score() gets the new one.
void GameStatisticsManager::SetScore(int32_t v) {
  if (v == S().score) return;
  S().score = v;
  S().onScoreChanged.Raise(v);
}
Event<int32_t>& GameStatisticsManager::OnScoreChanged() { return S().onScoreChanged; }
int32_t GameStatisticsManager::Perfect() { return S().perfect; }
void GameStatisticsManager::SetPerfect(int32_t v) {
  if (v == S().perfect) return;
  S().perfect = v;
  S().onPerfectChanged.Raise(v);
}
Event<int32_t>& GameStatisticsManager::OnPerfectChanged() { return S().onPerfectChanged; }
DateTime GameStatisticsManager::TimePlayInGameStart() { return S().timePlayInGameStart; }
// The cast drops the fraction, so 59.9 seconds gives 59. The result is meaningful only after Play
// has set the start, which AddPlayTime checks first.
int64_t GameStatisticsManager::TimePlayInGameEnd() {
  return int64_t(DateTime::Now().SecondsSince(S().timePlayInGameStart));
}

void GameStatisticsManager::Awake() {
  GameStateManager::OnStateChanged().Subscribe(this, [](GameState current, GameState, const EventParam&) {
    OnGameStateChanged(current);
  });
}

void GameStatisticsManager::OnDestroy() { GameStateManager::OnStateChanged().Unsubscribe(this); }

void GameStatisticsManager::AddPlayTime() {
  auto* u = DataManager::UserData();
  // No play has begun in this process: there is no time to add.
  if (!u || S().timePlayInGameStart == DateTime::MinValue()) return;
  const int64_t total = SaturatingAdd<int64_t>(u->TotalTimePlay(), TimePlayInGameEnd());
  if (total > 0) u->SetTotalTimePlay(total);
}

void GameStatisticsManager::OnGameStateChanged(GameState current) {
  auto* u = DataManager::UserData();
  switch (current) {
    case GameState::Init:
      DataHooks::Current().DeleteScreenshot();
      break;
    case GameState::Play:
      if (u) u->SetTotalPlay(SaturatingAdd<int64_t>(u->TotalPlay(), 1));
      S().timePlayInGameStart = DateTime::Now();
      break;
    case GameState::WaitGameOver:
      if (u) {
        // A loss ends a running win streak: 3 wins and 0 losses both go to 0, then losses become
        // 1. With no wins, 2 losses become 3.
        if (u->WinStreak() > 0) {
          u->SetLoseStreak(0);
          u->SetWinStreak(0);
        }
        u->SetLoseStreak(SaturatingAdd(u->LoseStreak(), 1));
      }
      S().goldEarn = 0;
      // Runs after the streaks are stored, so the hook can find the new values.
      DataHooks::Current().RefreshStreakLine();
      break;
    case GameState::Idle:
      DataHooks::Current().RefreshStreakLine();
      break;
    case GameState::WaitComplete: {
      if (u) {
        if (u->LoseStreak() > 0) {
          u->SetLoseStreak(0);
          u->SetWinStreak(1);
        }
        u->SetWinStreak(SaturatingAdd(u->WinStreak(), 1));
      }
      S().goldEarn = kWinPayout;
      // The level goes up in this state, the win total in Complete.
      if (u) u->level = SaturatingAdd(u->level, 1);
      std::string line = "Increase Level";
      // toupper needs a value in the unsigned char range, hence the parameter type.
      std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return char(std::toupper(c)); });
      Log::Info(line);
      DataHooks::Current().RefreshStreakLine();
      break;
    }
    case GameState::Complete:
      if (u) u->SetTotalWin(SaturatingAdd(u->TotalWin(), 1));
      AddPlayTime();
      break;
    case GameState::GameOver:
      AddPlayTime();
      break;
    default:
      break;
  }
}

}  // namespace tt
