#pragma once
// The decoration item records: the saved fields plus the shop's unlock rule, the item's picture
// and its object template. The eight kinds share one shape and differ only in type, so each
// catalog and its change event stay apart.
#include <string>

#include "game/data/save_data.h"

namespace tt {

class ItemData : public SaveData {
 public:
  // The rule the shop, the wheel and the price queries use (the base fields are not it).
  UnlockType _unlockType = UnlockType::Gold;
  int32_t _unlockPrice = 1;
  std::string main;        // picture key: the shop thumbnail and the picture in the room
  std::string background;  // picture key
  std::string itemObject;  // object template key
};

class SkinData : public ItemData {};
class WindowsData : public ItemData {};
class FloorData : public ItemData {};
class CeillingData : public ItemData {};
class CarpetData : public ItemData {};
class ChairData : public ItemData {};
class TableData : public ItemData {};
class LampData : public ItemData {};

}  // namespace tt
