#pragma once
// Base of the state-driven managers: each change of the game state is turned into one handler call.
// Generic over the concrete manager so each one has its own instance:
//
//   class GameCoreManager : public GameManagerBase<GameCoreManager> {
//    protected:
//     void IdleGame(const EventParam& data) override { Time::SetTimeScale(1); }
//     ...  // every required handler; the optional ones do nothing unless overridden
//   };
//   GameCoreManager::instance()->...
//
// Overrides of Awake (the creation step) and Start (the start step) call the base's.
#include "engine/core/app.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/bus/event_param.h"
#include "game/bus/game_state.h"
#include "game/bus/game_state_manager.h"

namespace tt {

template <class T>
class GameManagerBase : public Component {
 public:
  // Game-wide tweens are grouped under this identifier so they can be killed together.
  static constexpr const char* GameTweenId = "GAME_TWEEN_ID";

  static T* instance() { return App::Current().template Statics<ManagerStatics>().instance.get(); }

 protected:
  // Creation step: records the instance; the game paces itself at 60 frames a second, no vsync.
  void Awake() override {
    App::Current().template Statics<ManagerStatics>().instance = static_cast<T*>(this);
    App::Current().time().vSyncCount = 0;
    App::Current().time().targetFrameRate = 60;
  }
  // Start step: subscribes for the manager's whole life.
  void Start() override {
    GameStateManager::OnStateChanged().Subscribe(
        this, [this](GameState current, GameState last, const EventParam& data) { Dispatch(current, last, data); });
  }

  virtual void IdleGame(const EventParam& data) = 0;
  virtual void LoadGame(const EventParam& data) = 0;
  virtual void InitGame(const EventParam& data) = 0;
  virtual void PlayGame(const EventParam& data) = 0;
  virtual void PauseGame(const EventParam& data) = 0;
  virtual void ResumeGame(const EventParam& data) = 0;
  virtual void RestartGame(const EventParam& data) = 0;
  virtual void NextGame(const EventParam& data) = 0;
  virtual void WaitingGameOver(const EventParam& data) = 0;
  virtual void WaitingGameComplete(const EventParam& data) = 0;
  virtual void GameOver(const EventParam& data) = 0;
  virtual void CompleteGame(const EventParam& data) = 0;
  virtual void ReadyGame(const EventParam& data) = 0;
  virtual void RebornContinueGame(const EventParam& /*data*/) {}
  virtual void RebornCheckPointGame(const EventParam& /*data*/) {}
  virtual void LoadMain(const EventParam& /*data*/) {}
  virtual void GoToShop(const EventParam& /*data*/) {}
  virtual void LuckyWheel(const EventParam& /*data*/) {}
  virtual void Login(const EventParam& /*data*/) {}

 private:
  struct ManagerStatics {
    WeakRef<T> instance;
  };

  void Dispatch(GameState current, GameState last, const EventParam& data) {
    switch (current) {
      case GameState::LoadMain: LoadMain(data); break;
      case GameState::Login: Login(data); break;
      case GameState::Idle: IdleGame(data); break;
      case GameState::LoadGame: LoadGame(data); break;
      case GameState::Init: InitGame(data); break;
      case GameState::Ready: ReadyGame(data); break;
      case GameState::Play:
        if (last == GameState::Pause) ResumeGame(data);
        else PlayGame(data);
        break;
      case GameState::Pause: PauseGame(data); break;
      case GameState::RebornContinue: RebornContinueGame(data); break;
      case GameState::RebornCheckPoint: RebornCheckPointGame(data); break;
      case GameState::WaitGameOver: WaitingGameOver(data); break;
      case GameState::GameOver: GameOver(data); break;
      case GameState::WaitComplete: WaitingGameComplete(data); break;
      case GameState::Complete: CompleteGame(data); break;
      case GameState::Restart: RestartGame(data); break;
      case GameState::Next: NextGame(data); break;
      case GameState::InShop: GoToShop(data); break;
      case GameState::LuckySpin: LuckyWheel(data); break;
      case GameState::None:
      case GameState::DailyReward: break;
    }
  }
};

}  // namespace tt
