#include "game/flow/first_scene.h"

#include <vector>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"
#include "game/ads/ads_manager.h"
#include "game/audio/music_manager.h"
#include "game/audio/sound_manager.h"
#include "game/bus/game_state_manager.h"
#include "game/data/coin_manager.h"
#include "game/data/data_hooks.h"
#include "game/data/data_manager.h"
#include "game/data/game_statistics_manager.h"
#include "game/data/particle_lock_at.h"
#include "game/flow/game_core_manager.h"
#include "game/flow/game_ui_manager.h"
#include "game/flow/idle_scene.h"
#include "game/flow/load_game_content.h"
#include "game/flow/scene_helper.h"
#include "game/flow/splash_screen.h"
#include "game/flow/touch_panel_event_script.h"
#include "game/flow/ui_load_game.h"
#include "game/levels/battle_scene.h"
#include "game/levels/level_components.h"
#include "game/meta/get_random_gift.h"
#include "game/meta/lucky_spin.h"
#include "game/meta/reward_pop_up.h"
#include "game/meta/ui_popup_skin.h"
#include "game/screens/screen_features.h"
#include "game/screens/ui_coin_bar.h"
#include "game/screens/ui_game_over.h"
#include "game/screens/ui_dop_level_selection.h"
#include "game/screens/ui_gdpr_consent.h"
#include "game/screens/ui_level_selection.h"
#include "game/screens/ui_special_level_selection.h"
#include "game/screens/ui_in_game.h"
#include "game/screens/ui_main_screen.h"
#include "game/screens/ui_pause.h"
#include "game/screens/ui_settings.h"
#include "game/services/appsflyer_helper.h"
#include "game/services/firebase_manager.h"
#include "game/services/notifi_manager.h"
#include "game/ui/localization/localized_manager.h"
#include "game/ui/ui_builder.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_root.h"
#include "game/ui/ui_sound.h"
#include "game/ui/ui_toast.h"
#include "game/util/main_thread_dispatcher.h"

