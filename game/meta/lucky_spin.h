#pragma once
// The lucky wheel: eight wedges of coins or decoration, one free spin per cool-down (counted down
// across quits through the player's remainSpinTime and timeOnQuitSpinner), a spin for a rewarded
// video at any time, and a bar of gift boxes that open with the total number of spins. The wedge
// is drawn by weight before the wheel turns; the wheel then turns to it. Rewards go to the reward
// popup over the bus. Shown when the state machine enters LuckySpin; leaving returns to Idle.
//
// Object paths (under the canvas given to Create):
//   LuckySpin/BtnBack                       leave the wheel
//   LuckySpin/Wheel/Content/Wedge           the turning wedges
//   LuckySpin/Timer/Text                    the free-spin count-down or "Spin now"
//   LuckySpin/Buttons/BtnSpin               the free spin
//   LuckySpin/Buttons/BtnAdsSpin            a spin for a rewarded video
//   LuckySpin/GiftBar/Boxes/GiftBox/Box     a gift box (tap to open)
#include <array>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/core/tween.h"
#include "game/bus/event_param.h"
#include "game/meta/lucky_spin_asset.h"
#include "game/ui/ui_animation.h"

namespace tt {

class Button;
class GameObject;
class GiftBoxContent;
class Image;
class RectTransform;
class SpinContent;
class Text;
class Transform;

class LuckySpin : public Component {
 public:
  // How often each wedge comes up, by position. Their single-precision sum is just under 1.
  static constexpr std::array<float, LuckySpinAsset::kWedges> kProbabilities{0.2f,    0.2f,    0.2f,    0.0875f,
                                                                             0.0875f, 0.0875f, 0.0875f, 0.05f};
  static constexpr int kFullTurns = 3960;  // eleven turns before the wheel settles

  WeakRef<UIAnimation> anim;
  std::shared_ptr<LuckySpinAsset> spinAsset;
  WeakRef<GameObject> wedgeTemplate;
  WeakRef<GameObject> giftBoxTemplate;
  WeakRef<RectTransform> contentContainer;
  WeakRef<RectTransform> giftBoxContainer;
  WeakRef<Image> giftBoxProgressImg;
  WeakRef<RectTransform> currentProgressImg;
  WeakRef<Text> timerTxt;
  WeakRef<Button> btnSpin;
  WeakRef<Button> btnAdsSpin;
  WeakRef<Button> btnBack;
  float timeSpin = 15;
  float timeAnimateSliderValue = 0.25f;
  std::array<float, LuckySpinAsset::kWedges> probabilities = kProbabilities;

  // Builds the screen, hidden, under canvas; the asset is the content's wheel when none is given.
  static LuckySpin* Create(Transform& canvas, std::shared_ptr<LuckySpinAsset> asset = nullptr);
  static LuckySpin* instance();

  // The first wedge whose running total of weights reaches r; a draw past the total (r of 1
  // against a sum just under it) takes the last wedge that has any weight.
  static int PickWedge(std::span<const float> weights, float r);
  // Degrees the wheel must settle further to go from wedge `from` to wedge `to` of n.
  static int SettleDegrees(int from, int to, int n, int ownTurn);

  // Builds the wheel and the bar the first time; refreshes the free spin every time.
  void FillData();
  void Ins_BtnSpinClick();
  void Ins_BtnAdsSpinClick();
  // Draws the wedge the next spin lands on.
  const LuckySpinReward& GetRandomGift();
  void Show();
  // Leaves the wheel for the main screen (not while it turns).
  void Hide();

  bool isSpinning() const { return _isSpinning; }
  bool built() const { return !_giftBoxContents.empty() || !_wedges.empty(); }
  const LuckySpinReward* currentReward() const { return _currentReward; }
  int targetAngle() const { return _targetAngle; }
  float wheelAngle() const { return _angle; }
  const std::vector<SpinContent*>& wedges() const { return _wedges; }
  const std::vector<GiftBoxContent*>& giftBoxContents() const { return _giftBoxContents; }
  // The bar's fill, 0..1.
  float barValue() const { return _barValue; }

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Build();
  ItemData* DrawItem(LuckyRewardsTypes type) const;
  void RefreshFreeSpin();
  void StartCountdown();
  Sequence Countdown();
  void ShowSpinNow();
  void ShowRemaining(int32_t seconds);
  void SpinTo(int index);
  void UpdateBar();
  void SetBar(float value);
  void ClosePanel();
  void OnSpinDone(const EventParam& data);
  void OnReceiverGift(const EventParam& data);

  std::vector<LuckySpinReward> _rewards;
  std::vector<SpinContent*> _wedges;
  std::vector<GiftBoxContent*> _giftBoxContents;
  const LuckySpinReward* _currentReward = nullptr;
  int _currentIndex = 0;
  int _targetAngle = 0;
  float _angle = 0;
  float _barValue = 0;
  bool _isSpinning = false;
  bool _listening = false;
  SequenceHandle _countdown;
  Tween _barTween;
};

}  // namespace tt
