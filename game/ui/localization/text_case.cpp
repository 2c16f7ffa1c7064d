/*
 * Changes case one code point at a time: UTF-8 is decoded, mapped by range arithmetic and encoded
 * again. Both public functions share one loop and differ only in the mapping they pass. A byte
 * that cannot be decoded travels with its top bit set, which no mapping range matches, and is
 * written back as the same byte.
 */
#include "game/ui/localization/text_case.h"

#include <cstdint>

namespace tt {
namespace {

// One code point from s at i (advancing i); malformed bytes come back as themselves.
uint32_t Decode(std::string_view s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits give the number of bytes that follow: 0xC3 >> 5 is 6, so one. A 4
  // marks a byte that cannot start a sequence.
  size_t extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : 4;
  if (extra == 0) { ++i; return b; }
  if (extra == 4 || i + extra >= s.size()) { ++i; return 0x80000000u | b; }
  // For 0xC3 0xA9 the mask leaves 3, and (3 << 6) | 0x29 gives 0xE9, which is é.
  uint32_t cp = b & (0x3F >> extra);
  for (size_t k = 1; k <= extra; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    // Only the lead byte is consumed, so a valid character starting at the next byte is still
    // found.
    if ((c & 0xC0) != 0x80) { ++i; return 0x80000000u | b; }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += extra + 1;
  return cp;
}

void Encode(uint32_t cp, std::string& out) {
  if (cp & 0x80000000u) { out.push_back(static_cast<char>(cp & 0xFF)); return; }
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Latin Extended-A pairs its letters upper-then-lower, except 0x139..0x148 and 0x179..0x17E,
// where the pairs start on an odd code point.
bool OddUpperRange(uint32_t cp) { return (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E); }

uint32_t Upper(uint32_t cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 32;
  // 0xF7 here and 0xD7 in Lower are the division and multiplication signs, which sit inside the
  // letter ranges.
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 32;
  if (cp == 0xFF) return 0x178;
  if (cp >= 0x100 && cp <= 0x17F && cp != 0x130 && cp != 0x131 && cp != 0x138 && cp != 0x149 && cp != 0x17F) {
    bool odd = cp & 1;
    // 0x101 is odd and becomes 0x100; in the odd ranges 0x13A is even and becomes 0x139.
    return OddUpperRange(cp) ? (odd ? cp : cp - 1) : (odd ? cp - 1 : cp);
  }
  if (cp == 0x1A1 || cp == 0x1B0) return cp - 1;  // ơ ư
  if (cp >= 0x1EA0 && cp <= 0x1EFF) return cp & ~1u;  // Vietnamese letters with tone marks
  if (cp >= 0x3B1 && cp <= 0x3C9 && cp != 0x3C2) return cp - 32;
  if (cp >= 0x430 && cp <= 0x44F) return cp - 32;
  if (cp >= 0x450 && cp <= 0x45F) return cp - 80;
  return cp;
}

uint32_t Lower(uint32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 32;
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;
  // Has to come before the range test below, where the even 0x178 would turn into 0x179.
  if (cp == 0x178) return 0xFF;
  if (cp >= 0x100 && cp <= 0x17F && cp != 0x130 && cp != 0x131 && cp != 0x138 && cp != 0x149 && cp != 0x17F) {
    bool odd = cp & 1;
    return OddUpperRange(cp) ? (odd ? cp + 1 : cp) : (odd ? cp : cp + 1);
  }
  if (cp == 0x1A0 || cp == 0x1AF) return cp + 1;
  if (cp >= 0x1EA0 && cp <= 0x1EFF) return cp | 1u;
  if (cp >= 0x391 && cp <= 0x3A9 && cp != 0x3A2) return cp + 32;
  if (cp >= 0x410 && cp <= 0x42F) return cp + 32;
  if (cp >= 0x400 && cp <= 0x40F) return cp + 80;
  return cp;
}

template <class F>
std::string Map(std::string_view text, F f) {
  std::string out;
  out.reserve(text.size());
  bool inTag = false;
  size_t i = 0;
  while (i < text.size()) {
    uint32_t cp = Decode(text, i);
    // Set before '<' is written and cleared after '>', so both brackets belong to the tag. A '<'
    // that is never closed leaves the rest of the text unchanged.
    if (cp == '<') inTag = true;
    Encode(inTag ? cp : f(cp), out);
    if (cp == '>') inTag = false;
  }
  return out;
}

}  // namespace

std::string ToUpperText(std::string_view text) { return Map(text, Upper); }
std::string ToLowerText(std::string_view text) { return Map(text, Lower); }

}  // namespace tt
