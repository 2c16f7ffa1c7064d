/*
 * Lists the game's states and gives each its text through an EnumNames specialisation.
 * GameManagerBase switches on the new state to pick the handler for a change.
 */
#pragma once
// The one global state the whole game moves through.
#include <array>
#include <cstdint>
#include <string_view>

#include "game/util/enum_names.h"

namespace tt {

enum class GameState : int32_t {
  None = 0,
  LoadMain = 1,
  Login = 2,
  Idle = 3,
  LoadGame = 4,
  Init = 5,
  Ready = 6,
  // Entered from Pause, GameManagerBase calls ResumeGame; entered from another state, PlayGame.
  Play = 7,
  Pause = 8,
  RebornContinue = 9,
  RebornCheckPoint = 10,
  WaitGameOver = 11,
  GameOver = 12,
  WaitComplete = 13,
  Complete = 14,
  Restart = 15,
  Next = 16,
  InShop = 17,
  LuckySpin = 18,
  // Like None, it reaches no handler in GameManagerBase.
  DailyReward = 19,
};

template <>
struct EnumNames<GameState> {
  static constexpr std::string_view typeName = "GameState";
  // States run from 0 to 19 without a gap, so there are 20 rows and a row's index equals its
  // state's value: Pause is 8 in both. A new state needs a row and a larger count.
  static constexpr std::array<EnumEntry<GameState>, 20> entries{{
      {GameState::None, "None"},
      {GameState::LoadMain, "LoadMain"},
      {GameState::Login, "Login"},
      {GameState::Idle, "Idle"},
      {GameState::LoadGame, "LoadGame"},
      {GameState::Init, "Init"},
      {GameState::Ready, "Ready"},
      {GameState::Play, "Play"},
      {GameState::Pause, "Pause"},
      {GameState::RebornContinue, "RebornContinue"},
      {GameState::RebornCheckPoint, "RebornCheckPoint"},
      {GameState::WaitGameOver, "WaitGameOver"},
      {GameState::GameOver, "GameOver"},
      {GameState::WaitComplete, "WaitComplete"},
      {GameState::Complete, "Complete"},
      {GameState::Restart, "Restart"},
      {GameState::Next, "Next"},
      {GameState::InShop, "InShop"},
      {GameState::LuckySpin, "LuckySpin"},
      {GameState::DailyReward, "DailyReward"},
  }};
};

}  // namespace tt
