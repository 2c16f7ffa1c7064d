#pragma once
// Shows one reward (a wheel wedge, a gift box or a random gift) and lets the player take it: coins
// are credited (or tripled after a rewarded video), an item is unlocked and put in the room at once;
// either is saved at once. Rewards arrive only through the bus
// event OnShowRewardPopup; the popup listens for its whole life.
//
// Object paths (under the canvas given to Create):
//   RewardPopup/Card/Picture
//   RewardPopup/Card/Amount
//   RewardPopup/Card/BtnClaim
//   RewardPopup/Card/BtnX3      coins tripled after a video (coin rewards only)
//   RewardPopup/Card/VideoGroup/BtnClaimVideo   a wall won by a video (win rewards)
//   RewardPopup/Card/VideoGroup/BtnNoThanks     leave it
#include <optional>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/bus/event_param.h"
#include "game/meta/lucky_rewards_types.h"
#include "game/meta/lucky_spin_asset.h"
#include "game/ui/ui_animation.h"

namespace tt {

class Button;
class GameObject;
class Image;
class Text;

class RewardPopUp : public Component {
 public:
  static constexpr int kTriple = 3;

  WeakRef<UIAnimation> anim;
  WeakRef<Image> rewardImg;
  WeakRef<Text> rewardTxtValue;
  WeakRef<Button> claimRewardBtn;
  WeakRef<Button> x2RewardBtn;
  WeakRef<GameObject> watchVideoToClaimGroup;
  WeakRef<Button> claimByWatchingVideoButton;
  WeakRef<Button> noThanksButton;
  // A wall offered for a video.
  struct WinRewardDatum {
    int32_t amount = 0;
    ItemData* rewardSkinData = nullptr;
  };
  // What is shown: 0 a win reward, 1 a wheel wedge, 2 a gift box, 3 a random gift; -1 nothing.
  int32_t luckyType = -1;
  // Wheel coin rewards above this ask for an interstitial once claimed.
  static constexpr int32_t kClaimInterAbove = 200;

  static RewardPopUp* Create(Transform& canvas);
  static RewardPopUp* instance();

  const std::optional<RandomGift>& randomGift() const { return _randomGift; }
  const std::optional<LuckySpinReward>& luckyReward() const { return _luckyReward; }
  const std::optional<GiftBoxReward>& giftBox() const { return _giftBox; }
  const std::optional<WinRewardDatum>& winRewardDatum() const { return _winRewardDatum; }

  void Hide();
  void HandleClaimSpinReward();
  void HandleClaimGiftReward();
  void HandleClaimRandomGift();
  void Ins_BtnX2Click();
  void Ins_ClaimByWatchingVideo();
  void Ins_BtnCloseClick() { Hide(); }
  void Ins_NoThanks() { Hide(); }

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void OnDestroy() override;

 private:
  void OnShowRewardPopup(const EventParam& data);
  void Configure();
  void Clear();
  std::optional<LuckySpinReward> _luckyReward;
  std::optional<GiftBoxReward> _giftBox;
  std::optional<RandomGift> _randomGift;
  std::optional<WinRewardDatum> _winRewardDatum;
  bool _listening = false;
};

}  // namespace tt
