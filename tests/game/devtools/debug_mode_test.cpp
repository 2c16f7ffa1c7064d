// The hidden debug panel: opened by taps in the running game, its flag kept across a restart, its
// log rules, the streak line, the shared log, the unlock-alls and the auto-play switch.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/stored_settings.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_system.h"
#include "game/ads/ads_manager.h"
#include "game/autoplay/autoplay_bot.h"
#include "game/bus/game_state_manager.h"
#include "game/data/game_config.h"
#include "game/data/data_hooks.h"
#include "game/data/user_data.h"
#include "game/devtools/debug_mode.h"
#include "game/devtools/dev_tools.h"
#include "game/ui/ui_builder.h"
#include "game/ui/ui_toast.h"
#include "game/util/date_time_converter.h"
#include "tests/game/flow/flow_fixture.h"

namespace tt::test {
namespace {

constexpr const char* kBadge = "GameCanvas/MainScreen/Top/LevelBadge";
constexpr const char* kBar = "DebugCanvas/DebugMode/Bar";
constexpr const char* kFlagToggle = "DebugCanvas/DebugMode/Bar/Title/Toggle";
constexpr const char* kLogToggle = "DebugCanvas/DebugMode/Bar/Tools/Log/Toggle";
constexpr const char* kLogPanel = "DebugCanvas/DebugMode/LogPanel";
constexpr const char* kSend = "DebugCanvas/DebugMode/Bar/Tools/BtnSend";
constexpr const char* kAuto = "DebugCanvas/DebugMode/Bar/Tools/BtnAuto";
constexpr const char* kUnlockLevels = "DebugCanvas/DebugMode/Bar/Tools/BtnUnlockLevels";
constexpr const char* kWinLose = "DebugCanvas/DebugMode/Bar/WinLose/Text";

std::string ToastText() {
  UIToast* t = UIToast::instance();
  return t && t->message ? t->message->text : "";
}

class DebugPanelTest : public FlowTest {
 protected:
  GameLaunch& LaunchWithTools() {
    game.reset();
    log.clear();
    game = std::make_unique<GameLaunch>(dir, &log, [](App& app) { RegisterDevTools(app); });
    return *game;
  }
  // The first launch's consent answered, the main screen up.
  GameLaunch& ToMainScreen(bool firstLaunch) {
    GameLaunch& g = LaunchWithTools();
    if (firstLaunch) EXPECT_TRUE(g.Tap(GameLaunch::kConsentAllow, 20));
    EXPECT_TRUE(g.StepUntilTappable(GameLaunch::kMainPlay, 20));
    return g;
  }
  bool BarShown() { return game->driver->IsVisible(kBar); }
};

TEST_F(DebugPanelTest, TapsOnTheLevelBadgeOpenThePanelAndTheFlagOutlivesARestart) {
  GameLaunch& g = ToMainScreen(true);
  ASSERT_NE(g.driver->Find(kBadge), nullptr);
  EXPECT_FALSE(BarShown());
  EXPECT_EQ(LogCount("ValidateIntegration"), 0);
  for (int i = 0; i < DebugMode::kTapsToShow; ++i) ASSERT_TRUE(g.Tap(kBadge));
  g.Run(0.2);
  EXPECT_FALSE(BarShown()) << "the panel opened before the tap count was exceeded";
  EXPECT_FALSE(AdsManager::IsDebug());

  ASSERT_TRUE(g.Tap(kBadge));
  EXPECT_TRUE(g.StepUntil([&] { return BarShown(); }, 2, "the debug bar"));
  EXPECT_TRUE(g.driver->IsVisible(kSend)) << "opened by its taps, the panel shows its tools";
  EXPECT_EQ(ToastText(), "Debug mode is show!");
  EXPECT_TRUE(DebugMode::IsDebugMode());
  EXPECT_TRUE(AdsManager::IsDebug());
  EXPECT_EQ(PlayerPrefs::GetInt("DebugMode"), 1);

  // A second start begins in debug mode: the bar up, the diagnostics on, before anything is tapped.
  LaunchWithTools();
  EXPECT_TRUE(DebugMode::IsDebugMode());
  EXPECT_TRUE(AdsManager::IsDebug());
  EXPECT_TRUE(game->StepUntil([&] { return BarShown(); }, 5, "the debug bar after a restart"));
  // The ad network starts with its verbose diagnostics.
  EXPECT_TRUE(game->StepUntilTappable(GameLaunch::kMainPlay, 20));
  EXPECT_EQ(LogCount("ValidateIntegration"), 1);
  // Restarted, the tools start folded under the title; a tap on it shows them, with the UI
  // manager's screenshot button, which it hides as it starts and debug mode shows again.
  EXPECT_FALSE(game->driver->IsVisible(kSend));
  ASSERT_TRUE(game->Tap(std::string(kBar) + "/Title/Caption"));
  EXPECT_TRUE(game->driver->IsVisible(std::string(kBar) + "/Tools/BtnShareShot"));
  ASSERT_NE(game->driver->Find(kFlagToggle), nullptr);
  EXPECT_TRUE(game->driver->Find(kFlagToggle)->GetComponent<Toggle>()->isOn());

  // Switched off with its own toggle, it stays off across the next restart.
  ASSERT_TRUE(game->Tap(kFlagToggle));
  game->Run(0.2);
  EXPECT_FALSE(BarShown());
  EXPECT_FALSE(AdsManager::IsDebug());
  LaunchWithTools();
  game->Run(1);
  EXPECT_FALSE(DebugMode::IsDebugMode());
  EXPECT_FALSE(BarShown());
}

TEST_F(DebugPanelTest, ToolsShowTheStreakShareTheLogAndUnlockEveryLevel) {
  GameLaunch& g = ToMainScreen(true);
  DebugMode::SetIsDebugMode(true);
  DebugMode::instance()->SetFolded(false);
  ASSERT_TRUE(g.StepUntil([&] { return BarShown(); }, 2, "the debug bar"));

  // The statistics manager refreshes the streak line through its hook.
  UserData* u = DataManager::UserData();
  ASSERT_NE(u, nullptr);
  u->SetWinStreak(3);
  u->SetLoseStreak(0);
  DataHooks::Current().RefreshStreakLine();
  EXPECT_EQ(g.driver->GetText(kWinLose), "WS:3  LS:0");

  // The log panel shows the developer log's lines, newest first; hiding it empties it.
  ASSERT_TRUE(g.Tap(kLogToggle));
  Log::Info("[Test] first line");
  Log::Error("[Test] broken thing");
  g.Run(0.1);
  EXPECT_TRUE(g.driver->IsVisible(kLogPanel));
  const std::string shown = g.driver->GetText(std::string(kLogPanel) + "/Text/Text");
  EXPECT_NE(shown.find(" - [ERROR] - [Test] broken thing\n"), std::string::npos) << shown;
  EXPECT_LT(shown.find("[Test] broken thing"), shown.find("[Test] first line"));

  ASSERT_TRUE(g.Tap(kSend));
  std::ifstream in(dir / "LogData.txt");
  std::stringstream saved;
  saved << in.rdbuf();
  EXPECT_NE(saved.str().find("[Test] broken thing"), std::string::npos);

  ASSERT_TRUE(g.Tap(kLogToggle));
  EXPECT_TRUE(DebugMode::events().empty());
  EXPECT_FALSE(g.driver->IsVisible(kLogPanel));

  // The title folds the tools away and back.
  ASSERT_TRUE(g.Tap(std::string(kBar) + "/Title/Caption"));
  EXPECT_FALSE(g.driver->IsVisible(kSend));
  ASSERT_TRUE(g.Tap(std::string(kBar) + "/Title/Caption"));
  ASSERT_TRUE(g.Tap(kUnlockLevels));
  auto save = ReadSave();
  ASSERT_TRUE(save && save->user);
  EXPECT_EQ(save->user->level, std::max(0, DataManager::GameConfig()->maximumLevel - 1));
}

TEST_F(DebugPanelTest, AutoPlayPlaysInsideTheRunningGameUntilSwitchedOff) {
  GameLaunch& g = ToMainScreen(true);
  DebugMode::SetIsDebugMode(true);
  DebugMode::instance()->SetFolded(false);
  // Longer on the main screen than the bot waits before it calls itself stuck: switched on now,
  // it counts from now.
  g.Run(AutoplayOptions{}.stallSeconds + 5);
  ASSERT_TRUE(g.StepUntilTappable(kAuto, 2));
  const int startLevel = DataManager::UserData()->level;

  ASSERT_TRUE(g.Tap(kAuto));
  EXPECT_TRUE(DebugMode::IsAuto());
  EXPECT_EQ(ToastText(), "Auto play is turned ON!");
  EXPECT_TRUE(g.StepUntil([&] { return DataManager::UserData()->level >= startLevel + 2; }, 90,
                          "the bot to win two levels"));
  EXPECT_FALSE(g.app.quitRequested());

  // The bot's own finger is busy on the screen: switched off the way the button does it.
  DebugMode::instance()->SwitchAutoPlay();
  EXPECT_FALSE(DebugMode::IsAuto());
  EXPECT_TRUE(g.StepUntil([] { return ToastText() == "Auto play is turned OFF!"; }, 1, "the notice"));
  // The level under way may still end; after that nothing is tapped.
  g.Run(8);
  const int stopped = DataManager::UserData()->level;
  const GameState state = GameStateManager::CurrentState();
  g.Run(20);
  EXPECT_EQ(DataManager::UserData()->level, stopped);
  EXPECT_EQ(GameStateManager::CurrentState(), state);
  EXPECT_FALSE(g.app.quitRequested());
}

// ---- the log's rules, on a panel of its own

class DebugLogTest : public ::testing::Test {
 protected:
  DebugLogTest() : app(DataTestConfig()) {
    app.AddModule<UISystem>(app);
    // 15:04:05 local time, whatever the zone: the clock is corrected by what Now() reads.
    const int64_t target = DateTime::FromParts(2026, 12, 25, 15, 4, 5)->ticks;
    int64_t micros = (target - DateTime::kUnixEpochTicks) / 10;
    DateTime::SetWallClock([&micros] { return micros; });
    micros -= (DateTime::Now().ticks - target) / 10;
    const int64_t fixed = micros;
    DateTime::SetWallClock([fixed] { return fixed; });
    canvas = UIBuilder::CreateCanvas("DebugCanvas", 90);
    panel = DebugMode::Create(*canvas->transform(), nullptr);
  }
  ~DebugLogTest() override { std::filesystem::remove_all(app.config().dataDir); }
  void Fill(int n) {
    for (int i = 0; i < n; ++i) DebugMode::Log("line " + std::to_string(i));
  }

