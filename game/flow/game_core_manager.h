#pragma once
// Owns the game clock: freezes it on pause and restores it on resume, resets it when idle, and
// starts play as soon as a level is ready (or on a touch while it waits).
#include "game/bus/game_manager_base.h"

namespace tt {

class GameCoreManager : public GameManagerBase<GameCoreManager> {
 public:
  // The time scale when the game paused; resume brings it back.
  float timeScaleAtPause = 1;

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Start() override;
  void OnDestroy() override;

  void IdleGame(const EventParam& data) override;
  void LoadGame(const EventParam& data) override;
  void InitGame(const EventParam& data) override;
  void ReadyGame(const EventParam& data) override;
  void PlayGame(const EventParam& data) override;
  void PauseGame(const EventParam& data) override;
  void ResumeGame(const EventParam& data) override;
  void RestartGame(const EventParam& data) override;
  void NextGame(const EventParam& data) override;
  void WaitingGameOver(const EventParam& data) override;
  void WaitingGameComplete(const EventParam& data) override;
  void GameOver(const EventParam& data) override;
  void CompleteGame(const EventParam& data) override;
  void RebornContinueGame(const EventParam& data) override;
  void RebornCheckPointGame(const EventParam& data) override;

 private:
  void OnTouch(Vec2 position);
  Sequence CompleteAfter(EventParam data);
};

}  // namespace tt
