/*
 * Answers each state change with a log line and, where the clock is concerned, a new global time
 * scale. It also moves the state machine on by itself: ready leads straight to play, and a won
 * level is completed after a short wait. Start hooks it to the touch panel's event and OnDestroy
 * unhooks it.
 */
#include "game/flow/game_core_manager.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/flow/touch_panel_event_script.h"

namespace tt {

namespace {
void Goto(const char* operation) { Log::Info(std::string("Game Core goto ") + operation); }
}  // namespace

void GameCoreManager::Start() {
  GameManagerBase::Start();
  TouchPanelEventScript::OnPointerDownEvent().Subscribe(this, [this](Vec2 p) { OnTouch(p); });
}

// The subscription made in Start captures this, so it has to go before the object does.
void GameCoreManager::OnDestroy() { TouchPanelEventScript::OnPointerDownEvent().UnsubscribeAll(this); }

// Touches in any state but Ready are ignored, so tapping during play or a pause changes nothing.
void GameCoreManager::OnTouch(Vec2) {
  if (GameStateManager::CurrentState() == GameState::Ready) GameStateManager::Play();
}

void GameCoreManager::IdleGame(const EventParam&) {
  Goto("IdleGame");
  Time::SetTimeScale(1);
}

void GameCoreManager::LoadGame(const EventParam&) {}

void GameCoreManager::InitGame(const EventParam&) { Goto("InitGame"); }

void GameCoreManager::ReadyGame(const EventParam& data) {
  Goto("ReadyGame");
  GameStateManager::Play(data);
}

void GameCoreManager::PlayGame(const EventParam&) { Goto("PlayGame"); }

void GameCoreManager::PauseGame(const EventParam&) {
  Goto("PauseGame");
  // Read before the clock is zeroed: a game paused at 0.5 resumes at 0.5, not at 1.
  timeScaleAtPause = Time::timeScale();
  Time::SetTimeScale(0);
}

void GameCoreManager::ResumeGame(const EventParam&) {
  Goto("ResumeGame");
  Time::SetTimeScale(timeScaleAtPause);
}

void GameCoreManager::RestartGame(const EventParam&) { Goto("RestartGame"); }
void GameCoreManager::NextGame(const EventParam&) { Goto("NextGame"); }
void GameCoreManager::WaitingGameOver(const EventParam&) { Goto("WaitingGameOver"); }
void GameCoreManager::GameOver(const EventParam&) { Goto("GameOver"); }
void GameCoreManager::CompleteGame(const EventParam&) { Goto("CompleteGame"); }
void GameCoreManager::RebornContinueGame(const EventParam&) { Goto("RebornContinueGame"); }
void GameCoreManager::RebornCheckPointGame(const EventParam&) { Goto("RebornCheckPointGame"); }

void GameCoreManager::WaitingGameComplete(const EventParam& data) { StartSequence(CompleteAfter(data)); }

// Takes data by value, because the caller's reference may be gone by the time the wait ends.
Sequence GameCoreManager::CompleteAfter(EventParam data) {
  co_await WaitSeconds{2};
  // The state may have moved on during the wait; then the completion is dropped.
  if (GameStateManager::CurrentState() == GameState::WaitComplete) GameStateManager::Complete(data);
}

}  // namespace tt
