// The start-up from the splash to the main screen: the consent question on the first launch only,
// the splash's whole second, the update popup, the build the save records, the scene fall-backs
// and the loading screen's progress.
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/sdk/crash_reporter.h"
#include "engine/sdk/service_settings.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "flow_fixture.h"
#include "game/data/game_config.h"
#include "game/flow/scene_helper.h"
#include "game/flow/ui_load_game.h"
#include "game/services/notifi_manager.h"
#include "game/ui/popup_mes.h"
#include "game/ui/ui_manager.h"

namespace tt {
namespace {

using GSM = GameStateManager;
using test::GameLaunch;

// Follows the start-up from the splash through LoadMain to Idle and checks what each launch asks,
// logs and saves. A test launches the game, answers the consent question by a tap, and steps until
// a state or a button appears. Settings that steer the start-up are changed between Launch and the
// moment they are read, because Launch builds the game without stepping it. A second Launch on the
// same folder ends the first game and clears the log, so log counts belong to the latest launch.
// The last two tests call the scene loader and the loading screen directly.
class StartupTest : public test::FlowTest {};

TEST_F(StartupTest, TheFirstLaunchWaitsForTheConsentAnswerAndTheSecondDoesNotAsk) {
  GameLaunch& first = Launch();
  ASSERT_TRUE(first.StepUntilTappable(GameLaunch::kConsentAllow));
  // Three seconds is longer than the one second the splash stays, so a state still at None is due
  // to the open question and not to the splash.
  first.Run(3);
  EXPECT_EQ(GSM::CurrentState(), GameState::None) << "the start-up waits for the answer";
  EXPECT_FALSE(NotifiManager::IsInit()) << "notifications are set up after the answer";
  first.driver->TapAndStep(GameLaunch::kConsentAllow);
  ASSERT_TRUE(first.StepUntilState(GameState::Idle));
  EXPECT_TRUE(NotifiManager::IsInit());
  EXPECT_TRUE(first.StepUntilTappable(GameLaunch::kMainPlay));
  EXPECT_TRUE(DataManager::UserData()->didShownGDPRConsent);
  // A first launch reports a new install and records this build both ways.
  EXPECT_EQ(LogCount("Type property: New"), 1);
  // Kept in a local so that the save read during the second launch can be compared with the build
  // the first one ran as.
  const int bundle = UIManager::instance()->BundleVersion();
  EXPECT_EQ(DataManager::UserData()->VersionInstall(), bundle);
  EXPECT_EQ(DataManager::UserData()->VersionCurrent(), bundle);

  GameLaunch& second = Launch();
  bool asked = false;
  ASSERT_TRUE(second.StepUntil([&] {
    // Looked up on every frame and remembered, so a question that came up briefly and went away
    // before idle is caught too.
    asked = asked || second.driver->Find(GameLaunch::kConsentAllow);
    return GSM::CurrentState() == GameState::Idle;
  }, 20, "idle"));
  EXPECT_FALSE(asked);
  EXPECT_EQ(LogCount("Type property"), 0) << "same build: neither new nor an update";
  // Read from the file on disk while the second game runs, so it shows what was really stored and
  // not what is in memory.
  auto save = ReadSave();
  ASSERT_TRUE(save);
  EXPECT_TRUE(save->user->didShownGDPRConsent);
  EXPECT_EQ(save->user->versionInstall, bundle);
}

TEST_F(StartupTest, TheSplashStaysAtLeastOneWholeSecond) {
  // This launch just gets the question answered; the time is measured on the next one, where no
  // tap delays the splash.
  Launch().Tap(GameLaunch::kConsentAllow);
  game->StepUntilState(GameState::Idle);
  GameLaunch& g = Launch();
  // Starts at -1 so that the lower bound below fails if LoadMain is never reported.
  double atLoadMain = -1;
  GSM::OnStateChanged().Subscribe([&](GameState c, GameState, const EventParam&) {
    if (c == GameState::LoadMain) atLoadMain = Time::realtimeSinceStartup();
  });
  ASSERT_TRUE(g.StepUntilState(GameState::Idle));
  // Whole seconds count: 0.9 s still waits, 1.0 s goes on (within a frame).
  EXPECT_GE(atLoadMain, 1.0);
  // Two frames of 1/60 s are allowed on top, so the state has to change before about 1.033 s.
  EXPECT_LT(atLoadMain, 1.0 + 2.0 / 60);
}

TEST_F(StartupTest, ABuildBehindTheSuggestedOneSeesTheUpdatePopupAndTheMainScreenAfterLater) {
  GameLaunch& g = Launch();
  std::vector<std::string> opened;
  // Stands in for the system's launcher: it records the last argument, which is the address, and
  // returns true as if the page had opened.
  UIManager::SetUrlLauncher([&](const std::vector<std::string>& argv, std::string*) {
    opened.push_back(argv.back());
    return true;
  });
  g.Tap(GameLaunch::kConsentAllow);
  // One above the running build, so a build 10 would be offered 11. It has to be set before the
  // start-up reaches LoadMain, where the popup shows.
  DataManager::GameConfig()->suggestUpdateVersion = UIManager::instance()->BundleVersion() + 1;
  ASSERT_TRUE(g.StepUntilTappable(GameLaunch::kPopupCancel));
  EXPECT_EQ(GSM::CurrentState(), GameState::LoadMain);
  EXPECT_EQ(g.driver->GetText(GameLaunch::kPopupCancel), "Later");
  EXPECT_EQ(g.driver->GetText(GameLaunch::kPopupConfirm), "Update");

  // "Update" opens the store page; the question comes back, the game stays behind it.
  g.driver->TapAndStep(GameLaunch::kPopupConfirm);
  ASSERT_TRUE(g.StepUntil([&] { return !opened.empty(); }, 5, "the store page"));
  // Gives the answered popup time to go, so the next wait meets the question that came back. It
  // also leaves time for a second page to open by mistake, which the count of 1 would catch.
  g.Run(0.5);
  ASSERT_TRUE(g.StepUntilTappable(GameLaunch::kPopupCancel));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], UIManager::UrlAndroid());
  EXPECT_EQ(GSM::CurrentState(), GameState::LoadMain);
  EXPECT_FALSE(g.driver->IsTappable(GameLaunch::kMainPlay));

