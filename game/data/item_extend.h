#pragma once
// Small helpers over item records and the player's purse.
#include <cstdint>

#include "game/data/save_data.h"

namespace tt {

struct ItemExtend {
  // 0 before the data is loaded.
  static int32_t totalCoin();
  static int32_t totalDiamond();
  static int32_t userLevel();
  // Gold items when the purse holds their base price; Ads items always.
  static bool IsCanUnlock(const SaveData& item);
  static SaveData Clone(const SaveData& item);
};

}  // namespace tt
