/*
 * Turns a JSON description of the lucky wheel into a LuckySpinAsset, with a built-in wheel to fall
 * back on. Load parses the text, reads wedges and gift boxes field by field through IntOr and
 * ReadCommon, and gathers complaints in one list. Mend then enforces the rules that span whole
 * lists, such as counts, order and indexes, and adds its own messages before the list is logged.
 * Text that cannot be read as a JSON object skips these steps and yields BuiltIn directly.
 */
#include "game/meta/lucky_spin_asset.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "game/util/file_extend.h"

namespace tt {

namespace {

using nlohmann::json;

constexpr const char* kTag = "[LuckySpinAsset] ";

// Accepts a whole number from 0 to 8 or a name, and leaves *out untouched when it returns false;
// 2.0 is neither and is refused.
bool ParseKind(const json& v, LuckyRewardsTypes* out) {
  // The position is the enum value: "Floor" sits at 2, so it reads the same as the integer 2. The
  // order must follow LuckyRewardsTypes, and the bounds 8 and 9 below must move with the length of
  // this table. Matching is exact, letter case included.
  static constexpr const char* kNames[] = {"Coins",    "Wall",  "Floor", "Windows", "Carpet",
                                           "Ceilling", "Chair", "Table", "Lamp"};
  if (v.is_number_integer()) {
    const int64_t i = v.get<int64_t>();
    if (i < 0 || i > 8) return false;
    *out = static_cast<LuckyRewardsTypes>(i);
    return true;
  }
  if (!v.is_string()) return false;
  for (int i = 0; i < 9; ++i)
    if (v.get<std::string>() == kNames[i]) {
      *out = static_cast<LuckyRewardsTypes>(i);
      return true;
    }
  return false;
}

// A 32-bit integer field, or fallback (with a complaint) when it is missing or not one.
int32_t IntOr(const json& obj, const char* key, int32_t fallback, const std::string& where,
              std::vector<std::string>& faults, bool required = true) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    if (required) faults.push_back(where + ": \"" + key + "\" is missing");
    return fallback;
  }
  // The type test comes first because get<int64_t>() throws on a string or an object. Reading 64
  // bits lets 3000000000 be seen as too large instead of wrapping.
  if (!it->is_number_integer() || it->get<int64_t>() < INT32_MIN || it->get<int64_t>() > INT32_MAX) {
    faults.push_back(where + ": \"" + key + "\" is not a 32-bit integer");
    return fallback;
  }
  return it->get<int32_t>();
}

// Fills the fields that wedges and gift boxes share. The caller sets r.index to the list position
// beforehand, as that is the fallback when the file gives no index.
template <class R>
void ReadCommon(const json& j, R& r, const std::string& where, std::vector<std::string>& faults) {
  r.index = IntOr(j, "index", r.index, where, faults, false);
  if (auto it = j.find("rewardsTypes"); it == j.end() || !ParseKind(*it, &r.rewardsTypes)) {
    faults.push_back(where + ": unknown reward kind; coins instead");
    r.rewardsTypes = LuckyRewardsTypes::Coins;
  }
  // Read after the kind, since only coins must state an amount: a chair without one gets 0 with no
  // complaint, while an unknown kind, now coins, is asked for its amount too.
  r.rewardAmount = IntOr(j, "rewardAmount", 0, where, faults, r.rewardsTypes == LuckyRewardsTypes::Coins);
  if (auto it = j.find("rewardSpriteIcon"); it != j.end() && it->is_string()) r.rewardSpriteIcon = it->get<std::string>();
  if (r.rewardSpriteIcon.empty()) r.rewardSpriteIcon = r.rewardsTypes == LuckyRewardsTypes::Coins ? "icons/coin" : "icons/gift";
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Writes *out only on success, so a caller's colour survives bad text. "#ffca28" gives 255, 202,
// 40 and the preset alpha 255; a nine-character text overwrites that alpha with its last pair.
bool ParseHexColor(const std::string& text, Color* out) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  uint8_t bytes[4] = {0, 0, 0, 255};
  for (size_t i = 1, b = 0; i < text.size(); i += 2, ++b) {
    const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[b] = static_cast<uint8_t>(hi * 16 + lo);
  }
  *out = Color::FromRGBA8(bytes[0], bytes[1], bytes[2], bytes[3]);
  return true;
}

