#pragma once
// The result screen of a level. A win shows the coins earned and the multiplier the swinging
// slider picks (claimed free on the first two levels, by a rewarded video from then on), the
// progress towards the next bonus offer and the offers themselves; then it routes on to the next
// level, home or the shop, asking for an interstitial on the way. A loss offers a retry.
//
// Object paths (under the canvas given to Create):
//   GameOver/Win/Card/BtnClaim            claim the multiplied coins (video from level 3)
//   GameOver/Win/Card/BtnContinue         take the plain coins and go on (shows after a delay)
//   GameOver/Win/Card/Slider              the swinging multiplier
//   GameOver/Win/BtnShop                  take the coins and open the shop
//   GameOver/Lose/Card/BtnRestart         retry the level
//   GameOver/Lose/Card/BtnHome            leave the level for home
//   GameOver/Offer/Card/BtnPlayStory      play the offered premium story
//   GameOver/Offer/Card/BtnNoThanks       dismiss it (shows after a delay)
//   GameOver/DOPOffer/Card/BtnPlayDOP     try the drag mode
//   GameOver/DOPOffer/Card/BtnNoThanks    dismiss it
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "game/bus/event_param.h"
#include "game/bus/game_state.h"
#include "game/ui/ui_animation.h"

namespace tt {

class Button;
class GameObject;
class Image;
class Slider;
class Sprite;
class Text;
class Transform;

class UIGameOver : public Component {
 public:
  using Action = std::function<void()>;

  WeakRef<UIAnimation> anim;
  WeakRef<UIAnimation> animWin, animLose;
  WeakRef<UIAnimation> animOffer;
  WeakRef<Text> storyTitleTxt;
  WeakRef<Image> storyAvatarImg;
  WeakRef<Button> nextButton, noThanksBtn;
  WeakRef<UIAnimation> animDOPOffer;
  WeakRef<Button> buttonPlayDOP, nothanksDOPButton;
  WeakRef<Text> txtLevel, txtCoin, txtX5Coin;
  WeakRef<Button> backButton, restartButton, x5Button, shopButton, homeButton;
  WeakRef<GameObject> coinsRow;
  WeakRef<GameObject> imgCover, handTut, handTutObject;
  WeakRef<GameObject> premiumStoryProgressObj;
  WeakRef<Image> premiumStoryProgressImg, premiumStoryrogressBg;
  WeakRef<Text> premiumStoryProgressTxt;
  WeakRef<Image> premiumStoryProgressIcon;
  std::shared_ptr<Sprite> premiumSprite, newAdvantureSprite;
  WeakRef<GameObject> plumoWinSkel, superHerroWinSkel, plumoLoseSkel, superHerroLoseSkel;
  WeakRef<GameObject> confettiParticle;
  WeakRef<GameObject> adsImage;
  WeakRef<Slider> slider;

  int bonusAdsReward = 2;
  bool isWaitingReward = false;
  float timeDelayBtnBack = 3;
  float timeDelayNoThanks = 3;
  std::string rewardId = "rewardID";
  bool lastInterIsInPremium = false;
  int lastLevelCount = 0;
  int rebornCount = 0;

  // Builds the screen, hidden, under canvas.
  static UIGameOver* Create(Transform& canvas);
  static UIGameOver* instance();

  UIAnimStatus Status() const { return _status; }
  // Complete shows the win, GameOver the loss (with the type sound when data is present).
  void Show(GameState gameState, const EventParam& data);
  void Hide(Action onHideDone = nullptr);

  // The multiplier a slider value picks: 2 at the ends, 4 between, 6 in the middle.
  static int MultiplierFor(float v);

  // Buttons.
  void Ins_BtnClaim();
  void Btn_Back_Handle();
  void Btn_Restart_Handle();
  void HandleNextBtn();
  void Btn_Next_Handle();
  void GoToShop();
  void Ins_BtnHome();

  // Ends a finished premium story when the player leaves it by the shop or by quitting.
  void PassLevelWhenQuitAppOrPressShop();
  // Asks for an interstitial on the way; the routing never waits for it.
  void CheckToShowInterstitialAds(const std::string& item);
  void SetPremiumInfo(int story);
  void SetDOPInfo();

  // The coins of the level just played (the statistics' payout).
  static int GoldEarn();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

 private:
  void ShowResult(bool isWin);
  void SetUpOfferProgress();
  void OnResultAnimDone(bool isWin);
  void OnShowResult(bool isWin);
  void CheckOffer();
  void AddGold();
  void ContinueLater();
  void ShowContinueLater();
  void OnSliderValue(const EventParam& data);
  void OnSliderRealTime(const EventParam& data);
  void PlayPremium(int story);
  void PlayCoinEffect(int amount);
  void ShowNoThanksLater(Button* b);
  // Hides the button, then scales it in after delay seconds of real time.
  void PopInLater(Button* b, float delay, float duration, Ease ease);
  void StartShopHighlight();
  void StopShopHighlight();
  static bool OutsidePremium();
  bool Leaving() const;

  UIAnimStatus _status = UIAnimStatus::IsHide;
  float _sliderValue = 0;
  float _offerFillFrom = 0, _offerFillTo = 0;
  bool _offerBarShown = false;
  WeakRef<Text> _loseLevel;
};

}  // namespace tt