  App app;
  GameObject* canvas = nullptr;
  DebugMode* panel = nullptr;
};

TEST_F(DebugLogTest, TimeIsTwelveHourWithItsMark) {
  struct Case {
    int h, m, s;
    const char* text;
  };
  for (const Case& c : {Case{0, 5, 9, "12:05:09 AM"}, Case{11, 59, 59, "11:59:59 AM"}, Case{12, 0, 0, "12:00:00 PM"},
                        Case{15, 4, 5, "03:04:05 PM"}, Case{23, 0, 1, "11:00:01 PM"}})
    EXPECT_EQ(DebugMode::FormatTime(*DateTime::FromParts(2026, 1, 2, c.h, c.m, c.s)), c.text) << c.h;
}

TEST_F(DebugLogTest, CapacityDropsOneOldLineAndErrorsAddThree) {
  struct Case {
    const char* what;
    int before;       // plain lines already there ("line 0" oldest)
    int capacity;
    bool error;
    size_t after;
    const char* oldest;  // the last line after the entry
  };
  const Case cases[] = {
      {"empty log", 0, 20, false, 1, "03:04:05 PM - new\n"},
      {"one short of full", 19, 20, false, 20, "03:04:05 PM - line 0\n"},
      {"full: the oldest goes", 20, 20, false, 20, "03:04:05 PM - line 1\n"},
      {"error in a short log", 5, 20, true, 8, "03:04:05 PM - line 0\n"},
      {"error in a full log grows it past the capacity", 20, 20, true, 22, "03:04:05 PM - line 1\n"},
      {"capacity of one", 3, 1, false, 3, "03:04:05 PM - line 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DebugMode::SetLog(true);
    panel->eventsDebugShow = 1000;
    Fill(c.before);
    panel->eventsDebugShow = c.capacity;
    DebugMode::Log("new", c.error);
    const auto& ev = DebugMode::events();
    ASSERT_EQ(ev.size(), c.after);
    EXPECT_EQ(ev.back(), c.oldest);
    if (c.error) {
      EXPECT_EQ(ev[0], "--------------------\n");
      EXPECT_EQ(ev[1], "03:04:05 PM - [ERROR] - new\n");
      EXPECT_EQ(ev[2], "--------------------\n");
    } else {
      EXPECT_EQ(ev[0], "03:04:05 PM - new\n");
    }
  }
}

TEST_F(DebugLogTest, TheShownTextIsNewestFirstAndHidingClearsIt) {
  Fill(2);
  DebugMode::LogError("bad");
  const std::string expected = std::string(DebugMode::kSeparator) + "03:04:05 PM - [ERROR] - bad\n" +
                               DebugMode::kSeparator + "03:04:05 PM - line 1\n03:04:05 PM - line 0\n";
  EXPECT_EQ(DebugMode::LogText(), expected);
  EXPECT_EQ(panel->textLog->text, expected);
  panel->showLogPanelToggle->SetIsOn(true);
  EXPECT_TRUE(panel->logPanel->activeSelf());
  panel->showLogPanelToggle->SetIsOn(false);
  EXPECT_FALSE(panel->logPanel->activeSelf());
  EXPECT_TRUE(DebugMode::events().empty());
  EXPECT_EQ(panel->textLog->text, "");
}

TEST_F(DebugLogTest, DeveloperLogLinesFromAnyThreadArriveOnceAndErrorsForeverStayBounded) {
  std::vector<LogLine> lines;
  app.logger().AddListener([&lines](const LogLine& l) {
    if (l.text.find("[Own]") != std::string::npos) lines.push_back(l);
  });
  DebugMode::Log("[Own] written by the panel");
  EXPECT_EQ(lines.size(), 1u);  // to the developer log once
  bool ran = false;
  std::thread worker([&ran] {
    Log::Error("[Worker] failed");
    Log::Debug("[Worker] too chatty for the panel");
    ran = true;
  });
  worker.join();
  ASSERT_TRUE(ran) << "the worker never ran";
  EXPECT_EQ(DebugMode::events().size(), 1u) << "lines from a worker must wait for the frame";
  app.Step();
  const auto& ev = DebugMode::events();
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[1], "03:04:05 PM - [ERROR] - [Worker] failed\n");
  EXPECT_EQ(ev[3], "03:04:05 PM - [Own] written by the panel\n");

  for (int i = 0; i < 1000; ++i) DebugMode::LogError("again");
  EXPECT_EQ(DebugMode::events().size(), DebugMode::kMostLines);
}

TEST(DebugLogWithoutPanel, OnlyTheDeveloperLogGetsTheLine) {
  App app(DataTestConfig());
  std::vector<std::string> lines;
  app.logger().AddListener([&lines](const LogLine& l) { lines.push_back(l.text); });
  DebugMode::Log("no panel here", true);
  EXPECT_TRUE(DebugMode::events().empty());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "no panel here");
  std::filesystem::remove_all(app.config().dataDir);
}

}  // namespace
}  // namespace tt::test