// The result already meets what Mend enforces: eight wedges indexed 0 to 7, and three boxes
// ordered by 3, 7 and 12 spins. Edits to the tables must keep that, as Load can return this wheel
// without mending it.
std::shared_ptr<LuckySpinAsset> LuckySpinAsset::BuiltIn() {
  auto a = std::make_shared<LuckySpinAsset>();
  struct W {
    LuckyRewardsTypes kind;
    int32_t amount;
    const char* colour;
  };
  static constexpr W kBuiltIn[kWedges] = {
      {LuckyRewardsTypes::Coins, 50, "#ffca28"},  {LuckyRewardsTypes::Coins, 100, "#4fc3f7"},
      {LuckyRewardsTypes::Carpet, 0, "#81c784"},  {LuckyRewardsTypes::Coins, 200, "#f48fb1"},
      {LuckyRewardsTypes::Chair, 0, "#ba68c8"},   {LuckyRewardsTypes::Wall, 0, "#ffb74d"},
      {LuckyRewardsTypes::Lamp, 0, "#4db6ac"},    {LuckyRewardsTypes::Coins, 500, "#e57373"}};
  for (int i = 0; i < kWedges; ++i) {
    LuckySpinReward r;
    r.index = i;
    r.rewardsTypes = kBuiltIn[i].kind;
    r.rewardAmount = kBuiltIn[i].amount;
    ParseHexColor(kBuiltIn[i].colour, &r.color);
    r.rewardSpriteIcon = r.rewardsTypes == LuckyRewardsTypes::Coins ? "icons/coin" : "icons/gift";
    a->luckySpinRewards.push_back(r);
  }
  const GiftBoxReward boxes[] = {{0, 3, LuckyRewardsTypes::Coins, 300, "icons/coin", nullptr},
                                 {1, 7, LuckyRewardsTypes::Lamp, 0, "icons/gift", nullptr},
                                 {2, 12, LuckyRewardsTypes::Windows, 0, "icons/gift", nullptr}};
  a->giftBoxRewards.assign(std::begin(boxes), std::end(boxes));
  return a;
}

std::shared_ptr<LuckySpinAsset> LuckySpinAsset::Load(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  json doc;
  {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    if (in) ss << in.rdbuf();
    doc = json::parse(ss.str(), nullptr, false);
    if (!in || doc.is_discarded() || !doc.is_object()) {
      Log::Error(std::string(kTag) + name + ": " + (in ? "not a JSON object" : "cannot open the file") +
                 "; using the built-in wheel");
      return BuiltIn();
    }
  }
  std::vector<std::string> faults;
  auto a = std::make_shared<LuckySpinAsset>();
  a->timeBetweenTwoFreeSpinInSeconds =
      IntOr(doc, "timeBetweenTwoFreeSpinInSeconds", kDefaultCooldown, "the wheel", faults);
  if (auto it = doc.find("luckySpinRewards"); it != doc.end() && it->is_array()) {
    for (size_t i = 0; i < it->size(); ++i) {
      const json& j = (*it)[i];
      const std::string where = "wedge " + std::to_string(i);
      if (!j.is_object()) {
        faults.push_back(where + " is not an object");
        continue;
      }
      LuckySpinReward r;
      r.index = static_cast<int32_t>(i);
      ReadCommon(j, r, where, faults);
      const std::string colour = j.value("color", std::string{});
      if (!ParseHexColor(colour, &r.color)) faults.push_back(where + ": colour '" + colour + "' is not #rrggbb");
      a->luckySpinRewards.push_back(r);
    }
  }
  // Done here so that the swap is reported; Mend refills an empty list without a message.
  if (a->luckySpinRewards.empty()) {
    faults.push_back("no wedges; the built-in ones instead");
    a->luckySpinRewards = BuiltIn()->luckySpinRewards;
  }
  if (auto it = doc.find("giftBoxRewards"); it != doc.end() && it->is_array()) {
    for (size_t i = 0; i < it->size(); ++i) {
      const json& j = (*it)[i];
      const std::string where = "gift box " + std::to_string(i);
      if (!j.is_object()) {
        faults.push_back(where + " is not an object");
        continue;
      }
      GiftBoxReward r;
      r.index = static_cast<int32_t>(i);
      ReadCommon(j, r, where, faults);
      r.spinTimeRequiredToGetThisGift = IntOr(j, "spinTimeRequiredToGetThisGift", 0, where, faults);
      a->giftBoxRewards.push_back(r);
    }
  }
  for (std::string& m : a->Mend()) faults.push_back(std::move(m));
  for (const std::string& f : faults) Log::Warning(std::string(kTag) + name + ": " + f);
  return a;
}

