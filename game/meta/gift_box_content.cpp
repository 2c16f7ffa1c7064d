/*
 * Presents a gift box that becomes available after a set number of wheel spins and can be opened
 * once. Init stores the reward and picks the locked, opened or available look, and a click records
 * the opening and posts the gift. Progress is read from the user data on each call instead of
 * being cached, so a click judges the current state rather than the one last drawn.
 */
#include "game/meta/gift_box_content.h"

#include "engine/core/game_object.h"
#include "engine/core/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/data/data_manager.h"
#include "game/meta/meta_kit.h"
#include "game/ui/ui_builder.h"

namespace tt {

namespace {

using namespace meta_kit;

// Runs for the template and again for each instantiated copy, so the click handler and part
// references belong to that copy's own component.
void BuildBox(GameObject& copy) {
  auto* rt = static_cast<RectTransform*>(copy.transform());
  rt->SetSizeDelta({GiftBoxContent::kSize, GiftBoxContent::kSize + 50});
  auto* box = copy.AddComponent<GiftBoxContent>();
  Image* art = Icon("Box", rt, box->closedBoxSpr, {GiftBoxContent::kSize, GiftBoxContent::kSize});
  // This image is the button's target graphic, so it has to receive pointer hits.
  art->raycastTarget = true;
  UIBuilder::Place(static_cast<RectTransform*>(art->transform()), {0.5f, 1}, {0.5f, 1}, {0, 0});
  Button* button = art->gameObject()->AddComponent<Button>();
  button->SetTargetGraphic(art);
  Image* icon = Icon("Icon", art->transform(), "", {78, 78});
  UIBuilder::Place(static_cast<RectTransform*>(icon->transform()), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -14});
  RectTransform* required = UIBuilder::CreateRect("Required", rt, {GiftBoxContent::kSize, 50});
  UIBuilder::Place(required, {0.5f, 0}, {0.5f, 0}, {0, 0});
  box->boxImg = art;
  box->iconImg = icon;
  box->button = button;
  box->totalSpinRequiredTxt = UIBuilder::ShadowLabel("Text", required, "", Theme::FontCaption);
  button->onClick.AddListener(box, [box] { box->Ins_Onclick(); });
}

// Without user data the count is 0, so a gift that needs at least one spin stays locked.
int32_t TotalSpins() {
  const UserData* user = DataManager::UserData();
  return user ? user->TotalSpinTime() : 0;
}

}  // namespace

GiftBoxContent* GiftBoxContent::CreateTemplate(Transform* parent) {
  RectTransform* rt = UIBuilder::CreateRect("GiftBox", parent, {kSize, kSize + 50});
  rt->gameObject()->SetInstantiateBuilder([](GameObject& copy) { BuildBox(copy); });
  BuildBox(*rt->gameObject());
  rt->gameObject()->SetActive(false);
  return rt->gameObject()->GetComponent<GiftBoxContent>();
}

bool GiftBoxContent::opened() const {
  const UserData* user = DataManager::UserData();
  return user && user->GetLuckyWheelOpenedGiftState(_gift.index);
}

// The limit is inclusive: a gift that needs 10 spins is reached at the tenth. Until Init has run,
// _set keeps the default gift from counting as reached.
bool GiftBoxContent::reached() const { return _set && TotalSpins() >= _gift.spinTimeRequiredToGetThisGift; }

void GiftBoxContent::Init(const GiftBoxReward& reward) { Init(reward, reward.item); }

void GiftBoxContent::Init(const GiftBoxReward& reward, ItemData* item) {
  _gift = reward;
  // The item passed in replaces the reward's own, also in the gift that a click posts later.
  _gift.item = item;
  _set = true;
  if (totalSpinRequiredTxt) totalSpinRequiredTxt->text = std::to_string(reward.spinTimeRequiredToGetThisGift);
  // Spins are checked first, so a box short of its count shows the lock whatever its opened state.
  if (!reached()) ShowIcon(lockIconSpr, false);
  else if (opened()) ShowIcon(tickIconSpr, false);
  else Unlock();
}

void GiftBoxContent::Unlock() {
  // The spin count is not checked here; Init tests it before calling, and other callers must do
  // the same.
  if (!_set || opened()) return;
  ShowIcon(_gift.item ? _gift.item->main : _gift.rewardSpriteIcon, true);
  // A box that can be opened says so.
  if (boxImg) DOPunchScale(boxImg->transform(), {0.18f, 0.18f, 0}, 0.5f).SetTarget(this);
}

void GiftBoxContent::Ins_Onclick() {
  UserData* user = DataManager::UserData();
  if (!user || !reached() || opened()) return;
  // Recorded before the event goes out, so another click finds the box opened and gives nothing.
  user->SetLuckyWheelOpenedGiftState(_gift.index, true);
  ShowIcon(tickIconSpr, false);
  if (boxImg) {
    // The hint punch from Unlock may still be running; ending it midway can leave an odd scale, so
    // the scale is put back to 1 before the new punch.
    Tweens::Kill(this);
    boxImg->transform()->SetLocalScale({1, 1, 1});
    DOPunchScale(boxImg->transform(), {0.3f, 0.3f, 0}, 0.45f).SetTarget(this);
  }
  EventDispatcherExtension::PostEvent(this, EventID::OnReceiverGift, _gift);
}

void GiftBoxContent::ShowIcon(const std::string& key, bool reward) {
  if (boxImg) {
    // The tick's key doubles as the opened state: it selects the open box art, while a lock or a
    // reward keeps the closed one.
    const bool open = !reward && key == tickIconSpr;
    boxImg->sprite = Art(open ? openBoxSpr : closedBoxSpr);
    boxImg->preserveAspect = true;
  }
  if (!iconImg) return;
  iconImg->sprite = Art(key);
  iconImg->preserveAspect = true;
  // If the art is missing, the icon takes the coin colour instead of showing as a white block.
  iconImg->color = iconImg->sprite ? Color::White() : Theme::Coin;
  // The reward sits in the box's opening a little larger than the badges.
  const float side = reward ? 92.f : 70.f;
  static_cast<RectTransform*>(iconImg->transform())->SetSizeDelta({side, side});
}

}  // namespace tt
