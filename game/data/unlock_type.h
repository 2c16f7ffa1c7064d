#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "game/util/enum_names.h"

namespace tt {

// How an item is unlocked; the save file stores it as a boxed 32-bit enum.
enum class UnlockType : int32_t { None = 0, Gold = 1, Gem = 2, Ads = 3, All = 9999 };

template <>
struct EnumNames<UnlockType> {
  static constexpr std::string_view typeName = "UnlockType";
  static constexpr std::array<EnumEntry<UnlockType>, 5> entries{{
      {UnlockType::None, "None"},
      {UnlockType::Gold, "Gold"},
      {UnlockType::Gem, "Gem"},
      {UnlockType::Ads, "Ads"},
      {UnlockType::All, "All"},
  }};
};

}  // namespace tt
