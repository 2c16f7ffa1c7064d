/*
 * Builds the shop's cells and keeps each in step with the item it shows. CreateTemplate makes an
 * inactive cell and registers BuildCell to rebuild the parts in a copy; FillData then ties the
 * cell to an item and derives picture, mark and buttons from the item's flags. Taps go the other
 * way: they change the item or the room through decor, take coins through CoinManager and store
 * the result with DataManager::Save. An enabled cell listens to the catalogs and runs FillData
 * again when its own kind changes, so the tap handlers do not call it themselves.
 */
#include "game/meta/ui_skin_child.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/data/coin_manager.h"
#include "game/meta/meta_ads.h"
#include "game/meta/meta_kit.h"
#include "game/ui/ui_builder.h"
#include "game/ui/ui_toast.h"

namespace tt {

namespace {

using namespace meta_kit;

// The picture takes 24 + 210 of the 380 height, which leaves 146 at the foot for the button or the
// in-use mark.
constexpr Vec2 kCellSize{300, 380};
const Color kSelectedBack = Color::FromRGBA8(0xE4, 0xF8, 0xE6);
const Color kNormalBack = Theme::Card;

// The cell's parts, built into each pooled copy (the pool does not carry references over).
void BuildCell(GameObject& copy, DecorKind kind) {
  auto* rt = static_cast<RectTransform*>(copy.transform());
  rt->SetSizeDelta(kCellSize);
  auto* cell = copy.AddComponent<UISkinChild>();
  cell->kind = kind;

  Image* back = UIBuilder::RoundedImage("Background", rt, kCellSize, kNormalBack, Theme::RadiusPanel);
  back->outlineWidth = 6;
  back->outlineColor = Theme::Well;
  Button* preview = back->gameObject()->AddComponent<Button>();
  preview->SetTargetGraphic(back);
  Image* picture = Icon("Picture", back->transform(), "", UISkinChild::kPictureSize);
  UIBuilder::Place(static_cast<RectTransform*>(picture->transform()), {0.5f, 1}, {0.5f, 1}, {0, -24});

  Image* inUse = UIBuilder::Chip("InUse", rt, "", Theme::Green, {170, 56});
  Localize(inUse->gameObject()->GetComponentInChildren<Text>(true), "base_InUse");
  UIBuilder::Place(static_cast<RectTransform*>(inUse->transform()), {0.5f, 0}, {0.5f, 0}, {0, 34});

  // The four buttons share one size and one spot at the foot, so at most one may be shown at a
  // time; FillData sees to that with conditions that exclude each other.
  const Vec2 buttonSize{250, Theme::ButtonHeightSmall};
  Button* gold = UIBuilder::PillButton("BtnGold", rt, "", Theme::Orange, buttonSize);
  UIBuilder::Place(gold->rectTransform(), {0.5f, 0}, {0.5f, 0}, {0, 22});
  Image* coin = Icon("Coin", gold->transform()->Find("Face") ? gold->transform()->Find("Face") : gold->transform(),
                     "icons/coin", {54, 54});
  UIBuilder::Place(static_cast<RectTransform*>(coin->transform()), {0, 0.5f}, {0, 0.5f}, {18, 0});
  Button* ads = Pill("BtnAds", rt, "base_Free", Theme::Blue, buttonSize);
  UIBuilder::Place(ads->rectTransform(), {0.5f, 0}, {0.5f, 0}, {0, 22});
  Image* video = Icon("Video", ads->transform()->Find("Face") ? ads->transform()->Find("Face") : ads->transform(),
                      "icons/ads", {46, 46});
  UIBuilder::Place(static_cast<RectTransform*>(video->transform()), {0, 0.5f}, {0, 0.5f}, {12, 0});
  // The label keeps clear of the icon at the button's left.
  for (Button* b : {gold, ads})
    if (Text* label = UIBuilder::ButtonLabel(b)) {
      auto* lrt = static_cast<RectTransform*>(label->transform());
      // Offsets are added to what the button's label already has: the text area loses 52 on the
      // left and 10 on the right, 62 in all.
      lrt->SetOffsetMin({lrt->offsetMin().x + 52, lrt->offsetMin().y});
      lrt->SetOffsetMax({lrt->offsetMax().x - 10, lrt->offsetMax().y});
    }
  Button* star = UIBuilder::PillButton("BtnStar", rt, "", Theme::Purple, buttonSize);
  UIBuilder::Place(star->rectTransform(), {0.5f, 0}, {0.5f, 0}, {0, 22});
  Button* equip = Pill("BtnEquip", rt, "base_Use", Theme::Green, buttonSize);
  UIBuilder::Place(equip->rectTransform(), {0.5f, 0}, {0.5f, 0}, {0, 22});

  Image* hand = Icon("HandTut", rt, "icons/hand", {120, 120});
  UIBuilder::Place(static_cast<RectTransform*>(hand->transform()), {1, 0}, {0.6f, 0.6f}, {-30, 50});
  hand->gameObject()->SetActive(false);

  cell->backgrounMain = back;
  cell->imgMain = picture;
  cell->selectedObj = inUse->gameObject();
  cell->btnGold = gold;
  cell->txtGold = UIBuilder::ButtonLabel(gold);
  cell->btnAds = ads;
  cell->txtAds = UIBuilder::ButtonLabel(ads);
  cell->btnStar = star;
  cell->txtStar = UIBuilder::ButtonLabel(star);
  cell->btnEquipe = equip;
  cell->_handTut = hand->gameObject();
  preview->onClick.AddListener(cell, [cell] { cell->Ins_OnSelected(); });
  // Both buy buttons lead to the same handler, which picks coins or video from the item's unlock
  // type and not from the button pressed.
  gold->onClick.AddListener(cell, [cell] { cell->Ins_OnBuy(); });
  ads->onClick.AddListener(cell, [cell] { cell->Ins_OnBuy(); });
  equip->onClick.AddListener(cell, [cell] { cell->Ins_OnEquipe(); });
  star->gameObject()->SetActive(false);
}

}  // namespace

UISkinChild* UISkinChild::CreateTemplate(DecorKind kind, Transform* parent) {
  RectTransform* rt = UIBuilder::CreateRect(std::string("Cell_") + decor::Name(kind), parent, kCellSize);
  // The builder captures only the kind, so a copy gets fresh parts and listeners that point at
  // itself instead of at the template.
  rt->gameObject()->SetInstantiateBuilder([kind](GameObject& copy) { BuildCell(copy, kind); });
  BuildCell(*rt->gameObject(), kind);
  rt->gameObject()->SetActive(false);
  return rt->gameObject()->GetComponent<UISkinChild>();
}

void UISkinChild::Awake() {}

void UISkinChild::OnEnable() {
  // A pooled cell may come back with the hand still showing from its last use.
  if (_handTut) _handTut->SetActive(false);
  for (DecorKind k : kDecorKinds) {
    // The catalog's type is a template argument while kind is a runtime value, so the cell
    // subscribes to the catalogs of all kinds and filters in the handler.
    VisitItemType(k, [this, k](auto* typeTag) {
      using T = std::remove_pointer_t<decltype(typeTag)>;
      // The arguments are ignored: a change anywhere in the kind's catalog repaints the item this
      // cell already holds.
      BaseAsset<T>::OnChanged().Subscribe(this, [this, k](T*, std::vector<T*>) {
        // Only a change of this cell's own kind concerns it.
        if (k == kind && _item) FillData(_item);
      });
    });
  }
}

void UISkinChild::OnDisable() {
  for (DecorKind k : kDecorKinds)
    VisitItemType(k, [this](auto* typeTag) {
      using T = std::remove_pointer_t<decltype(typeTag)>;
      // Must cover the same kinds as OnEnable, with the same key, or a disabled cell would go on
      // being refilled.
      BaseAsset<T>::OnChanged().UnsubscribeAll(this);
    });
}

void UISkinChild::FillData(ItemData* item) {
  // Null is stored too: the cell keeps its old look, but the tap handlers then do nothing.
  _item = item;
  if (!item) return;
  if (imgMain) {
    auto* rt = static_cast<RectTransform*>(imgMain->transform());
    // The first item stands for "no decoration": a plain mark in place of a picture.
    if (item->index == 0) {
      imgMain->sprite = Art("icons/cross");
      rt->SetSizeDelta(noDecorIconSize);
      // Centres the smaller mark where a picture would be: -24 - (210 - 90) / 2 = -84, so both
      // have their middle 129 below the cell's top.
      rt->SetAnchoredPosition({0, -24 - (kPictureSize.y - noDecorIconSize.y) / 2});
    } else {
      imgMain->sprite = Art(item->main);
      rt->SetSizeDelta(kPictureSize);
      rt->SetAnchoredPosition({0, -24});
    }
    imgMain->preserveAspect = true;
    // Without a sprite the picture becomes a plain grey ellipse.
    imgMain->shape = imgMain->sprite ? ImageShape::Rectangle : ImageShape::Ellipse;
    imgMain->color = imgMain->sprite ? Color::White() : Theme::Grey.light;
  }
  // Opened by levels won: a Gold item whose price the win count has reached is the player's.
  if (item->_unlockType == UnlockType::Gold && !item->isUnlocked) {
    // Runs before the flags are read below, so the new state shows in this same pass. With a price
    // of 5 and 5 wins the item becomes owned but not equipped, and the use button appears instead
    // of the price.
    const UserData* user = DataManager::UserData();
    if (user && user->TotalWin() >= item->_unlockPrice) {
      item->isUnlocked = true;
      item->isSelected = false;
      DataManager::Save(true);
    }
  }
  // From here the look follows from two flags: locked shows the buy button of its unlock type,
  // owned shows the use button, owned and selected shows the mark alone.
  const bool selected = item->isSelected && item->isUnlocked;
  if (selectedObj) selectedObj->SetActive(selected);
  if (backgrounMain) backgrounMain->color = selected ? kSelectedBack : kNormalBack;
  SetShown(btnGold.get(), !item->isUnlocked && item->_unlockType == UnlockType::Gold);
  if (txtGold) txtGold->text = std::to_string(item->_unlockPrice);
  SetShown(btnAds.get(), !item->isUnlocked && item->_unlockType == UnlockType::Ads);
  SetShown(btnStar.get(), false);
  if (txtStar) {
    const UserData* user = DataManager::UserData();
    txtStar->text = std::to_string(user ? user->TotalWin() : 0) + "/" + std::to_string(item->_unlockPrice);
  }
  SetShown(btnEquipe.get(), item->isUnlocked && !item->isSelected);
}

void UISkinChild::Ins_OnSelected() {
  if (kind != DecorKind::Wall || !_item) return;
  // A preview changes neither the item's flags nor the save.
  decor::SetChanged(kind, _item);
  if (OnSelected) OnSelected(_item);
}

void UISkinChild::Ins_OnEquipe() {
  if (!_item || !_item->isUnlocked) return;
  decor::SetCurrent(kind, _item);
  DataManager::Save(true);
}

// Does not save; the caller does so once its other changes are made.
void UISkinChild::Unlock(ItemData* item) {
  item->isUnlocked = true;
  decor::SetCurrent(kind, item);
}

void UISkinChild::Ins_OnBuy() {
  ItemData* item = _item;
  if (!item || item->isUnlocked) return;
  if (item->_unlockType == UnlockType::Gold) {
    const int32_t price = item->_unlockPrice;
    // A negative price is refused as well, since adding -price would then hand out coins. With 250
    // coins and a price of 300 the notice shows and nothing changes.
    if (CoinManager::totalCoin() < price || price < 0) {
      UIToast::ShowNotice(kNotEnoughMoney);
      return;
    }
    CoinManager::Add(-price);
    Unlock(item);
    UserData* user = DataManager::UserData();
    // Only the first wall bought with coins ends the tutorial; the flag is set before the event,
    // so listeners already see it done.
    if (kind == DecorKind::Wall && user && !user->isShopTutShowed) {
      user->isShopTutShowed = true;
      if (_handTut) _handTut->SetActive(false);
      EventDispatcherExtension::PostEvent(this, EventID::OnDecorTutorialComplete);
    }
    // One save at the end covers the coins, the item and the tutorial flag together.
    DataManager::Save(true);
  } else if (item->_unlockType == UnlockType::Ads) {
    // The video may end after the shop closed: the item is found again by its id.
    const DecorKind k = kind;
    const std::string id = item->id.value_or("");
    WeakRef<UISkinChild> self(this);
    MetaAds::ShowVideoReward(
        [self, k, id](int adEvent) {
          // Any outcome but success only shows its notice and leaves the item locked.
          if (adEvent != MetaAds::kShowSuccess) return MetaAds::ShowNotice(adEvent);
          ItemData* found = decor::FindById(k, id);
          if (!found) return Log::Warning("[UISkinChild] the rewarded item is gone: " + id);
          found->isUnlocked = true;
          decor::SetCurrent(k, found);
          DataManager::Save(true);
        },
        decor::UnlockPlacement(kind, item->index), "default");
  }
}

}  // namespace tt