  g.driver->TapAndStep(GameLaunch::kPopupCancel);
  ASSERT_TRUE(g.StepUntilState(GameState::Idle));
  EXPECT_TRUE(g.StepUntilTappable(GameLaunch::kMainPlay));
}

TEST_F(StartupTest, TheBackKeyOnTheUpdatePopupGoesOnAsLater) {
  GameLaunch& g = Launch();
  g.Tap(GameLaunch::kConsentAllow);
  DataManager::GameConfig()->suggestUpdateVersion = UIManager::instance()->BundleVersion() + 1;
  ASSERT_TRUE(g.StepUntilTappable(GameLaunch::kPopupCancel));
  // Lets the popup settle before the key is pressed.
  g.Run(0.5);
  g.driver->PressKey(Key::Escape);
  // Closed without an answer, the splash would stay up for good: it counts as "Later".
  ASSERT_TRUE(g.StepUntilState(GameState::Idle));
  EXPECT_TRUE(g.StepUntilTappable(GameLaunch::kMainPlay));
}

TEST_F(StartupTest, RemoteValuesReachTheConfigurationOnTheMainThreadWithTheirCorrections) {
  {
    // The inner block closes the stream, so the file is complete on disk before the game starts.
    std::ofstream t(dir / "remote.json");
    t << R"({"parameters": {
      "timePlayToShowAd": {"defaultValue": {"value": "20"}, "valueType": "NUMBER"},
      "timeToWaitOpenAd": {"defaultValue": {"value": "-1"}, "valueType": "NUMBER"},
      "minLevelToShowInter": {"defaultValue": {"value": "0"}, "valueType": "NUMBER"}}})";
  }
  GameLaunch& g = Launch();
  // Set after Launch and before the tap: the fetch must find the path by the time the start-up
  // goes on from the consent answer.
  ServiceSettings::Current().remoteConfigFile = (dir / "remote.json").string();
  g.Tap(GameLaunch::kConsentAllow);
  ASSERT_TRUE(g.StepUntilState(GameState::Idle));
  EXPECT_EQ(LogCount("DoFetchRemoteData_Success {"), 1);
  GameConfig* c = DataManager::GameConfig();
  // A usable 20 comes through unchanged, while the -1 sent for the open ad's wait becomes 5 and
  // the 0 sent for the lowest level becomes 1.
  EXPECT_EQ(c->timePlayToShowAd(), 20);
  EXPECT_FLOAT_EQ(c->timeToWaitOpenAd(), 5.f);
  EXPECT_EQ(c->minLevelToShowInter(), 1);
}

