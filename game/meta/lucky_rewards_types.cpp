/*
 * Maps a reward type to the decoration kind its item is drawn from, answering false for coins and
 * for unlisted values.
 */
#include "game/meta/lucky_rewards_types.h"

namespace tt {

bool DecorKindOf(LuckyRewardsTypes type, DecorKind* kind) {
  DecorKind k{};
  switch (type) {
    case LuckyRewardsTypes::Coins: return false;
    case LuckyRewardsTypes::Wall: k = DecorKind::Wall; break;
    case LuckyRewardsTypes::Floor: k = DecorKind::Floor; break;
    case LuckyRewardsTypes::Windows: k = DecorKind::Window; break;
    case LuckyRewardsTypes::Carpet: k = DecorKind::Carpet; break;
    case LuckyRewardsTypes::Ceilling: k = DecorKind::Ceilling; break;
    case LuckyRewardsTypes::Chair: k = DecorKind::Chair; break;
    case LuckyRewardsTypes::Table: k = DecorKind::Table; break;
    case LuckyRewardsTypes::Lamp: k = DecorKind::Lamp; break;
    default: return false;
  }
  // Written only on success, so a false answer leaves the caller's value alone; null is allowed.
  if (kind) *kind = k;
  return true;
}

}  // namespace tt
