#pragma once
// What a wheel wedge, a gift box or a random gift hands out, and the random gift's record.
#include <cstdint>
#include <string>

#include "game/meta/decor_kind.h"

namespace tt {

enum class LuckyRewardsTypes : int32_t {
  Coins = 0, Wall = 1, Floor = 2, Windows = 3, Carpet = 4, Ceilling = 5, Chair = 6, Table = 7, Lamp = 8
};

// The decoration kind of an item reward (Coins has none: false).
bool DecorKindOf(LuckyRewardsTypes type, DecorKind* kind);

// A free gift from the main screen: coins, or one decoration item.
struct RandomGift {
  LuckyRewardsTypes rewardsTypes = LuckyRewardsTypes::Coins;
  int32_t rewardAmount = 0;
  std::string rewardSpriteIcon;  // picture key
  ItemData* item = nullptr;      // the item of an item gift (owned by its catalog)
};

}  // namespace tt
