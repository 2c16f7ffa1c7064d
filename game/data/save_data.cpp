/*
 * Construction and field-by-field comparison of an item record, with the unlock question passed on
 * to ItemExtend.
 */
#include "game/data/save_data.h"

#include "game/data/item_extend.h"

namespace tt {

SaveData::SaveData(int32_t index_, NullableString id_, NullableString name_, NullableString description_,
                   bool isSelected_, bool isUnlocked_, int32_t unlockPrice_, UnlockType unlockType_)
    : name(std::move(name_)), id(std::move(id_)), index(index_), description(std::move(description_)),
      unlockType(unlockType_), unlockPrice(unlockPrice_), isUnlocked(isUnlocked_), isSelected(isSelected_) {}

// Judges by the base unlockType and unlockPrice, even when called on an ItemData.
bool SaveData::isCanUnlock() const { return ItemExtend::IsCanUnlock(*this); }

bool SaveData::operator==(const SaveData& o) const {
  // The strings compare as optionals, so null and "" count as different.
  return name == o.name && id == o.id && idThumb == o.idThumb && index == o.index && description == o.description &&
         unlockType == o.unlockType && unlockPrice == o.unlockPrice && isUnlocked == o.isUnlocked &&
         isSelected == o.isSelected && count == o.count && countHit == o.countHit && unlockPay == o.unlockPay;
}

}  // namespace tt
