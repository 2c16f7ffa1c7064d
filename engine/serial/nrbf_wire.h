#pragma once
// The stream's building blocks for codecs that write or read one known record layout straight from
// and into their own types, without an object graph: little-endian values, length-prefixed strings
// and a class's metadata block. The general reader and writer stay the reference for what is valid.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/serial/nrbf_graph.h"
#include "engine/serial/nrbf_records.h"

namespace tt {

static_assert(std::endian::native == std::endian::little, "the wire helpers copy little-endian values in place");

class NrbfByteWriter {
 public:
  explicit NrbfByteWriter(std::vector<uint8_t>& out) : _out(out) {}

  void U8(uint8_t v) { _out.push_back(v); }
  void I32(int32_t v) { Raw(v); }
  template <class T> void Raw(T v) {
    const size_t at = _out.size();
    _out.resize(at + sizeof(T));
    std::memcpy(_out.data() + at, &v, sizeof(T));
  }
  void Bytes(const std::vector<uint8_t>& b) { _out.insert(_out.end(), b.begin(), b.end()); }
  // A 7-bit varint byte count, then the bytes; the caller has checked length and UTF-8.
  void String(std::string_view s) {
    uint32_t n = uint32_t(s.size());
    do {
      const uint8_t b = n & 0x7F;
      n >>= 7;
      U8(n ? (b | 0x80) : b);
    } while (n);
    _out.insert(_out.end(), s.begin(), s.end());
  }
  size_t size() const { return _out.size(); }

 private:
  std::vector<uint8_t>& _out;
};

// A cursor that stops at the first read past the end: every later read gives zero and ok() is false,
// so a caller checks once per record instead of per value.
class NrbfByteReader {
 public:
  explicit NrbfByteReader(std::span<const uint8_t> bytes) : _p(bytes.data()), _end(bytes.data() + bytes.size()) {}

  bool ok() const { return _ok; }
  bool atEnd() const { return _p == _end; }
  size_t left() const { return size_t(_end - _p); }

  template <class T> T Raw() {
    T v{};
    if (left() < sizeof(T)) return Fail(), v;
    std::memcpy(&v, _p, sizeof(T));
    _p += sizeof(T);
    return v;
  }
  uint8_t U8() { return Raw<uint8_t>(); }
  int32_t I32() { return Raw<int32_t>(); }

  // True when the next bytes are exactly these; consumes them then.
  bool Expect(const std::vector<uint8_t>& b) {
    if (left() < b.size() || std::memcmp(_p, b.data(), b.size()) != 0) return false;
    _p += b.size();
    return true;
  }

  // A length-prefixed string as the general reader takes it (a varint of up to five bytes, not
  // necessarily minimal); false past the end, past maxBytes or on invalid UTF-8.
  bool String(size_t maxBytes, std::string& out) {
    uint32_t length = 0;
    for (int i = 0;; ++i) {
      if (_p == _end) return Fail(), false;
      const uint8_t b = *_p++;
      if (i == 4 && (b & 0xF8)) return Fail(), false;
      length |= uint32_t(b & 0x7F) << (7 * i);
      if (!(b & 0x80)) break;
    }
    if (length > maxBytes || length > left() || !nrbf::ValidUtf8(_p, length)) return Fail(), false;
    out.assign(reinterpret_cast<const char*>(_p), length);
    _p += length;
    return true;
  }

 private:
  void Fail() {
    _ok = false;
    _p = _end;
  }

  const uint8_t* _p;
  const uint8_t* _end;
  bool _ok = true;
};

// The bytes after a ClassWithMembersAndTypes (or SystemClassWithMembersAndTypes) record's object
// id: name, member count, names, binary types, type details and, for a class of a library, the
// library id. Every class type it names lives in the one library `libraryId` stands for.
std::vector<uint8_t> NrbfClassMetadataBytes(const NrbfClassSchema& schema, int32_t libraryId);

}  // namespace tt
