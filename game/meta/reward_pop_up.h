#pragma once
// Shows one reward and lets the player take it: coins are credited (or tripled after a rewarded
// video), an item is unlocked and put in the room at once. Rewards arrive only through the bus
// event OnShowRewardPopup; the popup listens for its whole life.
//
// Object paths (under the canvas given to Create):
//   RewardPopup/Card/Picture
//   RewardPopup/Card/Amount
//   RewardPopup/Card/BtnClaim
//   RewardPopup/Card/BtnX3      coins tripled after a video (coin rewards only)
#include <optional>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/bus/event_param.h"
#include "game/meta/lucky_rewards_types.h"
#include "game/ui/ui_animation.h"

namespace tt {

class Button;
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
  // 3 while a random gift is shown (the wheel's kinds come with the wheel).
  int32_t luckyType = -1;

  static RewardPopUp* Create(Transform& canvas);
  static RewardPopUp* instance();

  const std::optional<RandomGift>& randomGift() const { return _randomGift; }

  void Hide();
  void HandleClaimRandomGift();
  void Ins_BtnX2Click();
  void Ins_BtnCloseClick() { Hide(); }

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void OnDestroy() override;

 private:
  void OnShowRewardPopup(const EventParam& data);
  void Configure();
  std::optional<RandomGift> _randomGift;
  bool _listening = false;
};

}  // namespace tt
