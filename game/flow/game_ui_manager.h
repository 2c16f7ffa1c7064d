#pragma once
// Turns state changes into screens: shows and hides the top-level screens per state, drives the
// loading screen between scenes, and runs the start-up from the splash to the main screen.
#include <functional>

#include "game/bus/game_manager_base.h"
#include "game/ui/ui_animation.h"

namespace tt {

class GameConfig;
class UIAnimation;
class UICoinBar;
class UIGameOver;
class UIGDPRConsent;
class UIInGame;
class UIMainScreen;
class UIPause;
class UserData;

class GameUIManager : public GameManagerBase<GameUIManager> {
 public:
  using Action = std::function<void()>;

  // Whole seconds, at least, between creation and leaving the splash screen.
  float waitTimeForLoadAd = 1;
  WeakRef<UIAnimation> splashScreen;
  WeakRef<UIMainScreen> mainScreen;
  WeakRef<UIInGame> inGameScreen;
  WeakRef<UIPause> pauseScreen;
  WeakRef<UIGameOver> gameOverScreen;
  WeakRef<UIGDPRConsent> gdprConsentPopup;
  // The shop and the lucky wheel come with their own screens; until then nothing answers them.
  WeakRef<UIAnimation> shopScreen;
  WeakRef<UICoinBar> coinScreen;
  WeakRef<UIAnimation> luckyWheelScreen;
  // Real seconds since start-up when the manager was created.
  double startLoadTime = 0;

  static UIMainScreen* MainScreen();
  static UIGameOver* GameOverScreen();
  static GameConfig* gameConfig();
  static UserData* user();

  // The start-up, from the data load to the main screen.
  Sequence LoadGameData();
  // The update popup; "Later" goes on to the main screen.
  void ForeUpdate();
  // Shows the loading screen's progress to the end, waits for the level, hides the screen, runs
  // action; waits t seconds first.
  Sequence WaitForLoading(Action action, float t);
  // After a reborn: once the level is ready again, waits 1.5 s and plays.
  Sequence WaitToAutoPlay();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void Start() override;

  void LoadMain(const EventParam& data) override;
  void IdleGame(const EventParam& data) override;
  void LoadGame(const EventParam& data) override;
  void InitGame(const EventParam& data) override;
  void ReadyGame(const EventParam& data) override;
  void PlayGame(const EventParam& data) override;
  void PauseGame(const EventParam& data) override;
  void ResumeGame(const EventParam& data) override;
  void RestartGame(const EventParam& data) override;
  void NextGame(const EventParam& data) override;
  void WaitingGameOver(const EventParam& data) override;
  void WaitingGameComplete(const EventParam& data) override;
  void GameOver(const EventParam& data) override;
  void CompleteGame(const EventParam& data) override;
  void RebornContinueGame(const EventParam& data) override;
  void RebornCheckPointGame(const EventParam& data) override;
  void GoToShop(const EventParam& data) override;
  void LuckyWheel(const EventParam& data) override;

 private:
  void Reborn();
  void ShowMain(Action onCompleted);
  void HideMain();
  void ShowInGame();
  void HideInGame();
  void ShowPause();
  void HidePause();
  void ShowResult(GameState state, const EventParam& data);
  void HideResult();
  void ShowCoinBar();
  void HideCoinBar();
  void HideSplash();
  Sequence ForeUpdateFlow();
  Sequence WaitForConsent();
  Sequence CheckServicesAndFetchRemote();
  double SecondsSinceStart() const;
  static void Show(const WeakRef<UIAnimation>& panel, Action onCompleted = nullptr);
  static void Hide(const WeakRef<UIAnimation>& panel);
};

}  // namespace tt
