#pragma once
#include "game/data/save_data.h"

namespace tt {

// The account fields of the player record; nothing in the game sets them yet.
class UserBase {
 public:
  virtual ~UserBase() = default;
  NullableString id;
  NullableString email;
  NullableString name;
};

}  // namespace tt
