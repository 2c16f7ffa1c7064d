#pragma once
// The screens in a fresh App as the first scene holds them: the UI root, the state machine, the
// player's data, the coin manager, a language, and every screen on one canvas. The ads manager
// is replaced by a scripted network that records each request and answers as the test says.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_test_driver.h"
#include "game/bus/event_dispatcher.h"
#include "game/bus/game_state_manager.h"
#include "game/data/coin_manager.h"
#include "game/data/data_manager.h"
#include "game/data/game_statistics_manager.h"
#include "game/screens/screen_ads.h"
#include "game/screens/screen_features.h"
#include "game/screens/ui_coin_bar.h"
#include "game/screens/ui_game_over.h"
#include "game/screens/ui_gdpr_consent.h"
#include "game/screens/ui_in_game.h"
#include "game/screens/ui_main_screen.h"
#include "game/screens/ui_pause.h"
#include "game/ui/localization/localized_manager.h"
#include "game/ui/ui_builder.h"
#include "game/ui/ui_root.h"
#include "tests/game/data/data_test_app.h"

namespace tt::test {

// An ad network the test scripts: every request is written down and answered at once with the
// outcome set for its kind (or kept for later when hold is set).
struct ScriptedAds {
  struct Request {
    std::string placement, item;
    bool force = false;
  };
  std::vector<Request> videos, inters;
  std::vector<int> notices;
  std::vector<bool> consents;
  int videoOutcome = ScreenAds::kShowSuccess;
  int interOutcome = 14;  // not the time for one
  bool holdVideo = false;
  ScreenAds::Done heldVideo;

  void Install() {
    auto& ads = ScreenAds::Current();
    ads.showVideoReward = [this](ScreenAds::Done done, const std::string& p, const std::string& i) {
      videos.push_back({p, i, false});
      if (holdVideo) heldVideo = std::move(done);
      else if (done) done(videoOutcome);
    };
    ads.showInterstitial = [this](ScreenAds::Done done, const std::string& p, const std::string& i, bool force) {
      inters.push_back({p, i, force});
      if (done) done(interOutcome);
    };
    ads.showNotice = [this](int e) { notices.push_back(e); };
    ads.setConsent = [this](bool c) { consents.push_back(c); };
  }
};

class ScreensTest : public DataTest {
 protected:
  ScreensTest() : ScreensTest(false) {}
  // With a display the screens are drawn (headless, 540 × 960), for screenshots.
  explicit ScreensTest(bool withDisplay) {
    if (withDisplay) display = &app.AddModule<Display>(DisplayOptions{});
    input = &app.AddModule<InputSystem>();
    app.AddModule<UISystem>(app);
    driver = std::make_unique<UITestDriver>(app);
    input->SetScreenSize(1080, 1920);
    ads.Install();
    root = UIRoot::Build();
    GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
    GameObject::Create("LocalizedManager")->AddComponent<LocalizedManager>();
    data = GameObject::Create("DataManager")->AddComponent<DataManager>();
    data->ConfigureFromContent();
    GameObject* coinsObj = GameObject::Create("CoinManager");
    coins = coinsObj->AddComponent<CoinManager>();
    coins->particle = GameObject::Create("CoinParticle", coinsObj->transform())->AddComponent<ParticleLockAt>();
    canvas = UIBuilder::CreateCanvas("Canvas");
    Transform& c = *canvas->transform();
    inGame = UIInGame::Create(c);
    mainScreen = UIMainScreen::Create(c);
    gameOver = UIGameOver::Create(c);
    coinBar = UICoinBar::Create(c);
    pause = UIPause::Create(c);
    consent = UIGDPRConsent::Create(c);
    coinBar->AttachTo(*coins);
    data->StartSequence(DataManager::DoLoad());
    app.RunFrames(2);
  }

  UserData& user() { return *DataManager::UserData(); }
  // Steps whole frames for `seconds` of the fixed clock.
  void Run(double seconds) { app.RunFrames(static_cast<int64_t>(seconds * 60 + 0.5)); }
  bool Shown(const std::string& path) const { return driver->Find(path) != nullptr; }
  // Taps a button by its path and lets the press and release arrive.
  void Tap(const std::string& path) {
    ASSERT_TRUE(driver->IsTappable(path)) << path << " cannot be tapped";
    driver->TapAndStep(path);
  }
  std::string TextAt(const std::string& path) const {
    GameObject* obj = driver->Find(path);
    if (!obj) return "<missing " + path + ">";
    Text* t = obj->GetComponent<Text>();
    if (!t) t = obj->GetComponentInChildren<Text>();
    return t ? t->PlainText() : "<no text at " + path + ">";
  }

  Display* display = nullptr;
  InputSystem* input = nullptr;
  std::unique_ptr<UITestDriver> driver;
  ScriptedAds ads;
  UIRoot root;
  DataManager* data = nullptr;
  CoinManager* coins = nullptr;
  GameObject* canvas = nullptr;
  UIInGame* inGame = nullptr;
  UIMainScreen* mainScreen = nullptr;
  UIGameOver* gameOver = nullptr;
  UICoinBar* coinBar = nullptr;
  UIPause* pause = nullptr;
  UIGDPRConsent* consent = nullptr;
};

}  // namespace tt::test
