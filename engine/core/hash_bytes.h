#pragma once
// FNV-1a over raw bytes: a quick key for caches whose keys are plain values laid out in memory.
#include <cstddef>
#include <cstdint>

namespace tt {

inline constexpr uint64_t kHashSeed = 1469598103934665603ull;

inline uint64_t HashBytes(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

}  // namespace tt
