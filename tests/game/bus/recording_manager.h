/*
 * Supplies manager components whose overrides pass their own name and payload to Note, which logs
 * them and then runs the optional hook. The concrete class is handed down to GameManagerBase as a
 * template argument, so the ui and core probes have separate bases and separate instances. The log
 * belongs to the test and has to outlive the handler calls.
 */
#pragma once
// State-driven managers for tests: every handler call is written to a shared log as
// "tag.Handler(payload)".
#include <functional>
#include <string>
#include <vector>

#include "game/bus/game_manager_base.h"

namespace tt::test {

using Calls = std::vector<std::string>;

// Int 5 gives "5" and a string is returned as it is, so int 5 and the string "5" look alike in the
// log. Other payload types give "?".
inline std::string Describe(const EventParam& d) {
  if (d.IsEmpty()) return "";
  if (auto* i = d.TryGet<int>()) return std::to_string(*i);
  if (auto* s = d.TryGet<std::string>()) return *s;
  return "?";
}

template <class Self>
class RecordingManager : public GameManagerBase<Self> {
 public:
  RecordingManager(Calls* calls, std::string tag) : _calls(calls), _tag(std::move(tag)) {}
  // Runs inside the handler, after it is logged (to request a nested transition, say).
  std::function<void(const std::string& handler, const EventParam& data)> onHandler;

 protected:
  void IdleGame(const EventParam& d) override { Note("IdleGame", d); }
  void LoadGame(const EventParam& d) override { Note("LoadGame", d); }
  void InitGame(const EventParam& d) override { Note("InitGame", d); }
  void PlayGame(const EventParam& d) override { Note("PlayGame", d); }
  void PauseGame(const EventParam& d) override { Note("PauseGame", d); }
  void ResumeGame(const EventParam& d) override { Note("ResumeGame", d); }
  void RestartGame(const EventParam& d) override { Note("RestartGame", d); }
  void NextGame(const EventParam& d) override { Note("NextGame", d); }
  void WaitingGameOver(const EventParam& d) override { Note("WaitingGameOver", d); }
  void WaitingGameComplete(const EventParam& d) override { Note("WaitingGameComplete", d); }
  void GameOver(const EventParam& d) override { Note("GameOver", d); }
  void CompleteGame(const EventParam& d) override { Note("CompleteGame", d); }
  void ReadyGame(const EventParam& d) override { Note("ReadyGame", d); }
  void LoadMain(const EventParam& d) override { Note("LoadMain", d); }
  void GoToShop(const EventParam& d) override { Note("GoToShop", d); }
  void LuckyWheel(const EventParam& d) override { Note("LuckyWheel", d); }

 private:
  // Logging comes before the hook so that a transition requested by the hook appears after its
  // cause: ReadyGame is written first, then the PlayGame it triggers.
  void Note(const std::string& handler, const EventParam& d) {
    _calls->push_back(_tag + "." + handler + "(" + Describe(d) + ")");
    // Calling an empty std::function throws, so a probe without a hook needs this test.
    if (onHandler) onHandler(handler, d);
  }
  Calls* _calls;
  std::string _tag;
};

// Two distinct managers, as the game has a UI one and a core one.
class UiManagerProbe : public RecordingManager<UiManagerProbe> {
 public:
  using RecordingManager::RecordingManager;
};
class CoreManagerProbe : public RecordingManager<CoreManagerProbe> {
 public:
  using RecordingManager::RecordingManager;
};

}  // namespace tt::test
