/*
 * Drives the state machine through its static requests and checks the states, previous states and
 * payloads its subscribers receive. The fixture creates one manager and records each raised
 * change, so a test can compare whole transitions. Requests are raised synchronously, which lets a
 * subscriber start a second transition while the first is still being delivered. The last test
 * adds a ui and a core manager and checks which handler a request ends up in.
 */
#include "game/bus/game_state_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "recording_manager.h"
#include "tests/engine/core/test_app.h"

namespace tt {
namespace {

using test::Calls;
using test::CoreManagerProbe;
using test::UiManagerProbe;
using GSM = GameStateManager;

// One raised change, with the payload flattened to text by Describe so that vectors of changes can
// be compared directly. An empty payload gives empty text.
struct Change {
  GameState current, last;
  std::string data;
  bool operator==(const Change&) const = default;
};

class GameStateManagerTest : public test::AppTest {
 protected:
  // The recording subscriber is added before those of the tests, so it hears a change ahead of
  // them.
  void SetUp() override {
    GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
    GSM::OnStateChanged().Subscribe([this](GameState c, GameState l, const EventParam& d) {
      changes.push_back({c, l, test::Describe(d)});
    });
  }
  std::vector<Change> changes;
};

// Uses a plain TEST with its own App because the fixture would already have created a manager.
TEST(GameStateManagerAlone, WithoutAManagerTheStateIsNoneAndRequestsAreDropped) {
  App app(test::TestConfig("GameStateManagerAlone"));
  int raised = 0;
  GSM::OnStateChanged().Subscribe([&](GameState, GameState, const EventParam&) { ++raised; });
  GSM::LoadGame(std::string("kept"));
  EXPECT_EQ(GSM::CurrentState(), GameState::None);
  EXPECT_EQ(raised, 0);
  // The payload is stored even though the request itself was dropped, so a stored payload is no
  // proof that a change took place.
  EXPECT_EQ(GSM::stateChangedData().As<std::string>(), "kept");

  GameObject* obj = GameObject::Create("GameStateManager");
  obj->AddComponent<GameStateManager>();
  GSM::LoadGame();
  EXPECT_EQ(GSM::CurrentState(), GameState::LoadGame);
  GameObject::Destroy(obj);
  EXPECT_EQ(GSM::CurrentState(), GameState::None);  // gone at once, not at the end of the frame
}

TEST_F(GameStateManagerTest, SameStateRaisesNothingButSetsLastStateAndKeepsThePayload) {
  GSM::LoadMain();
  GSM::Idle(1);
  // A repeated state is not a pure no-op: nothing is raised, but the last state becomes Idle and
  // payload 2 replaces 1.
  GSM::Idle(2);
  EXPECT_EQ(changes.size(), 2u);
  EXPECT_EQ(GSM::LastState(), GameState::Idle);
  EXPECT_EQ(GSM::stateChangedData().As<int>(), 2);
  GSM::LoadGame();
  EXPECT_EQ(changes.back(), (Change{GameState::LoadGame, GameState::Idle, ""}));
  // A request without an argument clears the stored payload instead of keeping the earlier 2.
  EXPECT_TRUE(GSM::stateChangedData().IsEmpty());
}

TEST_F(GameStateManagerTest, ForcedIdleWhileIdleChangesToNoneThenIdle) {
  GSM::Idle(1);
  changes.clear();
  GSM::Idle(2, true);
  // Forcing makes two changes out of one request. The step to None still carries the old payload
  // 1; the new payload 2 arrives with the step back to Idle, whose last state is therefore None.
  EXPECT_EQ(changes, (std::vector<Change>{{GameState::None, GameState::Idle, "1"}, {GameState::Idle, GameState::None, "2"}}));
  EXPECT_EQ(GSM::LastState(), GameState::None);
  GSM::Idle(3, false);  // the game's usual call: suppressed while idle
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(GameStateManagerTest, NestedRequestIsRaisedFirstAndLaterSubscribersSeeTheOuterArguments) {
  GSM::Init();
  changes.clear();
  std::vector<Change> seenByLater;
  std::vector<GameState> currentSeenByLater;
  GSM::OnStateChanged().Subscribe([](GameState c, GameState, const EventParam& d) {
    // This subscriber also hears the Play it requests; the test for Ready keeps it from requesting
    // again without end.
    if (c == GameState::Ready) GSM::Play(d);  // as the core manager does
  });
  GSM::OnStateChanged().Subscribe([&](GameState c, GameState l, const EventParam& d) {
    seenByLater.push_back({c, l, test::Describe(d)});
    currentSeenByLater.push_back(GSM::CurrentState());
  });
  GSM::Ready(5);
  // Ready(5) reaches the forwarding subscriber first, whose Play(5) is delivered in full before
  // Ready continues. The later subscriber thus hears Play before Ready, with the arguments of each
  // intact.
  EXPECT_EQ(seenByLater, (std::vector<Change>{{GameState::Play, GameState::Ready, "5"}, {GameState::Ready, GameState::Init, "5"}}));
  // CurrentState is already Play during the delayed Ready delivery. A subscriber that needs to
  // know which change it is handling must use its arguments, not CurrentState.
  EXPECT_EQ(currentSeenByLater, (std::vector<GameState>{GameState::Play, GameState::Play}));
  EXPECT_EQ(GSM::CurrentState(), GameState::Play);
}

TEST_F(GameStateManagerTest, PauseAndResumeOfTheApplicationSetBusy) {
  EXPECT_FALSE(GSM::isBusy());
  app.SendPause(true);
  EXPECT_TRUE(GSM::isBusy());
  app.SendFocus(false);  // focus changes nothing
  EXPECT_TRUE(GSM::isBusy());
  app.SendPause(false);
  EXPECT_FALSE(GSM::isBusy());
}

TEST_F(GameStateManagerTest, SubscribersBoundToAnObjectStopHearingOnceItIsDestroyed) {
  GameObject* owner = GameObject::Create("Owner");
  int heard = 0;
  GSM::OnStateChanged().Subscribe(owner, [&](GameState, GameState, const EventParam&) { ++heard; });
  // Adding 100 instead of 1 keeps the two subscribers apart in a single counter.
  auto id = GSM::OnStateChanged().Subscribe([&](GameState, GameState, const EventParam&) { heard += 100; });
  GSM::LoadMain();
  GameObject::Destroy(owner);
  GSM::Idle();
  GSM::OnStateChanged().Unsubscribe(id);
  GSM::LoadGame();
  // LoadMain reaches both (101), Idle only the unbound one (201), and LoadGame neither, as that
  // one has been unsubscribed by then.
  EXPECT_EQ(heard, 201);
}

// Every request reaches its state and its handler; the managers keep separate instances.
TEST_F(GameStateManagerTest, EveryRequestDispatchesToItsHandler) {
  Calls calls;
  auto* ui = GameObject::Create("UI")->AddComponent<UiManagerProbe>(&calls, "ui");
  // Set to values other than the expected 0 and 60, so the checks below prove that creating the
  // core manager changed them.
  app.time().vSyncCount = 1;
  app.time().targetFrameRate = 30;
  auto* core = GameObject::Create("Core")->AddComponent<CoreManagerProbe>(&calls, "core");
  EXPECT_EQ(UiManagerProbe::instance(), ui);
  EXPECT_EQ(CoreManagerProbe::instance(), core);
  EXPECT_EQ(app.time().vSyncCount, 0);
  EXPECT_EQ(app.time().targetFrameRate, 60);
  EXPECT_STREQ(UiManagerProbe::GameTweenId, "GAME_TWEEN_ID");
  app.Step();  // the managers subscribe when they start

  struct Row {
    std::function<void()> request;
    GameState state;
    std::string handler;  // empty: no handler
  };
  // The order of rows matters. Play after Ready means PlayGame, but Play straight after Pause
  // means ResumeGame, and a row repeating the state before it would raise nothing.
  const std::vector<Row> rows = {
      {[] { GSM::LoadMain(); }, GameState::LoadMain, "LoadMain"},
      {[] { GSM::Login(); }, GameState::Login, ""},  // optional, not overridden by the probe
      {[] { GSM::Idle(); }, GameState::Idle, "IdleGame"},
      {[] { GSM::LoadGame(); }, GameState::LoadGame, "LoadGame"},
      {[] { GSM::Init(); }, GameState::Init, "InitGame"},
      {[] { GSM::Ready(); }, GameState::Ready, "ReadyGame"},
      {[] { GSM::Play(); }, GameState::Play, "PlayGame"},
      {[] { GSM::Pause(); }, GameState::Pause, "PauseGame"},
      {[] { GSM::Play(); }, GameState::Play, "ResumeGame"},
      {[] { GSM::RebornContinue(); }, GameState::RebornContinue, ""},
      {[] { GSM::RebornCheckPoint(); }, GameState::RebornCheckPoint, ""},
      {[] { GSM::WaitGameOver(); }, GameState::WaitGameOver, "WaitingGameOver"},
      {[] { GSM::GameOver(); }, GameState::GameOver, "GameOver"},
      {[] { GSM::WaitComplete(); }, GameState::WaitComplete, "WaitingGameComplete"},
      {[] { GSM::Complete(); }, GameState::Complete, "CompleteGame"},
      {[] { GSM::Restart(); }, GameState::Restart, "RestartGame"},
      {[] { GSM::Next(); }, GameState::Next, "NextGame"},
      {[] { GSM::InShop(); }, GameState::InShop, "GoToShop"},
      {[] { GSM::LuckyWheel(); }, GameState::LuckySpin, "LuckyWheel"},
      {[] { GSM::None(); }, GameState::None, ""},
  };
  for (const Row& row : rows) {
    calls.clear();
    row.request();
    EXPECT_EQ(GSM::CurrentState(), row.state) << EnumName(row.state);
    Calls expected;
    // The ui manager was created first and is expected first. The parentheses stay empty because
    // no row passes a payload.
    if (!row.handler.empty()) expected = {"ui." + row.handler + "()", "core." + row.handler + "()"};
    EXPECT_EQ(calls, expected) << EnumName(row.state);
  }
}

}  // namespace
}  // namespace tt
