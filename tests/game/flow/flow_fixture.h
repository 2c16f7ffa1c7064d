#pragma once
// The whole game in a fresh App, as the executable starts it (without a window): the first scene
// with every manager and screen, stepped at a fixed 1/60 s, driven through the UI test driver.
// A test may start the game again on the same data folder to see what a second launch does.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/asset_system.h"
#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/sdk/ads/ad_sdk.h"
#include "engine/sdk/remote_config.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_test_driver.h"
#include "game/bus/game_state_manager.h"
#include "game/data/data_manager.h"
#include "game/data/game_data.h"
#include "game/data/game_data_codec.h"
#include "game/flow/first_scene.h"
#include "game/levels/option_button.h"
#include "game/util/file_extend.h"
#include "tests/game/data/data_test_app.h"

namespace tt::test {

// One launch of the game on a data folder.
class GameLaunch {
 public:
  static constexpr const char* kConsentAllow = "ConsentCanvas/GDPRConsent/Card/BtnAllow";
  static constexpr const char* kMainPlay = "GameCanvas/MainScreen/Bottom/BtnPlay";
  static constexpr const char* kPopupConfirm = "UIRoot/PopupMes/Window/Buttons/BtnConfirm";
  static constexpr const char* kPopupCancel = "UIRoot/PopupMes/Window/Buttons/BtnCancel";
  static constexpr const char* kOptions = "GameCanvas/InGame/Options";
  static constexpr const char* kContinue = "GameCanvas/GameOver/Win/Card/BtnContinue";
  static constexpr const char* kAdClose = "TestAdCanvas/TestAd/Card/BtnClose";
  // beforeStart runs once the game's scenes are registered, before the first scene is built.
  explicit GameLaunch(const std::filesystem::path& dataDir, std::vector<LogLine>* log,
                      const std::function<void(App&)>& beforeStart = nullptr)
      : app(Config(dataDir)) {
    if (log) app.logger().AddListener([log](const LogLine& l) { log->push_back(l); });
    // The test network fills on its own worker in real time; with no fill every run sees the
    // same screens (the ads' own tests cover the ads).
    sdk::AdSdk::Current().testConfig().fillRate = 0;
    input = &app.AddModule<InputSystem>();
    app.AddModule<UISystem>(app);
    input->SetScreenSize(1080, 1920);
    driver = std::make_unique<UITestDriver>(app);
    RegisterGameScenes(app);
    if (beforeStart) beforeStart(app);
    app.scenes().LoadScene(0);
  }
  ~GameLaunch() { app.SendQuit(); }

  static AppConfig Config(const std::filesystem::path& dir) {
    AppConfig c;
    c.dataDir = dir;
    c.logToStderr = false;
    c.logToFile = false;
    c.fixedStep = 1.0 / 60.0;
    c.seed = 11;
    return c;
  }

  // One frame, lasting at least its step of wall time while a worker is busy (a level load, a
  // remote fetch), so the work is never timed out by frames faster than the clock it is measured by.
  void Step() {
    const auto start = std::chrono::steady_clock::now();
    app.Step();
    if (AssetSystem::Current().pendingJobs() > 0 || RemoteConfig::FetchInFlight())
      std::this_thread::sleep_until(start + std::chrono::duration<double>(app.config().fixedStep));
  }

  // Steps until cond holds; fails the test (and says what it waited for) after `seconds`.
  bool StepUntil(const std::function<bool()>& cond, double seconds, const std::string& what) {
    const int64_t frames = static_cast<int64_t>(seconds * 60);
    for (int64_t i = 0; i < frames; ++i) {
      if (cond()) return true;
      Step();
    }
    if (cond()) return true;
    ADD_FAILURE() << "waited " << seconds << " s for " << what << "; the state is "
                  << EnumName(GameStateManager::CurrentState());
    return false;
  }
  bool StepUntilState(GameState s, double seconds = 20) {
    return StepUntil([s] { return GameStateManager::CurrentState() == s; }, seconds, std::string(EnumName(s)));
  }
  bool StepUntilTappable(const std::string& path, double seconds = 10) {
    return StepUntil([this, path] { return driver->IsTappable(path); }, seconds, path + " to be tappable");
  }
  // The path of a shown answer, right or wrong (never the ad option), that a player could tap now;
  // empty while none shows.
  std::string ShownAnswer(bool right) const {
    GameObject* row = driver->Find(kOptions);
    for (int i = 0; row && i < row->transform()->childCount(); ++i) {
      GameObject* go = row->transform()->GetChild(i)->gameObject();
      auto* option = go->GetComponent<OptionButton>();
      auto* button = go->GetComponent<Button>();
      const std::string p = std::string(kOptions) + "/" + go->name();
      if (option && button && button->interactable() && !option->adsChoice && option->optionStage == right &&
          driver->IsTappable(p))
        return p;
    }
    return "";
  }
  // Waits for the button to be there and taps it as a player would.
  bool Tap(const std::string& path, double seconds = 10) {
    if (!StepUntilTappable(path, seconds)) return false;
    driver->TapAndStep(path);
    return true;
  }
  void Run(double seconds) {
    for (int64_t i = 0, n = static_cast<int64_t>(seconds * 60 + 0.5); i < n; ++i) Step();
  }

  App app;
  InputSystem* input = nullptr;
  std::unique_ptr<UITestDriver> driver;
};

class FlowTest : public ::testing::Test {
 protected:
  FlowTest() : dir(DataTestFolder()) {}
  ~FlowTest() override {
    game.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  GameLaunch& Launch() {
    game.reset();
    log.clear();
    game = std::make_unique<GameLaunch>(dir, &log);
    return *game;
  }
  // The save file as the next launch would read it, through the save codec.
  std::unique_ptr<GameData> ReadSave() const {
    std::ifstream in(dir / "GameData.gd", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto data = GameDataCodec::Decode(bytes, error);
    EXPECT_TRUE(data) << error;
    return data;
  }
  int LogCount(const std::string& text) const {
    int n = 0;
    for (const LogLine& l : log)
      if (l.text.find(text) != std::string::npos) ++n;
    return n;
  }

  std::filesystem::path dir;
  std::vector<LogLine> log;  // before the game, which may log while it is torn down
  std::unique_ptr<GameLaunch> game;
};

}  // namespace tt::test
