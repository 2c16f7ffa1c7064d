/*
 * Funnels each named transition through one path: a wrapper calls Request, which stores the
 * payload, and then SetState, which records the previous state, drops a change to the state
 * already held and raises the event. The payload, the busy flag and the event belong to the
 * current App's statics, so they can be used with no manager alive, while the current and last
 * states live in the component. Awake has to run before a request can change the state.
 */
#include "game/bus/game_state_manager.h"

#include "engine/core/app.h"
#include "engine/core/log.h"

namespace tt {

namespace {
struct StateStatics {
  WeakRef<GameStateManager> instance;
  StateChangedEvent onStateChanged;
  EventParam stateChangedData;
  bool isBusy = false;
};
StateStatics& Statics() { return App::Current().Statics<StateStatics>(); }
}  // namespace

GameStateManager* GameStateManager::instance() { return Statics().instance.get(); }

GameState GameStateManager::CurrentState() {
  GameStateManager* m = instance();
  return m ? m->_current : GameState::None;
}

GameState GameStateManager::LastState() {
  GameStateManager* m = instance();
  if (!m) {
    Log::Warning("[GameStateManager] LastState read without a GameStateManager");
    return GameState::None;
  }
  return m->_lastState;
}

bool GameStateManager::isBusy() { return Statics().isBusy; }
void GameStateManager::SetBusy(bool busy) { Statics().isBusy = busy; }
const EventParam& GameStateManager::stateChangedData() { return Statics().stateChangedData; }
StateChangedEvent& GameStateManager::OnStateChanged() { return Statics().onStateChanged; }

void GameStateManager::Awake() { Statics().instance = this; }

// Shares its flag with SetBusy, so a pause or a resume overwrites whatever SetBusy stored before.
void GameStateManager::OnApplicationPause(bool paused) { Statics().isBusy = paused; }

void GameStateManager::Request(GameState value, EventParam data) {
  // Stored before SetState because SetState copies the payload from here for the subscribers. It
  // is replaced even when the request then changes nothing.
  Statics().stateChangedData = std::move(data);
  SetState(value);
}

void GameStateManager::SetState(GameState value) {
  GameStateManager* m = instance();
  if (!m) return;
  // Assigned ahead of the equality test, so a repeated request also moves it. Going from Idle to
  // Play leaves Idle here; a second Play leaves Play here and raises nothing.
  m->_lastState = m->_current;
  if (m->_current == value) return;
  m->_current = value;
  // Copies: a nested request inside a subscriber must not change what later subscribers are told.
  EventParam data = Statics().stateChangedData;
  // Both states are already updated when the handlers run, so a request made inside a handler
  // starts from the new state.
  Statics().onStateChanged.Raise(value, m->_lastState, data);
}

void GameStateManager::None(EventParam data) { Request(GameState::None, std::move(data)); }
void GameStateManager::LoadMain(EventParam data) { Request(GameState::LoadMain, std::move(data)); }
void GameStateManager::Login(EventParam data) { Request(GameState::Login, std::move(data)); }

void GameStateManager::Idle(EventParam data, bool force) {
  // While Idle is held, a plain request for Idle would be dropped as no change. The detour gives
  // subscribers Idle to None and then None to Idle; if None is already held, only the second is
  // raised.
  if (force) SetState(GameState::None);
  Request(GameState::Idle, std::move(data));
}

void GameStateManager::LoadGame(EventParam data) { Request(GameState::LoadGame, std::move(data)); }
void GameStateManager::Init(EventParam data) { Request(GameState::Init, std::move(data)); }
void GameStateManager::Ready(EventParam data) { Request(GameState::Ready, std::move(data)); }
void GameStateManager::Play(EventParam data) { Request(GameState::Play, std::move(data)); }
void GameStateManager::Pause(EventParam data) { Request(GameState::Pause, std::move(data)); }
void GameStateManager::RebornContinue(EventParam data) { Request(GameState::RebornContinue, std::move(data)); }
void GameStateManager::RebornCheckPoint(EventParam data) { Request(GameState::RebornCheckPoint, std::move(data)); }
void GameStateManager::WaitGameOver(EventParam data) { Request(GameState::WaitGameOver, std::move(data)); }
void GameStateManager::GameOver(EventParam data) { Request(GameState::GameOver, std::move(data)); }
void GameStateManager::WaitComplete(EventParam data) { Request(GameState::WaitComplete, std::move(data)); }
void GameStateManager::Complete(EventParam data) { Request(GameState::Complete, std::move(data)); }
void GameStateManager::Restart(EventParam data) { Request(GameState::Restart, std::move(data)); }
void GameStateManager::Next(EventParam data) { Request(GameState::Next, std::move(data)); }
void GameStateManager::InShop(EventParam data) { Request(GameState::InShop, std::move(data)); }
// The state is called LuckySpin, unlike the method, so subscribers have to test for that name.
void GameStateManager::LuckyWheel(EventParam data) { Request(GameState::LuckySpin, std::move(data)); }

}  // namespace tt