namespace tt {

namespace {

// Canvas order, back to front: the screens, the splash and loading screens over them, the consent
// popup over the splash, then the UI root's message popup and toasts over everything.
constexpr int kScreensOrder = 10;
constexpr int kLoadingOrder = 40;
constexpr int kConsentOrder = 60;

struct FirstSceneBuilders {
  std::vector<std::function<void()>> builders;
};

template <class T>
T* Manager(const char* name) {
  return GameObject::Create(name)->AddComponent<T>();
}

// The data layer's outside services, plugged once for the run.
void PlugDataHooks() {
  DataHooks& hooks = DataHooks::Current();
  hooks.setUserProperty = [](const std::string& name, const std::string& value) { FirebaseManager::SetUser(name, value); };
  hooks.showErrorToast = [](const std::string& text) { UIToast::ShowError(text); };
  // Told once, over whatever is on screen, without stopping the start-up.
  hooks.showProgressProblem = [](const std::string& text) { UIToast::ShowError(text); };
  hooks.deleteScreenshot = [] { UIManager::DelScreenShot(); };
  // The save and the version line must agree on the build, or every start would read as an update.
  hooks.buildNumber = [] {
    UIManager* ui = UIManager::instance();
    return ui ? ui->BundleVersion() : UIManager().BundleVersion();
  };
}

}  // namespace

void AddFirstSceneBuilder(App& app, std::function<void()> build) {
  app.Statics<FirstSceneBuilders>().builders.push_back(std::move(build));
}

void RegisterGameScenes(App& app) {
  SceneManager& scenes = app.scenes();
  scenes.AddToBuildList(GameScenes::kFirst, BuildFirstScene);
  scenes.AddToBuildList(GameScenes::kIdle, BuildIdleScene);
  scenes.AddToBuildList(GameScenes::kBattle, BuildBattleScene);
}

void BuildFirstScene(Scene&) {
  // Level objects are made from their catalog entries, so their components must be known first.
  RegisterLevelComponents();
  Manager<MainThreadDispatcher>("MainThreadDispatcher");
  Manager<GameStateManager>("GameStateManager");
  auto* data = GameObject::Create("DataManager")->AddComponent<DataManager>();
  data->ConfigureFromContent();
  Manager<GameStatisticsManager>("GameStatisticsManager");
  Manager<LocalizedManager>("LocalizedManager")->loadAtStart = true;
  Manager<MusicManager>("MusicManager");
  // The start-up indexes the sounds once the player data is in; the player need not do it again.
  Manager<SoundManager>("SoundManager")->loadAllSoundsAtStart = false;
  Manager<AdsManager>("AdsManager");
  Manager<FirebaseManager>("FirebaseManager");
  Manager<NotifiManager>("NotifiManager");
  Manager<AppsflyerHelper>("AppsFlyer");

  UIRoot::Build();  // the UI manager, the message popup and the toasts, over every canvas
  PlugDataHooks();

  Transform& screens = *UIBuilder::CreateCanvas("GameCanvas", kScreensOrder)->transform();
  UIMainScreen* mainScreen = UIMainScreen::Create(screens);
  UIInGame* inGame = UIInGame::Create(screens);
  UIPause* pause = UIPause::Create(screens);
  UISettings::Create(screens);
  UIGameOver* gameOver = UIGameOver::Create(screens);
  UIPopupSkin* shop = UIPopupSkin::Create(screens);
  LuckySpin* wheel = LuckySpin::Create(screens);  // under the reward popup it hands its rewards to
  RewardPopUp::Create(screens);
  GameObject::Create("GetRandomGift", &screens)->AddComponent<GetRandomGift>();
  UICoinBar* coinBar = UICoinBar::Create(screens);
  // The in-game screen keeps a full-screen catcher behind its buttons; touches on it start play.
  if (GameObject* panel = inGame->touchPanel.get()) panel->AddComponent<TouchPanelEventScript>();
  else TouchPanelEventScript::Create(screens);

  Transform& loading = *UIBuilder::CreateCanvas("LoadingCanvas", kLoadingOrder)->transform();
  UILoadGame::Create(loading);
  UIAnimation* splash = SplashScreen::Create(loading);
  UIGDPRConsent* consent = UIGDPRConsent::Create(*UIBuilder::CreateCanvas("ConsentCanvas", kConsentOrder)->transform());

  // Coins fly over the scene to the counter of the coin bar.
  GameObject* coins = GameObject::Create("CoinManager");
  auto* coinManager = coins->AddComponent<CoinManager>();
  coinManager->particle = GameObject::Create("CoinParticles", coins->transform())->AddComponent<ParticleLockAt>();
  coinBar->AttachTo(*coinManager);

  auto* helper = Manager<SceneHelper>("SceneHelper");
  helper->sceneDatas = {{1, GameScenes::kIdle}, {2, GameScenes::kBattle}};
  Manager<LoadGameContent>("LoadGameContent");
  Manager<GameCoreManager>("GameCoreManager");
  auto* flow = Manager<GameUIManager>("GameUIManager");
  flow->splashScreen = splash;
  flow->mainScreen = mainScreen;
  flow->inGameScreen = inGame;
  flow->pauseScreen = pause;
  flow->gameOverScreen = gameOver;
  flow->gdprConsentPopup = consent;
  flow->coinScreen = coinBar;
  flow->shopScreen = shop->anim;
  flow->luckyWheelScreen = wheel->anim;
  ScreenFeatures::Current().shop = true;
  ScreenFeatures::Current().luckyWheel = true;
  ScreenFeatures::Current().randomGift = true;
  UILevelSelection::Create(screens);
  UIDOPLevelSelection::Create(screens);
  ScreenFeatures::Current().dopMode = true;
  UISpecialLevelSelection::Create(screens);
  ScreenFeatures::Current().openPremiumSelection = [] {
    if (UISpecialLevelSelection* s = UISpecialLevelSelection::Instance()) {
      s->Show();
      s->FillData();
    }
  };
  ScreenFeatures::Current().openDopSelection = [] {
    if (UIDOPLevelSelection* s = UIDOPLevelSelection::Instance()) {
      s->Show();
      s->FillData();
    }
  };
  ScreenFeatures::Current().openLevelSelection = [] {
    if (UILevelSelection* s = UILevelSelection::Instance()) {
      s->Show();
      s->FillData();
    }
  };
  // Last, so the developer tools find every screen they reach into.
  for (const auto& build : App::Current().Statics<FirstSceneBuilders>().builders) build();
}

}  // namespace tt
