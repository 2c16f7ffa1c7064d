// The two conductors on the running game: the clock across pause and resume, which returns to
// idle reload the home room behind the loading screen, touches outside Ready, the forced shop.
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "flow_fixture.h"
#include "game/flow/touch_panel_event_script.h"
#include "game/flow/ui_load_game.h"

namespace tt {
namespace {

using GSM = GameStateManager;
using test::GameLaunch;

// Drives the running game through its state manager and checks how time scale, scenes, loading
// screen and shop follow. The cases begin at Home, which launches twice on one data folder, so
// they start idle with the consent question behind them. From there a test asks for a state, runs
// frames of 1/60 s and reads back what changed. Listeners are added after Home, so what the
// start-up itself raises is not counted.
class ConductorsTest : public test::FlowTest {
 protected:
  // A second launch: the consent question was answered, the game goes straight to idle.
  GameLaunch& Home() {
    GameLaunch& first = Launch();
    first.Tap(GameLaunch::kConsentAllow);
    first.StepUntilState(GameState::Idle);
    // Launch destroys the running game before it builds the next one, so the reference first is
    // dead from here on.
    GameLaunch& g = Launch();
    EXPECT_TRUE(g.StepUntilState(GameState::Idle));
    g.Run(1);
    return g;
  }
};

TEST_F(ConductorsTest, ResumeRestoresTheTimeScaleThePauseFound) {
  GameLaunch& g = Home();
  Time::SetTimeScale(0.5f);
  GSM::Pause();
  EXPECT_EQ(Time::timeScale(), 0.f);
  // Frames go on at time scale 0: half a second is still 30 steps, and the pause must hold the old
  // scale through them.
  g.Run(0.5);
  GSM::Play();  // after Pause: the resume
  EXPECT_EQ(Time::timeScale(), 0.5f);
}

TEST_F(ConductorsTest, IdleFromTheShopKeepsTheRoomAndFromALevelReloadsItBehindTheLoadingScreen) {
  GameLaunch& g = Home();
  int idleLoads = 0;
  g.app.scenes().sceneLoaded.Subscribe([&](Scene* s, LoadSceneMode) { idleLoads += s->name() == "2_Idle"; });

  GSM::InShop();
  g.Run(0.5);
  GSM::Idle();
  g.Run(2);
  EXPECT_EQ(idleLoads, 0) << "back from the shop the room stays";
  EXPECT_EQ(UILoadGame::Status(), UIAnimStatus::IsHide);

  // Back from a level: the loading screen covers the switch for at least half a second.
  DataManager::flags().isLevelLoaded = true;
  GSM::Complete();
  g.Run(1);
  GSM::Idle();
  // Summed in unscaled time, once per frame, so the time scale has no part in it. The wait needs
  // shownFor above 0 as well, or it would end at once on the frames before the screen appears.
  double shownFor = 0;
  ASSERT_TRUE(g.StepUntil([&] {
    if (UILoadGame::Status() != UIAnimStatus::IsHide) shownFor += Time::unscaledDeltaTime();
    return shownFor > 0 && UILoadGame::Status() == UIAnimStatus::IsHide;
  }, 10, "the loading screen to come and go"));
  EXPECT_GE(shownFor, 0.5);
  EXPECT_EQ(idleLoads, 1);
  EXPECT_EQ(GSM::CurrentState(), GameState::Idle);
  EXPECT_TRUE(g.driver->IsTappable(GameLaunch::kMainPlay));
}

TEST_F(ConductorsTest, ATouchOutsideReadyChangesNothing) {
  GameLaunch& g = Home();
  // The order matters: Home leaves the game idle, so the first case needs no call, and Complete is
  // then entered from Pause.
  for (GameState s : {GameState::Idle, GameState::Pause, GameState::Complete}) {
    SCOPED_TRACE(EnumName(s));
    if (s == GameState::Pause) GSM::Pause();
    if (s == GameState::Complete) GSM::Complete();
    g.Run(0.2);
    // Raised on the event itself, without going through a button, so whatever listens has to look
    // at the state.
    TouchPanelEventScript::OnPointerDownEvent().Raise({100, 100});
    g.Run(0.2);
    EXPECT_EQ(GSM::CurrentState(), s);
  }
}

TEST_F(ConductorsTest, AForcedShopOpensOnceWhenIdleIsReached) {
  GameLaunch& g = Home();
  int shops = 0;
  GSM::OnStateChanged().Subscribe([&](GameState c, GameState, const EventParam&) { shops += c == GameState::InShop; });
  DataManager::flags().forceShowShop = true;
  // The game is idle already, so this asks again for the state it is in; the flag set above then
  // leads on to the shop.
  GSM::Idle({}, true);
  g.Run(0.5);
  EXPECT_EQ(GSM::CurrentState(), GameState::InShop);
  EXPECT_FALSE(DataManager::flags().forceShowShop);
  // With the flag cleared, this second idle has to stay idle, which keeps the count of shops at 1.
  GSM::Idle();
  g.Run(1);
  EXPECT_EQ(GSM::CurrentState(), GameState::Idle);
  EXPECT_EQ(shops, 1);
}

TEST_F(ConductorsTest, TheWaitsBeforeAResultEndInItUnlessTheGameMovedOn) {
  GameLaunch& g = Home();
  struct Case {
    GameState wait;
    GameState result;
    double seconds;  // game time
  };
  for (const Case c : {Case{GameState::WaitGameOver, GameState::GameOver, 1.0},
                       Case{GameState::WaitComplete, GameState::Complete, 2.0}}) {
    SCOPED_TRACE(EnumName(c.wait));
    GSM::Idle();
    g.Run(0.5);
    if (c.wait == GameState::WaitGameOver) GSM::WaitGameOver(std::string("lost"));
    else GSM::WaitComplete(std::string("won"));
    EventParam seen;
    GSM::OnStateChanged().Subscribe([&](GameState s, GameState, const EventParam& d) {
      if (s == c.result) seen = d;
    });
    // Half a second is shorter than either wait (1 s and 2 s), so the result must not be there
    // yet.
    g.Run(0.5);
    EXPECT_EQ(GSM::CurrentState(), c.wait);
    if (c.wait == GameState::WaitGameOver) {
      EXPECT_LT(Time::timeScale(), 1.f) << "the loss plays in slow motion";
    }
    // The limit counts frames, the wait counts game time, and slow motion stretches it: 1 s of
    // game time gets 1 * 4 + 2 = 6 s of frames, 2 s gets 10 s.
    ASSERT_TRUE(g.StepUntilState(c.result, c.seconds * 4 + 2));
    ASSERT_TRUE(seen.TryGet<std::string>());
    EXPECT_EQ(*seen.TryGet<std::string>(), c.wait == GameState::WaitGameOver ? "lost" : "won") << "the same payload";
    g.Run(1);
    EXPECT_EQ(Time::timeScale(), 1.f);

    // Left before the wait is over: the result never comes.
    GSM::Idle();
    g.Run(0.5);
    if (c.wait == GameState::WaitGameOver) GSM::WaitGameOver();
    else GSM::WaitComplete();
    g.Run(0.2);
    GSM::Idle();
    // Well past the wait that was left, 5 s for the loss and 9 s for the win, so a timer still
    // running would show itself.
    g.Run(c.seconds * 4 + 1);
    EXPECT_EQ(GSM::CurrentState(), GameState::Idle);
  }
}

}  // namespace
}  // namespace tt
