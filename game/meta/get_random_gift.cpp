/*
 * Turns the free-gift event into a rewarded video and, once that succeeds, a random gift posted
 * for the reward popup. The listener is held only between OnEnable and OnDisable, and the draw
 * happens in the video's callback, so nothing is chosen before the video is watched. An empty draw
 * posts nothing.
 */
#include "game/meta/get_random_gift.h"

#include "engine/core/random.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/meta/meta_ads.h"

namespace tt {

namespace {
// The draw's k = 0..7, in this order.
constexpr LuckyRewardsTypes kGiftKinds[] = {LuckyRewardsTypes::Wall,   LuckyRewardsTypes::Floor,
                                            LuckyRewardsTypes::Windows, LuckyRewardsTypes::Ceilling,
                                            LuckyRewardsTypes::Carpet, LuckyRewardsTypes::Chair,
                                            LuckyRewardsTypes::Table,  LuckyRewardsTypes::Lamp};
}  // namespace

void GetRandomGift::OnEnable() {
  EventDispatcherExtension::RegisterListener(this, EventID::OnGetRandomGift,
                                             Callback::Of(this, &GetRandomGift::OnGetRandomGift));
}

void GetRandomGift::OnDisable() {
  EventDispatcherExtension::RemoveListener(this, EventID::OnGetRandomGift,
                                           Callback::Of(this, &GetRandomGift::OnGetRandomGift));
}

std::optional<RandomGift> GetRandomGift::Draw() const {
  // The upper bound is exclusive, so coins come up in one of nine draws.
  const int k = Random::Range(0, 9);
  RandomGift gift;
  if (k == 8) {
    gift.rewardsTypes = LuckyRewardsTypes::Coins;
    // The factor runs from 1 to 9; a 7 gives 350 coins.
    gift.rewardAmount = Random::Range(1, 10) * 50;
    gift.rewardSpriteIcon = coinIcons;
    return gift;
  }
  gift.rewardsTypes = kGiftKinds[k];
  DecorKind kind{};
  // The draw order differs from DecorKind's (k = 1 is the floor, but DecorKind 1 is the window),
  // so k can't be cast to a kind directly.
  DecorKindOf(gift.rewardsTypes, &kind);
  const std::vector<ItemData*> items = decor::Items(kind);
  // Every item but the first, which stands for no decoration.
  if (items.size() < 2) return std::nullopt;
  gift.item = items[static_cast<size_t>(Random::Range(1, static_cast<int>(items.size())))];
  gift.rewardSpriteIcon = gift.item->main;
  return gift;
}

void GetRandomGift::Ins_BtnRandomGift() {
  // The component may be destroyed while the video plays, so the callback checks this reference
  // before drawing.
  WeakRef<GetRandomGift> self(this);
  MetaAds::ShowVideoReward(
      [self](int adEvent) {
        if (adEvent != MetaAds::kShowSuccess) return MetaAds::ShowNotice(adEvent);
        if (!self) return;
        if (std::optional<RandomGift> gift = self->Draw())
          EventDispatcherExtension::PostEvent(self.get(), EventID::OnShowRewardPopup, *gift);
      },
      "free_gift", "default");
}

}  // namespace tt
