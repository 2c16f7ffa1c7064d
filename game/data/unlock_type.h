#pragma once
#include <cstdint>

namespace tt {

// How an item is unlocked; the save file stores it as a boxed 32-bit enum.
enum class UnlockType : int32_t { None = 0, Gold = 1, Gem = 2, Ads = 3, All = 9999 };

}  // namespace tt
