#include "game/autoplay/spend_route.h"

#include <climits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_test_driver.h"
#include "game/data/coin_manager.h"
#include "game/data/data_manager.h"
#include "game/data/user_data.h"
#include "game/meta/lucky_spin.h"
#include "game/meta/reward_pop_up.h"
#include "game/meta/ui_popup_skin.h"
#include "game/meta/ui_skin_child.h"

namespace tt {

namespace {

constexpr const char* kTag = "[Autoplay] ";

bool Shown(const UIAnimation* anim) { return anim && anim->Status() == UIAnimStatus::IsShow; }

}  // namespace

void SpendRoute::Done() {
  _pending = false;
  _shopDone = _wheelDone = false;
  _target = nullptr;
  _action.clear();
  _triedVideo = _spinTapped = _claimed = _counted = false;
}

bool SpendRoute::Owns(GameState state) const {
  return (state == GameState::InShop && _pending) || state == GameState::LuckySpin ||
         (state == GameState::Pause && _leaving);
}

bool SpendRoute::Decide(GameState state) {
  switch (state) {
    // A next level and a retry are played in the state that loaded them.
    case GameState::Ready:
    case GameState::Play:
    case GameState::Next:
    case GameState::Restart:
      // The next level is on: home through the pause, to spend first.
      if (_pending && !_leaving && _driver.TapIfTappable(kPause)) {
        _leaving = true;
        return true;
      }
      return false;
    case GameState::Pause: return _leaving && _driver.TapIfTappable(kPauseHome);
    case GameState::Idle:
      _leaving = false;
      return _pending && AtHome();
    case GameState::InShop: return _pending && InShop();
    // The wheel is left again in any case: nothing else of the bot's knows it.
    case GameState::LuckySpin: return AtWheel();
    default: return false;
  }
}

bool SpendRoute::AtHome() {
  // The main screen first has to be in (its play button takes taps then).
  if (!_driver.IsTappable(kMainPlay)) return false;
  if (!_shopDone) {
    if (_driver.TapIfEnabled(kMainShop)) return true;
    _shopDone = true;  // still locked: nothing to buy from yet
  }
  if (!_wheelDone) {
    // The main screen flags a free spin; without one the wheel is left alone.
    if (_driver.IsVisible(kWheelNotice) && _driver.TapIfTappable(kMainWheel)) return true;
    _wheelDone = true;
  }
  Done();
  return false;
}

std::string SpendRoute::CellButton(int tab, const ItemData* item, const char* button) const {
  UIPopupSkin* shop = UIPopupSkin::instance();
  if (!shop || tab < 0 || tab >= 8) return {};
  for (UISkinChild* cell : shop->cells(kDecorKinds[static_cast<size_t>(tab)]))
    if (cell->item() == item)
      return std::string(kShopScroll) + std::to_string(tab) + "/Viewport/Content/" + cell->gameObject()->name() + "/" +
             button;
  return {};
}

bool SpendRoute::TapShopHint() {
  UIPopupSkin* shop = UIPopupSkin::instance();
  ItemData* item = shop ? shop->hintItem() : nullptr;
  if (!item || !Shown(shop->anim.get())) return false;
  // The hint lifts the button over its cover.
  if (!_driver.TapIfTappable(kShopHintButton)) return false;
  Log::Info(std::string(kTag) + "shop: the hint's " + item->id.value_or("?"));
  if (_pending && !_target) {
    _target = item;
    _action = "the hint";
  }
  return true;
}

bool SpendRoute::InShop() {
  UIPopupSkin* shop = UIPopupSkin::instance();
  // Wait for the shop to be in and its cells filled.
  if (!shop || !shop->filled() || !Shown(shop->anim.get())) return false;
  UserData* user = DataManager::UserData();
  if (!user) return false;

  if (shop->hintItem()) return TapShopHint();
  // The last tap's outcome: an item owned now counts, and is put in the room if it is not yet.
  if (_target) {
    const ItemData* item = _target;
    if (item->isUnlocked && !item->isSelected) {
      for (int k = 0; k < 8; ++k) {
        const std::string equip = CellButton(k, item, "BtnEquip");
        if (!equip.empty() && _driver.TapIfTappable(equip)) {
          _action = "BtnEquip";
          return true;
        }
      }
    }
    if (item->isUnlocked) {
      ++_items;
      if (item->id) _equipped.insert(*item->id);
      Log::Info(std::string(kTag) + "shop: " + item->id.value_or("?") + " by " + _action);
    }
    _target = nullptr;
    _shopDone = true;
  }

  if (!_shopDone) {
    // The cheapest locked item the coins pay for; else one the wins opened that was never put up;
    // else one a video opens (once a visit: the network may have none to show).
    struct Pick {
      int tab = -1;
      const ItemData* item = nullptr;
      const char* button = nullptr;
    };
    Pick buy, opened, video;
    int32_t cheapest = INT32_MAX;
    const int32_t coins = CoinManager::totalCoin();
    for (int k = 0; k < 8; ++k) {
      for (UISkinChild* cell : shop->cells(kDecorKinds[static_cast<size_t>(k)])) {
        const ItemData* item = cell->item();
        if (!item || item->index == 0) continue;
        if (!item->isUnlocked && item->_unlockType == UnlockType::Gold && item->_unlockPrice <= coins &&
            item->_unlockPrice < cheapest) {
          cheapest = item->_unlockPrice;
          buy = {k, item, "BtnGold"};
        } else if (item->isUnlocked && !item->isSelected && item->_unlockType == UnlockType::Gold &&
                   item->_unlockPrice <= user->TotalWin() && !_equipped.count(item->id.value_or("")) && !opened.item) {
          opened = {k, item, "BtnEquip"};
        } else if (!item->isUnlocked && item->_unlockType == UnlockType::Ads && !_triedVideo && !video.item) {
          video = {k, item, "BtnAds"};
        }
      }
    }
    const Pick pick = buy.item ? buy : opened.item ? opened : video;
    if (pick.item) {
      if (shop->currentTab() != pick.tab) return _driver.TapIfTappable(kShopTab + std::to_string(pick.tab));
      const std::string path = CellButton(pick.tab, pick.item, pick.button);
      if (!path.empty() && _driver.TapIfTappable(path)) {
        _target = pick.item;
        _action = pick.button;
        if (pick.item == video.item) _triedVideo = true;
        return true;
      }
    }
    // Nothing to have, or its cell is out of sight: done with the shop.
    _shopDone = true;
  }
  return _driver.TapIfTappable(kShopBack);
}

bool SpendRoute::AtWheel() {
  LuckySpin* wheel = LuckySpin::instance();
  RewardPopUp* popup = RewardPopUp::instance();
  UserData* user = DataManager::UserData();
  if (!wheel || !user) return false;
  if (popup && Shown(popup->anim.get())) {
    if (_driver.TapIfTappable(kRewardClaim)) {
      _claimed = true;
      return true;
    }
    return false;
  }
  if (wheel->isSpinning() || !Shown(wheel->anim.get())) return false;
  if (_pending && !_spinTapped) {
    if (!_driver.TapIfTappable(kWheelSpin)) return false;
    _spinTapped = true;
    _spinsAtTap = user->TotalSpinTime();
    return true;
  }
  const bool spun = _spinTapped && user->TotalSpinTime() > _spinsAtTap;
  if (spun && !_counted) {
    ++_spins;
    _counted = true;
    Log::Info(std::string(kTag) + "wheel: spin " + std::to_string(_spins));
  }
  // The reward comes a second after the wheel stops; a spin that never started is given up.
  if (spun && !_claimed) return false;
  _wheelDone = true;
  return _driver.TapIfTappable(kWheelBack);
}

}  // namespace tt
