#pragma once
// Counters read from the save are outside input: adding to one stops at the type's bounds instead
// of overflowing (a session count of 2^31-1 would otherwise wrap to a negative one).
#include <limits>
#include <type_traits>

namespace tt {

template <class T>
constexpr T SaturatingAdd(T a, T b) {
  static_assert(std::is_integral_v<T>);
  T sum{};
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

}  // namespace tt
