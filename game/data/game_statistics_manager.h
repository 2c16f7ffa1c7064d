#pragma once
// Keeps the play counters in step with the game state: starts, wins, streaks, play time and
// main-mode progress, and the coin payout of the level just finished.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/bus/game_state.h"
#include "game/util/date_time_converter.h"

namespace tt {

class GameStatisticsManager : public Component {
 public:
  static constexpr int32_t kWinPayout = 1000;

  // Coins for the level just finished: 1000 after a win, 0 after a loss, 50 before any.
  static int32_t goldEarn();
  static void SetGoldEarn(int32_t v);
  static int32_t gemEarn();
  static int32_t Score();
  static void SetScore(int32_t v);
  static Event<int32_t>& OnScoreChanged();
  static int32_t Perfect();
  static void SetPerfect(int32_t v);
  static Event<int32_t>& OnPerfectChanged();
  static DateTime TimePlayInGameStart();
  // Whole seconds since play began.
  static int64_t TimePlayInGameEnd();

  // What each state change does to the counters (also called by the subscription).
  static void OnGameStateChanged(GameState current);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static void AddPlayTime();
};

}  // namespace tt
