#pragma once
// One catalog item's saved state; also the base of the catalog item records.
#include <cstdint>
#include <optional>
#include <string>

#include "game/data/unlock_type.h"

namespace tt {

// A .NET string field: null and "" are different values in the save file.
using NullableString = std::optional<std::string>;

inline bool IsNullOrEmpty(const NullableString& s) { return !s || s->empty(); }

class SaveData {
 public:
  SaveData() = default;
  SaveData(int32_t index, NullableString id, NullableString name, NullableString description, bool isSelected,
           bool isUnlocked, int32_t unlockPrice, UnlockType unlockType);
  virtual ~SaveData() = default;
  SaveData(const SaveData&) = default;
  SaveData& operator=(const SaveData&) = default;

  NullableString name;
  NullableString id;
  NullableString idThumb;
  int32_t index = 0;
  NullableString description;
  UnlockType unlockType = UnlockType::Gem;
  int32_t unlockPrice = 1;
  bool isUnlocked = false;
  bool isSelected = false;
  int32_t count = 0;
  int32_t countHit = 0;  // cleared by a catalog reset; the save file carries it but nothing reads it
  int32_t unlockPay = 0;

  bool isCanUnlock() const;

  bool operator==(const SaveData& o) const;
};

}  // namespace tt
