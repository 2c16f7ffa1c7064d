#pragma once
// The lucky wheel's content: the free-spin cool-down, the eight wedges in wheel order and the gift
// boxes on the spin bar. Loaded from content/wheel/lucky_spin.json; a faulty file is mended (or
// replaced by the built-in wheel) with a log line, so the screen always has eight wedges to draw.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "game/meta/lucky_rewards_types.h"

namespace tt {

// One wedge. item is the decoration drawn for an item wedge when the wheel is built (owned by its
// catalog); coin wedges have none.
struct LuckySpinReward {
  int32_t index = 0;
  LuckyRewardsTypes rewardsTypes = LuckyRewardsTypes::Coins;
  int32_t rewardAmount = 0;
  Color color = Color::White();
  std::string rewardSpriteIcon;
  ItemData* item = nullptr;
};

// One gift box: opens once the player has spun spinTimeRequiredToGetThisGift times in all. index is
// its slot in the player's three opened-box flags.
struct GiftBoxReward {
  int32_t index = 0;
  int32_t spinTimeRequiredToGetThisGift = 0;
  LuckyRewardsTypes rewardsTypes = LuckyRewardsTypes::Coins;
  int32_t rewardAmount = 0;
  std::string rewardSpriteIcon;
  ItemData* item = nullptr;
};

struct LuckySpinAsset {
  static constexpr int kWedges = 8;
  static constexpr int kMaxBoxes = 3;  // the save keeps three opened-box flags
  static constexpr int32_t kDefaultCooldown = 1800;

  int32_t timeBetweenTwoFreeSpinInSeconds = kDefaultCooldown;
  std::vector<LuckySpinReward> luckySpinRewards;
  std::vector<GiftBoxReward> giftBoxRewards;

  // The wheel the game ships with, for a missing or unreadable file.
  static std::shared_ptr<LuckySpinAsset> BuiltIn();
  // Reads file; every fault is logged as "[LuckySpinAsset] <file>: <reason>" and mended.
  static std::shared_ptr<LuckySpinAsset> Load(const std::filesystem::path& file);
  // content/wheel/lucky_spin.json of the game's content folder.
  static std::shared_ptr<LuckySpinAsset> LoadFromContent();

  // Brings a parsed wheel to what the screen needs: exactly eight wedges indexed 0..7 (a short
  // list is repeated, a long one cut), at most three boxes indexed 0..2, sorted by requirement,
  // no negative amounts or requirements, a cool-down of at least 1 s. Returns what it changed.
  std::vector<std::string> Mend();

  // The spins that open the last box (the bar's end); 0 when no box needs any.
  int32_t LargestRequirement() const;
};

// "#rrggbb" or "#rrggbbaa"; false for anything else.
bool ParseHexColor(const std::string& text, Color* out);

}  // namespace tt
