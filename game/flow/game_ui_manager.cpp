/*
 * Maps each game state to the screens, music and loading display that go with it, and carries the
 * game from launch to the main screen. Start launches LoadGameData, which loads the player's data,
 * brings up the services one after the other and then either goes idle or asks for an update. From
 * there the state handlers take over. Work that has to wait runs as sequences or delayed calls,
 * which check the state or a weak reference again before they act, since both can change
 * meanwhile. The screens are weak references too, and a missing one is skipped.
 */
#include "game/flow/game_ui_manager.h"

#include <cmath>
#include <memory>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"
#include "game/util/enum_names.h"
#include "game/ads/ads_manager.h"
#include "game/audio/music_manager.h"
#include "game/audio/sound_manager.h"
#include "game/data/data_hooks.h"
#include "game/data/data_manager.h"
#include "game/data/game_config.h"
#include "game/data/user_data.h"
#include "game/flow/first_scene.h"
#include "game/flow/load_game_content.h"
#include "game/screens/ui_coin_bar.h"
#include "game/screens/ui_game_over.h"
#include "game/screens/ui_gdpr_consent.h"
#include "game/screens/ui_in_game.h"
#include "game/screens/ui_main_screen.h"
#include "game/screens/ui_pause.h"
#include "game/services/firebase_manager.h"
#include "game/services/notifi_manager.h"
#include "game/services/remote_settings.h"
#include "game/util/main_thread_dispatcher.h"
#include "game/flow/scene_helper.h"
#include "game/flow/ui_load_game.h"
#include "game/ui/popup_mes.h"
#include "game/ui/ui_manager.h"

