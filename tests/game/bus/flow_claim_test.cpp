// One road through the game: start-up finishing on another thread, the main screen, a level played
// and won, the next level. Components talk over the bus, managers follow the state machine.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/game_object.h"
#include "game/bus/event_dispatcher.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/bus/game_state_manager.h"
#include "game/util/main_thread_dispatcher.h"
#include "recording_manager.h"
#include "tests/engine/core/test_app.h"

namespace tt {
namespace {

using test::Calls;
using GSM = GameStateManager;

// Stands in for a story level: announces itself, and wins when the right answer is posted.
class LevelProbe : public Component {
 public:
  explicit LevelProbe(Calls* calls) : _calls(calls) {}

 protected:
  void OnEnable() override {
    RegisterListener(this, EventID::OnSelectTrueEnding, Callback::Of(this, &LevelProbe::OnTrueEnding));
    PostEvent(this, EventID::OnLevelReady, 3);
  }
  void OnDisable() override {
    RemoveListener(this, EventID::OnSelectTrueEnding, Callback::Of(this, &LevelProbe::OnTrueEnding));
  }

 private:
  void OnTrueEnding() {
    _calls->push_back("level.OnSelectTrueEnding");
    PostEvent(this, EventID::OnPassLevel);
    GSM::Complete(std::string("won"));
  }
  Calls* _calls;
};

// Stands in for the in-game screen: lays out the steps, hears the win.
class ScreenProbe : public Component {
 public:
  explicit ScreenProbe(Calls* calls) : _calls(calls) {}

 protected:
  void OnEnable() override {
    RegisterListener(this, EventID::OnLevelReady, Callback::Of(this, &ScreenProbe::OnLevelReady));
    RegisterListener(this, EventID::OnPassLevel, Callback::Of(this, &ScreenProbe::OnPassLevel));
  }
  void OnDisable() override {
    RemoveListener(this, EventID::OnLevelReady, Callback::Of(this, &ScreenProbe::OnLevelReady));
    RemoveListener(this, EventID::OnPassLevel, Callback::Of(this, &ScreenProbe::OnPassLevel));
  }

 private:
  void OnLevelReady(const EventParam& p) { _calls->push_back("screen.OnLevelReady(" + std::to_string(p.As<int>()) + ")"); }
  void OnPassLevel(const EventParam& p) { _calls->push_back(std::string("screen.OnPassLevel") + (p.IsEmpty() ? "" : "?")); }
  Calls* _calls;
};

class FlowRoadTest : public test::AppTest {};

TEST_F(FlowRoadTest, GameRunsFromStartUpThroughALevelToTheNext) {
  Calls calls;
  GameObject* root = GameObject::Create("Managers");
  root->AddComponent<MainThreadDispatcher>();
  root->AddComponent<GameStateManager>();
  auto* ui = GameObject::Create("UI", root->transform())->AddComponent<test::UiManagerProbe>(&calls, "ui");
  auto* core = GameObject::Create("Core", root->transform())->AddComponent<test::CoreManagerProbe>(&calls, "core");
  core->onHandler = [](const std::string& handler, const EventParam& data) {
    if (handler == "ReadyGame") GSM::Play(data);  // the core manager starts play as soon as a level is ready
  };
  ui->onHandler = [&](const std::string& handler, const EventParam&) {
    if (handler == "PlayGame") GameObject::Create("Level")->AddComponent<LevelProbe>(&calls);
  };
  GameObject::Create("InGameScreen")->AddComponent<ScreenProbe>(&calls);
  app.Step();  // managers subscribe as they start

  // Start-up finishes loading on a worker thread, which hands the state changes to the main thread.
  std::thread::id mainThread = std::this_thread::get_id();
  std::vector<std::thread::id> ranOn;
  std::thread worker([&] {
    MainThreadDispatcher::Instance().Enqueue([&] {
      ranOn.push_back(std::this_thread::get_id());
      GSM::LoadMain();
    });
    MainThreadDispatcher::Instance().Enqueue([&] {
      ranOn.push_back(std::this_thread::get_id());
      GSM::Idle();
    });
  });
  worker.join();
  EXPECT_TRUE(calls.empty());
  app.Step();
  EXPECT_EQ(ranOn, (std::vector<std::thread::id>{mainThread, mainThread}));
  EXPECT_EQ(GSM::CurrentState(), GameState::Idle);

  GSM::LoadGame();
  GSM::Init();
  GSM::Ready();
  app.Step();
  EventDispatcher::Instance()->PostEvent(EventID::OnSelectTrueEnding);  // the player's right answer
  app.Step();
  GSM::Next();

  EXPECT_EQ(calls, (Calls{
                       "ui.LoadMain()", "core.LoadMain()",
                       "ui.IdleGame()", "core.IdleGame()",
                       "ui.LoadGame()", "core.LoadGame()",
                       "ui.InitGame()", "core.InitGame()",
                       "ui.ReadyGame()", "core.ReadyGame()",
                       // Play is requested inside Ready: every manager hears it before Ready goes on.
                       "ui.PlayGame()", "screen.OnLevelReady(3)", "core.PlayGame()",
                       "level.OnSelectTrueEnding", "screen.OnPassLevel",
                       "ui.CompleteGame(won)", "core.CompleteGame(won)",
                       "ui.NextGame()", "core.NextGame()",
                   }));
  EXPECT_EQ(GSM::CurrentState(), GameState::Next);
  EXPECT_EQ(GSM::LastState(), GameState::Complete);
}

}  // namespace
}  // namespace tt