std::shared_ptr<LuckySpinAsset> LuckySpinAsset::LoadFromContent() {
  return Load(FileExtend::ContentDir() / "wheel" / "lucky_spin.json");
}

// Works in place, and a second call finds nothing left to change. Counts are settled before the
// loops that follow, so these can index eight wedges and number the boxes that remain.
std::vector<std::string> LuckySpinAsset::Mend() {
  std::vector<std::string> changed;
  if (timeBetweenTwoFreeSpinInSeconds < 1) {
    changed.push_back("a cool-down of " + std::to_string(timeBetweenTwoFreeSpinInSeconds) + " s; " +
                      std::to_string(kDefaultCooldown) + " s instead");
    timeBetweenTwoFreeSpinInSeconds = kDefaultCooldown;
  }
  // Also keeps n above 0 for the modulo below.
  if (luckySpinRewards.empty()) luckySpinRewards = BuiltIn()->luckySpinRewards;
  const size_t n = luckySpinRewards.size();
  if (n != kWedges) {
    // The wheel is drawn and turned in eighths: a short list fills the wheel by repeating itself.
    changed.push_back(std::to_string(n) + " wedges; the wheel has " + std::to_string(kWedges) +
                      (n > kWedges ? ", the rest are left out" : ", the list is repeated to fill it"));
    std::vector<LuckySpinReward> eight;
    // Three wedges A, B, C become A B C A B C A B; with ten, i % n is just i and the first eight
    // stay.
    for (int i = 0; i < kWedges; ++i) eight.push_back(luckySpinRewards[static_cast<size_t>(i) % n]);
    luckySpinRewards = std::move(eight);
  }
  for (int i = 0; i < kWedges; ++i) {
    LuckySpinReward& r = luckySpinRewards[static_cast<size_t>(i)];
    // Repeated wedges are copies carrying the index of their source, and a file may give its own,
    // so position decides.
    r.index = i;
    if (r.rewardAmount < 0) {
      changed.push_back("wedge " + std::to_string(i) + " pays " + std::to_string(r.rewardAmount) + "; 0 instead");
      r.rewardAmount = 0;
    }
  }
  if (giftBoxRewards.size() > kMaxBoxes) {
    changed.push_back(std::to_string(giftBoxRewards.size()) + " gift boxes; the bar keeps the first three");
    // Cut before sorting, so file order decides which boxes stay: requirements 12, 7, 5, 1 keep
    // 12, 7, 5 and end up as 5, 7, 12.
    giftBoxRewards.resize(kMaxBoxes);
  }
  for (GiftBoxReward& b : giftBoxRewards) {
    if (b.spinTimeRequiredToGetThisGift < 0) {
      changed.push_back("gift box " + std::to_string(b.index) + " needs " +
                        std::to_string(b.spinTimeRequiredToGetThisGift) + " spins; 0 instead");
      b.spinTimeRequiredToGetThisGift = 0;
    }
    if (b.rewardAmount < 0) b.rewardAmount = 0;
  }
  // The bar runs left to right by requirement and each box owns one of the three saved flags.
  std::stable_sort(giftBoxRewards.begin(), giftBoxRewards.end(), [](const GiftBoxReward& x, const GiftBoxReward& y) {
    return x.spinTimeRequiredToGetThisGift < y.spinTimeRequiredToGetThisGift;
  });
  // Boxes listed as 12 then 3 spins, without indexes of their own, arrive here as 3 then 12 with
  // indexes 1 and 0; both are reported and renumbered 0 and 1.
  for (size_t i = 0; i < giftBoxRewards.size(); ++i) {
    if (giftBoxRewards[i].index != static_cast<int32_t>(i))
      changed.push_back("gift box " + std::to_string(giftBoxRewards[i].index) + " is number " + std::to_string(i) +
                        " on the bar");
    giftBoxRewards[i].index = static_cast<int32_t>(i);
  }
  return changed;
}

// Scans the whole list, so it does not rely on Mend's sorting; the built-in boxes give 12.
int32_t LuckySpinAsset::LargestRequirement() const {
  int32_t most = 0;
  for (const GiftBoxReward& b : giftBoxRewards) most = std::max(most, b.spinTimeRequiredToGetThisGift);
  return most;
}

}  // namespace tt