TEST_F(StartupTest, AContentSceneThatWillNotLoadByNameFallsBackToItsIndexThenToIndexOne) {
  GameLaunch& g = Launch();
  g.Tap(GameLaunch::kConsentAllow);
  ASSERT_TRUE(g.StepUntilState(GameState::Idle));
  g.Run(1);
  SceneManager& scenes = g.app.scenes();
  // The first scene stays loaded at position 0 and the content scene sits at 1, so a switch must
  // end with two scenes again.
  ASSERT_EQ(scenes.sceneCount(), 2);
  EXPECT_EQ(scenes.GetSceneAt(1)->name(), "2_Idle");

  struct Case {
    std::string name;
    std::string expectedScene;
    std::string successLine;
  };
  // Gives a name that no scene has a valid index: Battle_Old fails by name, then index 2 loads
  // 3_Battle. No_Such_Scene gets no entry, so it drops through to the fixed index 1, which is
  // 2_Idle.
  SceneHelper::instance()->sceneDatas.push_back({2, "Battle_Old"});
  for (const Case& c : {Case{"Battle_Old", "3_Battle", "[Crash check] Success loaded by index 2"},
                        Case{"No_Such_Scene", "2_Idle", "[Crash check] Success loaded by fixed index 1"}}) {
    SCOPED_TRACE(c.name);
    // The reporter may hold earlier entries, so the count before the load is taken off the count
    // after it.
    const size_t nonFatalsBefore = [] {
      size_t n = 0;
      for (const auto& e : CrashReporter::Recent()) n += e.nonFatal;
      return n;
    }();
    SceneHelper::DoLoadScene(c.name);
    // The log runs across both cases, but the two success lines differ in wording, so neither is
    // counted for the other.
    ASSERT_TRUE(g.StepUntil([&] { return LogCount(c.successLine) == 1; }, 5, c.successLine));
    g.Run(0.1);
    ASSERT_EQ(scenes.sceneCount(), 2) << "the previous content scene went first";
    EXPECT_EQ(scenes.GetSceneAt(1)->name(), c.expectedScene);
    EXPECT_EQ(scenes.GetActiveScene(), scenes.GetSceneAt(1));
    EXPECT_TRUE(SceneHelper::isLoaded());
    size_t nonFatals = 0;
    for (const auto& e : CrashReporter::Recent()) nonFatals += e.nonFatal;
    EXPECT_GE(nonFatals - nonFatalsBefore, 1u);
  }
  // Both names fail the first attempt, hence 2; just the name without an entry is reported as not
  // found, hence 1 below.
  EXPECT_EQ(LogCount("[Crash check] Load scene by name failed. Trying to load by index!"), 2);
  EXPECT_EQ(LogCount("[Crash check] Scene not found No_Such_Scene"), 1);
}

TEST_F(StartupTest, TheLoadingScreenStepsItsBarAndNeverShowsAHundred) {
  GameLaunch& g = Launch();
  g.Run(0.1);
  UILoadGame::Init(true);
  UILoadGame* screen = UILoadGame::instance();
  ASSERT_NE(screen, nullptr);
  // Three calls with -1 as the third argument bring the bar from 0 to 0.09, which the label shows
  // as 9 percent. The comparison has a tolerance because the value is a float.
  for (int i = 0; i < 3; ++i) UILoadGame::Process(0, 1, -1, "");
  EXPECT_NEAR(UILoadGame::currentProcess(), 0.09f, 1e-5);
  EXPECT_EQ(screen->percentLabel->text, "9");
  EXPECT_EQ(screen->statusLabel->text, "Processing... please wait!");
  EXPECT_NEAR(screen->processSlider->value(), 0.09f, 1e-5);

  UILoadGame::Process(0.5f, 1, 0.99f, "Loading");
  EXPECT_EQ(screen->percentLabel->text, "99");
  EXPECT_EQ(screen->statusLabel->text, "Loading");
  UILoadGame::Process(0, 1, 1, "");
  EXPECT_EQ(screen->percentLabel->text, "99") << "the text stops short of 100";
  // The bar itself does fill up to 1; the limit of 99 applies to the text alone.
  EXPECT_FLOAT_EQ(screen->processSlider->value(), 1.f);
  // A negative progress is kept but shown nowhere.
  UILoadGame::Process(0, -1, 1, "x");
  EXPECT_EQ(UILoadGame::currentProcess(), -1.f);
  EXPECT_EQ(screen->statusLabel->text, "Processing... please wait!") << "left as it was";
  EXPECT_FLOAT_EQ(screen->processSlider->value(), 1.f);
  // Starting over also clears the -1 left by the call before, and the label goes back to 0.
  UILoadGame::Init(true);
  EXPECT_EQ(UILoadGame::currentProcess(), 0.f);
  EXPECT_EQ(screen->percentLabel->text, "0");
}

}  // namespace
}  // namespace tt
