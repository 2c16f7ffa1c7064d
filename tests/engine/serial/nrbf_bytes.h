/*
 * Appends records to one growing byte vector, with each method returning the object so that calls
 * chain in stream order. Nothing is checked, so a broken stream is as easy to write as a good one.
 */
#pragma once
// Builds NRBF streams by hand for the codec tests.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tt::nrbftest {

struct Bytes {
  std::vector<uint8_t> data;

  Bytes& U8(uint8_t v) { data.push_back(v); return *this; }
  // Copies the host's byte order, which must be little-endian to match NRBF.
  template <class T> Bytes& Raw(T v) {
    const size_t at = data.size();
    data.resize(at + sizeof(T));
    std::memcpy(data.data() + at, &v, sizeof(T));
    return *this;
  }
  Bytes& I32(int32_t v) { return Raw(v); }
  Bytes& Str(const std::string& s) {
    uint32_t n = uint32_t(s.size());
    // Seven bits at a time, low group first: 300 becomes AC 02, and an empty string still writes
    // one zero byte.
    do {
      uint8_t b = n & 0x7F;
      n >>= 7;
      U8(n ? (b | 0x80) : b);
    } while (n);
    data.insert(data.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& Header(int32_t root = 1) { return U8(0).I32(root).I32(-1).I32(1).I32(0); }
  Bytes& Library(int32_t id, const std::string& name) { return U8(12).I32(id).Str(name); }
  Bytes& End() { return U8(11); }
};

}  // namespace tt::nrbftest
