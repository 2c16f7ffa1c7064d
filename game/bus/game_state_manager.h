#pragma once
// Holds the current and the previous GameState and tells every subscriber about each change, with
// both states and the transition's payload. Any state may follow any other; only a change to the
// state already held is suppressed. Requests are static and do nothing without a live manager.
//
//   GameStateManager::LoadGame();
//   GameStateManager::Complete(levelResult);
//   GameStateManager::OnStateChanged().Subscribe(this, [this](GameState current, GameState last,
//                                                             const EventParam& data) { ... });
//
// Subscribers run inside the request; one that requests another state raises that change before
// the remaining subscribers hear of this one, so decide from the arguments, never by reading
// CurrentState() inside a notification.
#include "engine/core/component.h"
#include "game/bus/event_param.h"
#include "game/bus/game_state.h"
#include "game/bus/state_changed_event.h"

namespace tt {

class GameStateManager : public Component {
 public:
  static GameStateManager* instance();
  // None while there is no live manager.
  static GameState CurrentState();
  // The state before the latest request (also one that changed nothing). None without a manager.
  static GameState LastState();
  // True while the application is paused; saving on pause is skipped then.
  static bool isBusy();
  static void SetBusy(bool busy);
  // The payload of the latest request, kept until the next one.
  static const EventParam& stateChangedData();
  static StateChangedEvent& OnStateChanged();

  static void None(EventParam data = {});
  static void LoadMain(EventParam data = {});
  static void Login(EventParam data = {});
  // With force set, first changes to None (with the previous payload), so Idle is raised again.
  static void Idle(EventParam data = {}, bool force = false);
  static void LoadGame(EventParam data = {});
  static void Init(EventParam data = {});
  static void Ready(EventParam data = {});
  static void Play(EventParam data = {});
  static void Pause(EventParam data = {});
  static void RebornContinue(EventParam data = {});
  static void RebornCheckPoint(EventParam data = {});
  static void WaitGameOver(EventParam data = {});
  static void GameOver(EventParam data = {});
  static void WaitComplete(EventParam data = {});
  static void Complete(EventParam data = {});
  static void Restart(EventParam data = {});
  static void Next(EventParam data = {});
  static void InShop(EventParam data = {});
  static void LuckyWheel(EventParam data = {});

  GameState current() const { return _current; }
  GameState lastState() const { return _lastState; }

 protected:
  void Awake() override;
  void OnApplicationPause(bool paused) override;

 private:
  static void Request(GameState value, EventParam data);
  static void SetState(GameState value);

  GameState _current = GameState::None;
  GameState _lastState = GameState::None;
};

}  // namespace tt