namespace tt {

namespace {

// "sfx_crowd_applause_0" + 1..3: one of the three takes.
std::string OneOfThree(const std::string& stem) { return stem + std::to_string(Random::Range(1, 4)); }

// The configuration record as one JSON line, for the developer log.
std::string ConfigJson(GameConfig* config) {
  // The dump keeps the order in which the fields are visited. Enums are written as their numbers;
  // numbers and strings go in as they are, and other types through the library's own conversion.
  if (!config) return "null";
  nlohmann::ordered_json j;
  VisitGameConfigFields(*config, [&j](const char* name, const auto& value) {
    using V = std::decay_t<decltype(value)>;
    if constexpr (std::is_enum_v<V>) j[name] = static_cast<int64_t>(value);
    else if constexpr (std::is_arithmetic_v<V> || std::is_same_v<V, std::string>) j[name] = value;
    else j[name] = nlohmann::json(value);
  });
  return j.dump();
}

}  // namespace

// Null while no manager exists or once the screen is gone, so callers have to check.
UIMainScreen* GameUIManager::MainScreen() { return instance() ? instance()->mainScreen.get() : nullptr; }
UIGameOver* GameUIManager::GameOverScreen() { return instance() ? instance()->gameOverScreen.get() : nullptr; }
GameConfig* GameUIManager::gameConfig() { return DataManager::GameConfig(); }
UserData* GameUIManager::user() { return DataManager::UserData(); }

void GameUIManager::Awake() {
  GameManagerBase::Awake();
  // Taken before the splash appears; the minimum splash time and the load time in the log both
  // count from here.
  startLoadTime = Time::realtimeSinceStartup();
  Show(splashScreen);
}

void GameUIManager::Start() {
  GameManagerBase::Start();
  StartSequence(LoadGameData());
}

double GameUIManager::SecondsSinceStart() const { return Time::realtimeSinceStartup() - startLoadTime; }

// ---- panels

void GameUIManager::Show(const WeakRef<UIAnimation>& panel, Action onCompleted) {
  // The callback is handed to the panel, or run at once when there is none, so whatever is chained
  // to it still happens.
  if (panel) panel->Show(nullptr, std::move(onCompleted), false);
  else if (onCompleted) onCompleted();
}

void GameUIManager::Hide(const WeakRef<UIAnimation>& panel) {
  if (panel) panel->Hide();
}

void GameUIManager::ShowMain(Action onCompleted) {
  if (mainScreen) mainScreen->Show(nullptr, std::move(onCompleted));
  else if (onCompleted) onCompleted();
}
void GameUIManager::HideMain() {
  if (mainScreen) mainScreen->Hide();
}
void GameUIManager::ShowInGame() {
  if (inGameScreen) inGameScreen->Show();
}
void GameUIManager::HideInGame() {
  if (inGameScreen) inGameScreen->Hide();
}
void GameUIManager::ShowPause() {
  if (pauseScreen) pauseScreen->Show();
}
void GameUIManager::HidePause() {
  if (pauseScreen) pauseScreen->Hide();
}
void GameUIManager::ShowResult(GameState state, const EventParam& data) {
  if (gameOverScreen) gameOverScreen->Show(state, data);
}
void GameUIManager::HideResult() {
  if (gameOverScreen) gameOverScreen->Hide();
}
void GameUIManager::ShowCoinBar() {
  if (coinScreen) coinScreen->Show();
}
void GameUIManager::HideCoinBar() {
  if (coinScreen) coinScreen->Hide();
}
void GameUIManager::HideSplash() { Hide(splashScreen); }

// ---- states

void GameUIManager::LoadMain(const EventParam&) {}

void GameUIManager::IdleGame(const EventParam&) {
  // Coming back from the shop leaves the idle scene as it is; from any other state it is loaded.
  const GameState last = GameStateManager::LastState();
  if (last != GameState::InShop) SceneHelper::DoLoadScene(GameScenes::kIdle);
  // The callback below may run only after a loading wait, so it holds the manager weakly and does
  // nothing if it is gone.
  WeakRef<GameUIManager> self(this);
  Action done = [self] {
    if (!self) return;
    // The loading screen goes only when the main screen has finished showing, so no gap is seen
    // between them.
    self->ShowMain([] { UILoadGame::Hide(); });
    self->HideInGame();
    self->HideResult();
    self->ShowCoinBar();
    self->HidePause();
    auto& flags = DataManager::flags();
    if (flags.forceShowShop) {
      // Cleared first, so the request opens the shop once and the next return to idle stays on the
      // main screen.
      flags.forceShowShop = false;
      if (GameStateManager::CurrentState() == GameState::Idle) GameStateManager::InShop();
    }
  };
  // After a level the loading screen covers the change, and the screens are swapped half a second
  // later at the earliest, once loading is done. From other states they are swapped at once.
  if (last == GameState::Complete || last == GameState::GameOver || last == GameState::Next) {
    UILoadGame::Init(true);
    StartSequence(WaitForLoading(std::move(done), 0.5f));
  } else {
    done();
  }
}

void GameUIManager::LoadGame(const EventParam&) {
  Time::SetTimeScale(1);
  LoadGameContent::PrepairDataToPlay();
}

void GameUIManager::InitGame(const EventParam&) {
  for (UIAnimation* popup : UIManager::listPopup()) popup->Hide();
  // The delayed calls of WaitingGameOver have this manager as their target, so a level starting
  // anew drops a game over still pending.
  Tweens::Kill(this);
}

void GameUIManager::ReadyGame(const EventParam&) {
  WeakRef<GameUIManager> self(this);
  // The swap to the in-game screen waits until the loading screen is through; with t at 0 there is
  // no extra delay before it.
  StartSequence(WaitForLoading(
      [self] {
        if (!self) return;
        self->HideMain();
        self->ShowInGame();
        self->HideCoinBar();
      },
      0));
}

void GameUIManager::PlayGame(const EventParam&) {
  // Fresh play is where the music paused by PauseGame comes back.
  MusicManager::UnPause(1);
  ShowInGame();
}

void GameUIManager::ResumeGame(const EventParam&) {
  // The music stays paused until the next fresh play.
  ShowInGame();
  HidePause();
}

void GameUIManager::PauseGame(const EventParam&) {
  MusicManager::Pause();
  ShowPause();
}

void GameUIManager::RestartGame(const EventParam&) {
  UILoadGame::Init(true);
  // No action to run here: the sequence only takes the loading screen to its end and hides it.
  StartSequence(WaitForLoading(nullptr, 0));
  ShowInGame();
  HideCoinBar();
}

void GameUIManager::NextGame(const EventParam& data) { RestartGame(data); }

void GameUIManager::GameOver(const EventParam& data) {
  HideInGame();
  ShowResult(GameState::GameOver, data);
  ShowCoinBar();
}

void GameUIManager::CompleteGame(const EventParam& data) {
  HideInGame();
  ShowResult(GameState::Complete, data);
  ShowCoinBar();
}

void GameUIManager::WaitingGameOver(const EventParam& data) {
  MusicManager::Stop(nullptr, true, 1.5f);
  // A short slow motion as the level is lost, then normal speed for the result.
  DelayedCall(0.25f, [] {
    // Time slows from 1 to 0.25, and the completion callback sets it back to 1.
    DOValue(1, 0.25f, 0.5f, [](float v) { Time::SetTimeScale(v); })
        .SetUpdate(true)
        .OnComplete([] { Time::SetTimeScale(1); });
  }).SetTarget(this);
  SoundManager::Play(OneOfThree("sfx_crowd_oohs_0"));
  // Copied because the call below runs a second later, when the reference may no longer be valid.
  EventParam payload = data;
  // Fires only if the game still waits for its end; a state change within that second cancels the
  // result.
  DelayedCall(1.f, [payload] {
    if (GameStateManager::CurrentState() == GameState::WaitGameOver) GameStateManager::GameOver(payload);
  }).SetTarget(this);
}

void GameUIManager::WaitingGameComplete(const EventParam&) {
  SoundManager::Play(OneOfThree("sfx_crowd_applause_0"));
  MusicManager::Stop(nullptr, true, 1.5f);
}

void GameUIManager::RebornContinueGame(const EventParam&) { Reborn(); }
void GameUIManager::RebornCheckPointGame(const EventParam&) { Reborn(); }

// Both kinds of reborn take this path: the result goes away, the level is initialised again, and a
// sequence polls for the ready state to start play.
void GameUIManager::Reborn() {
  HideResult();
  GameStateManager::Init();
  StartSequence(WaitToAutoPlay());
}

void GameUIManager::GoToShop(const EventParam&) {
  HideMain();
  Show(shopScreen);
}

void GameUIManager::LuckyWheel(const EventParam&) {
  HideMain();
  Show(luckyWheelScreen);
}

// ---- waits

Sequence GameUIManager::WaitForLoading(Action action, float t) {
  // Callers that pass 0 start on the progress in the same step, without giving up a frame here.
  if (t > 0) co_await WaitSeconds{t};
  // The status stays in the player's language through the whole load.
  const std::string status = UILoadGame::LoadingStatus();
  // Progress is pushed once per frame until it reaches 1. A full bar is not enough: the screen
  // then stays up until the level's loaded flag is set as well.
  while (UILoadGame::currentProcess() < 1) {
    UILoadGame::Process(0, 1, -1, status);
    co_await WaitFrame{};
  }
  while (!DataManager::flags().isLevelLoaded) co_await WaitFrame{};
  // Hidden before the action runs, so the action may bring up screens of its own. A null action is
  // allowed.
  UILoadGame::Hide();
  if (action) action();
}

Sequence GameUIManager::WaitToAutoPlay() {
  while (GameStateManager::CurrentState() != GameState::Ready) co_await WaitSeconds{0.1};
  co_await WaitSeconds{1.5};
  GameStateManager::Play();
}

// ---- start-up

Sequence GameUIManager::WaitForConsent() {
  UserData* u = DataManager::UserData();
  // Asked once per player: a record that already has the flag passes straight through.
  if (!u || u->didShownGDPRConsent) co_return;
  UIGDPRConsent* popup = gdprConsentPopup.get();
  if (!popup) {
    // Without the popup there is nobody to answer: the question stays unasked for the next start.
    Log::Warning("[GameUIManager] no consent popup to ask with");
    co_return;
  }
  // Shared with the callback, so the flag stays valid for as long as either side holds it.
  auto answered = std::make_shared<bool>(false);
  popup->onChangedConsent.Subscribe(this, [answered] { *answered = true; });
  popup->Show();
  while (!*answered) co_await WaitFrame{};
  // The popup may have been destroyed during the wait, so the weak reference is tested again
  // instead of using the raw pointer.
  if (gdprConsentPopup) gdprConsentPopup->onChangedConsent.UnsubscribeAll(this);
  u = DataManager::UserData();
  // Records that the question was put, whatever the answer was.
  if (u) u->didShownGDPRConsent = true;
  co_await WaitSeconds{0.2};
}

Sequence GameUIManager::LoadGameData() {
  // Each step is awaited before the next begins. The user record has to exist first, because the
  // consent step and the version check below read and write it.
  co_await DataManager::DoLoad();
  bool noted = false;
  while (!DataManager::UserData()) {
    // Logged once, not on every frame of the wait.
    if (!noted) Log::Info("Load game data...");
    noted = true;
    co_await WaitFrame{};
  }
  SoundManager::LoadAllSounds();  // inside the splash second, so it delays nothing the player sees
  co_await AdsManager::DOInit();
  co_await WaitForConsent();
  co_await NotifiManager::DOInit();
  co_await CheckServicesAndFetchRemote();

  UserData& u = *DataManager::UserData();
  // The build number comes from the UI manager, or from the data hooks when there is none.
  const int bundle = UIManager::instance() ? UIManager::instance()->BundleVersion() : DataHooks::Current().BuildNumber();
  // An install version of 0 means none was recorded yet, so the player is new. The number is never
  // overwritten here: installed at 12 and now running 15, the player is tagged "Update" on this
  // and every later start of a build other than 12.
  if (u.VersionInstall() == 0) {
    u.SetVersionInstall(bundle);
    DataHooks::Current().SetUserProperty("Type", "New");
  } else if (u.VersionInstall() != bundle) {
    DataHooks::Current().SetUserProperty("Type", "Update");
  }
  // Set before the comparison with suggestUpdateVersion below, which would otherwise judge the
  // build of the previous run.
  u.SetVersionCurrent(bundle);

  while (std::floor(SecondsSinceStart()) < waitTimeForLoadAd) co_await WaitFrame{};
  // Elapsed time is rounded down in the wait above: with a limit of 1, 0.9 s counts as 0 and waits
  // on, while 1.0 s passes.
  GameStateManager::LoadMain();
  GameConfig* config = DataManager::GameConfig();
  // Equal counts as up to date: with a suggested version of 21, build 21 goes idle and build 20
  // gets the popup. Without a configuration nobody is asked.
  if (!config || u.VersionCurrent() >= config->suggestUpdateVersion) {
    GameStateManager::Idle();
    // The splash stays half a second longer to cover the main screen coming up.
    co_await WaitSeconds{0.5};
    HideSplash();
  } else {
    ForeUpdate();
  }
  // On the update path this is logged while the popup is still open, because ForeUpdate only
  // starts its sequence.
  Log::Info("loadGameIn: " + std::to_string(static_cast<int64_t>(SecondsSinceStart())) + "s");
}

Sequence GameUIManager::CheckServicesAndFetchRemote() {
  GameConfig* config = DataManager::GameConfig();
  // Sequences are named before they are awaited: GCC 12 destroys temporaries built inside a
  // co_await expression twice.
  RemoteDefaults defaults = config ? RemoteSettings::DefaultsFrom(*config) : RemoteDefaults{};
  Sequence check = FirebaseManager::DoCheckStatus(std::move(defaults), 5.f);
  co_await std::move(check);
  // The fetch may answer from a service thread: the record is written on the main thread only, and
  // the start-up goes on once it has been.
  auto written = std::make_shared<bool>(false);
  std::function<void(FirebaseStatus)> onFetched = [written](FirebaseStatus status) {
        // With no dispatcher the answer cannot reach the main thread: it is dropped, and the flag
        // is set so the start-up goes on.
        if (!MainThreadDispatcher::Exists()) {
          *written = true;
          return;
        }
        MainThreadDispatcher::Instance().Enqueue([written, status] {
          // Looked up again on the main thread, since the record may have changed since the fetch
          // began. Any status but success leaves it untouched.
          GameConfig* c = DataManager::GameConfig();
          if (status == FirebaseStatus::Success && DataManager::UserData() && c) RemoteSettings::ApplyTo(*c);
          Log::Info("DoFetchRemoteData_" + std::string(EnumName(status)) + " " + ConfigJson(c));
          *written = true;
        });
      };
  Sequence fetch = FirebaseManager::DoFetchRemoteData(std::move(onFetched), 12.0, 2.5f);
  co_await std::move(fetch);
  // The answer comes once on every path; the wait is bounded all the same, so a service that never
  // answers cannot hold the start-up.
  double waited = 0;
  // Counted in unscaled time, so a stopped game clock cannot stretch the limit of 5 seconds. An
  // answer after that is still applied when it comes; the shared flag outlives this sequence.
  while (!*written && waited < 5) {
    co_await WaitFrame{};
    waited += Time::unscaledDeltaTime();
  }
}

void GameUIManager::ForeUpdate() { StartSequence(ForeUpdateFlow()); }

Sequence GameUIManager::ForeUpdateFlow() {
  // Opening the store leaves the game where it was, so the question comes back until the player
  // picks "Later" (or closes it with the back key): the splash is never a dead end.
  for (;;) {
    // 0 is no answer, 1 is "Update", 2 is "Later". Only 1 goes round again, and each round starts
    // with a fresh value.
    auto choice = std::make_shared<int>(0);
    PopupMes::Show("New version avaiable!",
                   "We are trying to improve the game quality by updating it regularly.\nPlease update new version for the best experience!",
                   "Update", [choice] { *choice = 1; }, "Later", [choice] { *choice = 2; }, true);
    // Gives the popup a frame to open: a status still reading hidden would end the wait at once,
    // and the unanswered 0 would pass for "Later".
    co_await WaitFrame{};
    while (PopupMes::Status() != UIAnimStatus::IsHide) co_await WaitFrame{};
    // One more frame, so a button callback that arrives together with the closing is counted.
    co_await WaitFrame{};
    if (*choice != 1) break;
    const std::string url = UIManager::UrlAndroid();
    // With no address to open, the question simply appears again.
    if (!url.empty() && UIManager::instance()) UIManager::instance()->OpenUrl(url);
  }
  HideSplash();
  WeakRef<GameUIManager> self(this);
  // The idle state begins only when the main screen has finished showing, or at once if there is
  // no main screen.
  ShowMain([self] {
    if (self) GameStateManager::Idle();
  });
}

}  // namespace tt
