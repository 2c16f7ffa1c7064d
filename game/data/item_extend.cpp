/*
 * Purse queries and item helpers that read the player record afresh on each call, so an answer
 * follows the balance at that moment.
 */
#include "game/data/item_extend.h"

#include "game/data/data_manager.h"

namespace tt {

int32_t ItemExtend::totalCoin() {
  auto* u = DataManager::UserData();
  return u ? u->coin : 0;
}

int32_t ItemExtend::totalDiamond() {
  auto* u = DataManager::UserData();
  return u ? u->diamond : 0;
}

int32_t ItemExtend::userLevel() {
  auto* u = DataManager::UserData();
  return u ? u->level : 0;
}

bool ItemExtend::IsCanUnlock(const SaveData& item) {
  switch (item.unlockType) {
    case UnlockType::Gold: return totalCoin() >= item.unlockPrice;
    case UnlockType::Ads: return true;
    default: return false;
  }
}

// A partial copy: id, idThumb, description, count and countHit keep their defaults, so the clone
// can differ from its source under operator==.
SaveData ItemExtend::Clone(const SaveData& item) {
  SaveData copy;
  copy.index = item.index;
  copy.name = item.name;
  copy.isUnlocked = item.isUnlocked;
  copy.isSelected = item.isSelected;
  copy.unlockPay = item.unlockPay;
  copy.unlockType = item.unlockType;
  copy.unlockPrice = item.unlockPrice;
  return copy;
}

}  // namespace tt
