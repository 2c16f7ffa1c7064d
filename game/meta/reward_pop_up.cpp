/*
 * Builds a popup that shows a reward received by event and pays it out by a plain claim or after a
 * video. OnShowRewardPopup copies the payload into one of four optional records and sets luckyType
 * to match; Configure then chooses the widgets from that record. The payout methods take what they
 * need and call Clear before paying, so a second click finds no record and pays nothing. Payouts
 * that depend on a rewarded video finish in a callback, which may outlive the popup.
 */
#include "game/meta/reward_pop_up.h"

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/data/coin_manager.h"
#include "game/data/data_manager.h"
#include "game/meta/meta_ads.h"
#include "game/meta/meta_kit.h"
#include "game/ui/ui_builder.h"
#include "game/util/saturating.h"

namespace tt {

namespace {

using namespace meta_kit;

struct PopupStatics {
  RewardPopUp* instance = nullptr;
};
PopupStatics& S() { return App::Current().Statics<PopupStatics>(); }

// Coins added with the balance held at the int32 bounds.
int32_t Tripled(int32_t amount) {
  int32_t out = 0;
  // Sums amount kTriple times from 0 rather than multiplying, since a plain product could overflow
  // int32 before it was clamped.
  for (int i = 0; i < RewardPopUp::kTriple; ++i) out = SaturatingAdd(out, amount);
  return out;
}

}  // namespace

RewardPopUp* RewardPopUp::instance() { return S().instance; }

RewardPopUp* RewardPopUp::Create(Transform& canvas) {
  UIAnimation* anim = PopupPanel("RewardPopup", canvas);
  Transform* root = anim->transform();
  Image* dim = UIBuilder::RoundedImage("Dim", root, {0, 0}, Theme::Overlay, 0);
  static_cast<RectTransform*>(dim->transform())->Stretch();
  RectTransform* card = UIBuilder::Card("Card", root, {820, 900});
  RectTransform* titleRt = UIBuilder::CreateRect("Title", card, {720, 110});
  UIBuilder::Place(titleRt, {0.5f, 1}, {0.5f, 1}, {0, -50});
  Localize(UIBuilder::Label("Text", titleRt, "", Theme::FontTitle, Theme::Ink, TextAnchor::MiddleCenter, true,
                            Theme::DisplayFont),
           "base_Congratulations");
  Image* glow = UIBuilder::RoundedImage("Glow", card, {380, 380}, Theme::Yellow.light, 190);
  glow->shape = ImageShape::Ellipse;
  // The glow is decoration, 380 wide around a 300 picture with the same centre, and must not catch
  // clicks.
  glow->raycastTarget = false;
  UIBuilder::Place(static_cast<RectTransform*>(glow->transform()), {0.5f, 1}, {0.5f, 0.5f}, {0, -360});
  Image* picture = Icon("Picture", card, "icons/gift", {300, 300});
  UIBuilder::Place(static_cast<RectTransform*>(picture->transform()), {0.5f, 1}, {0.5f, 0.5f}, {0, -360});
  RectTransform* amountRt = UIBuilder::CreateRect("Amount", card, {600, 90});
  UIBuilder::Place(amountRt, {0.5f, 1}, {0.5f, 0.5f}, {0, -590});
  Text* amount = UIBuilder::Label("Text", amountRt, "", Theme::FontHeading, Theme::Ink);

  Button* claim = Pill("BtnClaim", card, "base_Claim", Theme::Green, {340, Theme::ButtonHeight});
  // The claim button's right edge stands 15 left of the card's centre line and the tripling
  // button's left edge 15 right of it, a gap of 30; together they take 340 + 30 + 340 = 710 of the
  // card's 820.
  UIBuilder::Place(claim->rectTransform(), {0.5f, 0}, {1, 0}, {-15, 60});
  Button* triple = UIBuilder::PillButton("BtnX3", card, "", Theme::Orange, {340, Theme::ButtonHeight});
  UIBuilder::Place(triple->rectTransform(), {0.5f, 0}, {0, 0}, {15, 60});
  Transform* face = triple->transform()->Find("Face") ? triple->transform()->Find("Face") : triple->transform();
  Image* video = Icon("Video", face, "icons/ads", {60, 60});
  UIBuilder::Place(static_cast<RectTransform*>(video->transform()), {0, 0.5f}, {0, 0.5f}, {24, 0});
  if (Text* label = UIBuilder::ButtonLabel(triple)) {
    // The label is built from the same constant that Tripled uses, so the promise and the payout
    // change together.
    label->text = "x" + std::to_string(kTriple);
    auto* lrt = static_cast<RectTransform*>(label->transform());
    lrt->SetOffsetMin({lrt->offsetMin().x + 60, lrt->offsetMin().y});
  }

  // A wall offered for a video: its own pair of buttons in place of the claim and the tripling.
  RectTransform* videoGroup = UIBuilder::CreateRect("VideoGroup", card, {720, 270});
  UIBuilder::Place(videoGroup, {0.5f, 0}, {0.5f, 0}, {0, 24});
  Button* byVideo = Pill("BtnClaimVideo", videoGroup, "base_Claim", Theme::Orange, {420, Theme::ButtonHeight});
  UIBuilder::Place(byVideo->rectTransform(), {0.5f, 1}, {0.5f, 1}, {0, 0});
  Transform* vface = byVideo->transform()->Find("Face") ? byVideo->transform()->Find("Face") : byVideo->transform();
  Image* vicon = Icon("Video", vface, "icons/ads", {60, 60});
  UIBuilder::Place(static_cast<RectTransform*>(vicon->transform()), {0, 0.5f}, {0, 0.5f}, {24, 0});
  Button* noThanks = Pill("BtnNoThanks", videoGroup, "base_NoThanks", Theme::Grey, {300, Theme::ButtonHeightSmall});
  UIBuilder::Place(noThanks->rectTransform(), {0.5f, 0}, {0.5f, 0}, {0, 0});
  videoGroup->gameObject()->SetActive(false);

  auto* popup = anim->gameObject()->AddComponent<RewardPopUp>();
  popup->watchVideoToClaimGroup = videoGroup->gameObject();
  popup->claimByWatchingVideoButton = byVideo;
  popup->noThanksButton = noThanks;
  byVideo->onClick.AddListener(popup, [popup] { popup->Ins_ClaimByWatchingVideo(); });
  noThanks->onClick.AddListener(popup, [popup] { popup->Ins_NoThanks(); });
  S().instance = popup;
  popup->anim = anim;
  popup->rewardImg = picture;
  popup->rewardTxtValue = amount;
  popup->claimRewardBtn = claim;
  popup->x2RewardBtn = triple;
  claim->onClick.AddListener(popup, [popup] {
    // One listener serves three rewards by reading luckyType at click time; the numbers are those
    // set in OnShowRewardPopup. A win reward (0) or none (-1) just closes.
    switch (popup->luckyType) {
      case 1: return popup->HandleClaimSpinReward();
      case 2: return popup->HandleClaimGiftReward();
      case 3: return popup->HandleClaimRandomGift();
      default: return popup->Hide();
    }
  });
  triple->onClick.AddListener(popup, [popup] { popup->Ins_BtnX2Click(); });
  // Rewards can arrive while the popup is hidden (its object inactive): it listens for its life.
  EventDispatcherExtension::RegisterListener(popup, EventID::OnShowRewardPopup,
                                             Callback::Of(popup, &RewardPopUp::OnShowRewardPopup));
  popup->_listening = true;
  return popup;
}

void RewardPopUp::OnDestroy() {
  if (_listening)
    EventDispatcherExtension::RemoveListener(this, EventID::OnShowRewardPopup,
                                             Callback::Of(this, &RewardPopUp::OnShowRewardPopup));
  // A later Create may have put another popup here, and that one must stay.
  if (S().instance == this) S().instance = nullptr;
}

// Empties the four records together with luckyType, since the handlers test the records while the
// claim button tests the number.
void RewardPopUp::Clear() {
  _luckyReward.reset();
  _giftBox.reset();
  _randomGift.reset();
  _winRewardDatum.reset();
  luckyType = -1;
}

// Clearing first means at most one record is set, which Configure and the handlers rely on; a new
// event replaces a reward that is still unclaimed.
void RewardPopUp::OnShowRewardPopup(const EventParam& data) {
  Clear();
  if (const auto* win = data.TryGet<WinRewardDatum>()) {
    _winRewardDatum = *win;
    luckyType = 0;
  } else if (const auto* wedge = data.TryGet<LuckySpinReward>()) {
    _luckyReward = *wedge;
    luckyType = 1;
  } else if (const auto* box = data.TryGet<GiftBoxReward>()) {
    _giftBox = *box;
    luckyType = 2;
  } else if (const RandomGift* gift = data.TryGet<RandomGift>()) {
    _randomGift = *gift;
    luckyType = 3;
  }
  // The widgets are set before the panel is shown, so it does not open on the previous reward.
  Configure();
  if (anim) anim->Show();
}

namespace {

// The shown reward, whichever kind of record holds it.
struct Shown {
  LuckyRewardsTypes type = LuckyRewardsTypes::Coins;
  int32_t amount = 0;
  std::string icon;
  ItemData* item = nullptr;
};

template <class R>
Shown ShownOf(const R& r) {
  // An item's own art wins over the icon named in the record. The template needs just these four
  // field names, which lets it serve wedges, boxes and random gifts alike.
  return {r.rewardsTypes, r.rewardAmount, r.item ? r.item->main : r.rewardSpriteIcon, r.item};
}

// Coins are credited; an item is owned and put in the room. Saved at once either way.
void Credit(const Shown& r, Transform* from) {
  DecorKind kind{};
  if (r.type == LuckyRewardsTypes::Coins) {
    CoinManager::Add(r.amount, from);
  } else if (DecorKindOf(r.type, &kind) && r.item) {
    // The copied records hold a pointer to the item, so this unlocks the shared item and not a
    // copy.
    r.item->isUnlocked = true;
    decor::SetCurrent(kind, r.item);
  }
  DataManager::Save(true);
}

}  // namespace

void RewardPopUp::Configure() {
  // A win reward is taken by video (or left); the others are claimed free.
  const bool win = _winRewardDatum.has_value();
  if (watchVideoToClaimGroup) watchVideoToClaimGroup->SetActive(win);
  // luckyType is above 0 for a wedge, box or random gift; 0 is a win and -1 means there is nothing
  // to claim.
  SetShown(claimRewardBtn.get(), !win && luckyType > 0);
  if (win) {
    SetShown(x2RewardBtn.get(), false);
    if (rewardTxtValue) rewardTxtValue->gameObject()->SetActive(false);
    if (rewardImg) {
      const ItemData* wall = _winRewardDatum->rewardSkinData;
      rewardImg->sprite = wall ? Art(wall->main) : nullptr;
      rewardImg->preserveAspect = true;
      rewardImg->color = rewardImg->sprite ? Color::White() : Theme::Coin;
    }
    return;
  }
  std::optional<Shown> shown;
  if (_luckyReward) shown = ShownOf(*_luckyReward);
  else if (_giftBox) shown = ShownOf(*_giftBox);
  else if (_randomGift) shown = ShownOf(*_randomGift);
  if (!shown) return;
  const bool coins = shown->type == LuckyRewardsTypes::Coins;
  if (rewardImg) {
    // The wheel's coin pictures carry their amount; here the amount is written under a plain pile.
    const bool wheelCoins = coins && shown->icon.rfind("wheel/coins_", 0) == 0;
    // "wheel/coins_500" becomes "wheel/coins", while "icons/coin" lacks the prefix and is used as
    // it is.
    rewardImg->sprite = Art(wheelCoins ? std::string("wheel/coins") : shown->icon);
    rewardImg->preserveAspect = true;
    rewardImg->color = rewardImg->sprite ? Color::White() : Theme::Coin;
  }
  if (rewardTxtValue) {
    rewardTxtValue->text = std::to_string(shown->amount);
    rewardTxtValue->gameObject()->SetActive(coins);
  }
  // The tripling button appears for coins only, as an item has no amount to multiply;
  // Ins_BtnX2Click repeats the test.
  SetShown(x2RewardBtn.get(), coins);
  // Alone, the claim button stands in the middle; beside the tripling button, to its left.
  if (claimRewardBtn)
    UIBuilder::Place(claimRewardBtn->rectTransform(), {0.5f, 0}, {coins ? 1.f : 0.5f, 0}, {coins ? -15.f : 0.f, 60});
}

void RewardPopUp::Hide() {
  if (anim) anim->Hide();
}

// The record is copied and cleared before the event and the credit, so a second click, or a
// listener that calls back into the popup, cannot pay the same wedge twice.
void RewardPopUp::HandleClaimSpinReward() {
  if (!_luckyReward) return;
  const LuckySpinReward reward = *_luckyReward;
  Clear();
  EventDispatcherExtension::PostEvent(this, EventID::OnClaimReward, reward);
  Credit(ShownOf(reward), rewardImg ? rewardImg->transform() : nullptr);
  // Strictly above the limit: a wedge paying exactly kClaimInterAbove brings no interstitial. The
  // amount is part of the placement name, so 500 would give "Claim_Coin_500".
  if (reward.rewardsTypes == LuckyRewardsTypes::Coins && reward.rewardAmount > kClaimInterAbove)
    MetaAds::ShowInterstitial(nullptr, "Claim_Coin_" + std::to_string(reward.rewardAmount), "default", false);
  Hide();
}

void RewardPopUp::HandleClaimGiftReward() {
  if (!_giftBox) return;
  const GiftBoxReward gift = *_giftBox;
  Clear();
  EventDispatcherExtension::PostEvent(this, EventID::OnClaimGiftBox, gift);
  Credit(ShownOf(gift), rewardImg ? rewardImg->transform() : nullptr);
  Hide();
}

void RewardPopUp::HandleClaimRandomGift() {
  if (!_randomGift) return;
  const RandomGift gift = *_randomGift;
  Clear();
  // Shares the event ID with gift boxes; the payload type, RandomGift instead of GiftBoxReward, is
  // what tells the two apart.
  EventDispatcherExtension::PostEvent(this, EventID::OnClaimGiftBox, gift);
  Credit(ShownOf(gift), rewardImg ? rewardImg->transform() : nullptr);
  Hide();
}

// The callback holds the wall pointer and not the popup, so the prize does not depend on the popup
// still existing; the item itself must live until the video ends.
void RewardPopUp::Ins_ClaimByWatchingVideo() {
  if (!_winRewardDatum) return;
  ItemData* wall = _winRewardDatum->rewardSkinData;
  Clear();
  MetaAds::ShowVideoReward(
      [wall](int adEvent) {
        if (adEvent == MetaAds::kShowSuccess && wall) {
          // Won, so owned: the room never shows a wall the shop still sells.
          wall->isUnlocked = true;
          decor::SetCurrent(DecorKind::Wall, wall);
          DataManager::Save(true);
        }
        MetaAds::ShowNotice(adEvent);
      },
      "win_claim_reward", "default");
  Hide();
}

// Multiplies by kTriple, whatever the X2 in the names says. Looks through the records in the same
// order as Configure, and turns away items and a reward that was already taken.
void RewardPopUp::Ins_BtnX2Click() {
  std::optional<Shown> shown;
  if (_luckyReward) shown = ShownOf(*_luckyReward);
  else if (_giftBox) shown = ShownOf(*_giftBox);
  else if (_randomGift) shown = ShownOf(*_randomGift);
  if (!shown || shown->type != LuckyRewardsTypes::Coins) return;
  // Taken now: the popup closes while the video plays; a watched video triples the coins. The
  // wedge or box itself keeps its amount for the next time it comes up.
  const int32_t amount = shown->amount;
  Clear();
  // The video may end after the popup is destroyed, so the callback tests self before touching a
  // widget; amount is captured by value, so the coins are credited either way.
  WeakRef<RewardPopUp> self(this);
  MetaAds::ShowVideoReward(
      [self, amount](int adEvent) {
        if (adEvent == MetaAds::kShowSuccess) {
          // This replaces the plain amount instead of adding to it: 100 coins pay 100 times
          // kTriple in total.
          const int32_t tripled = Tripled(amount);
          if (self && self->rewardTxtValue) self->rewardTxtValue->text = std::to_string(tripled);
          if (self) EventDispatcherExtension::PostEvent(self.get(), EventID::OnX2Coin, tripled);
          CoinManager::Add(tripled, self && self->rewardImg ? self->rewardImg->transform() : nullptr);
        } else {
          // A video that was not watched leaves the plain reward, never nothing.
          CoinManager::Add(amount);
        }
        // Both branches have changed the balance, so one save after them covers both.
        DataManager::Save(true);
        MetaAds::ShowNotice(adEvent);
      },
      "x2_lucky_coin", "default");
  Hide();
}

}  // namespace tt
