#pragma once
// Values of an MS-NRBF object graph: the format's type codes, member type information and the
// tagged value a class member or array slot holds.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace tt {

class NrbfNode;
class NrbfClass;
class NrbfArray;

// PrimitiveTypeEnumeration (code 4 is unused by the format).
enum class NrbfPrimitive : uint8_t {
  Boolean = 1, Byte = 2, Char = 3, Decimal = 5, Double = 6, Int16 = 7, Int32 = 8, Int64 = 9,
  SByte = 10, Single = 11, TimeSpan = 12, DateTime = 13, UInt16 = 14, UInt32 = 15, UInt64 = 16,
  Null = 17, String = 18,
};

// BinaryTypeEnumeration: how a member or array element type is declared.
enum class NrbfBinaryType : uint8_t {
  Primitive = 0, String = 1, Object = 2, SystemClass = 3, Class = 4, ObjectArray = 5,
  StringArray = 6, PrimitiveArray = 7,
};

// A declared member or element type. Class types name their library (full assembly name);
// system classes live in the core library and carry none.
struct NrbfType {
  NrbfBinaryType binaryType = NrbfBinaryType::Object;
  NrbfPrimitive primitive = NrbfPrimitive::Null;  // for Primitive and PrimitiveArray
  std::string className;                          // for SystemClass and Class
  std::string library;                            // for Class

  static NrbfType Primitive(NrbfPrimitive p) { return {NrbfBinaryType::Primitive, p, {}, {}}; }
  static NrbfType String() { return {NrbfBinaryType::String, NrbfPrimitive::Null, {}, {}}; }
  static NrbfType Object() { return {NrbfBinaryType::Object, NrbfPrimitive::Null, {}, {}}; }
  static NrbfType SystemClass(std::string name) {
    return {NrbfBinaryType::SystemClass, NrbfPrimitive::Null, std::move(name), {}};
  }
  static NrbfType Class(std::string name, std::string library) {
    return {NrbfBinaryType::Class, NrbfPrimitive::Null, std::move(name), std::move(library)};
  }
  static NrbfType ObjectArray() { return {NrbfBinaryType::ObjectArray, NrbfPrimitive::Null, {}, {}}; }
  static NrbfType StringArray() { return {NrbfBinaryType::StringArray, NrbfPrimitive::Null, {}, {}}; }
  static NrbfType PrimitiveArray(NrbfPrimitive p) { return {NrbfBinaryType::PrimitiveArray, p, {}, {}}; }

  bool operator==(const NrbfType&) const = default;
};

// A UTF-16 code unit, as .NET's Char.
struct NrbfChar {
  char16_t value = 0;
  bool operator==(const NrbfChar&) const = default;
};

// Decimal travels as its invariant text ("-12.50").
struct NrbfDecimal {
  std::string text;
  bool operator==(const NrbfDecimal&) const = default;
};

struct NrbfTimeSpan {
  int64_t ticks = 0;
  bool operator==(const NrbfTimeSpan&) const = default;
};

enum class NrbfDateTimeKind : uint8_t { Unspecified = 0, Utc = 1, Local = 2, LocalAmbiguousDst = 3 };

// Ticks of 100 ns since 0001-01-01 in bits 0-61, the kind in bits 62-63.
struct NrbfDateTime {
  static constexpr int64_t kMaxTicks = 3155378975999999999;  // 9999-12-31 23:59:59.9999999
  int64_t ticks = 0;
  NrbfDateTimeKind kind = NrbfDateTimeKind::Unspecified;

  uint64_t ToRaw() const { return (uint64_t(ticks) & 0x3FFFFFFFFFFFFFFFull) | (uint64_t(kind) << 62); }
  static NrbfDateTime FromRaw(uint64_t raw) {
    return {int64_t(raw & 0x3FFFFFFFFFFFFFFFull), NrbfDateTimeKind(raw >> 62)};
  }
  bool operator==(const NrbfDateTime&) const = default;
};

// What a member or array slot holds: null, a primitive, a string, or an object of the graph.
// Strings carry no identity here: the reader copies shared strings, the writer gives each its own
// record.
class NrbfValue {
 public:
  using Storage = std::variant<std::monostate, bool, uint8_t, int8_t, int16_t, uint16_t, int32_t,
                               uint32_t, int64_t, uint64_t, float, double, NrbfChar, NrbfDecimal,
                               NrbfTimeSpan, NrbfDateTime, std::string, NrbfNode*>;

  NrbfValue() = default;
  template <class T, class = std::enable_if_t<std::is_constructible_v<Storage, T&&> &&
                                              !std::is_same_v<std::decay_t<T>, NrbfValue> &&
                                              !std::is_same_v<std::decay_t<T>, const char*>>>
  NrbfValue(T&& v) : _v(std::forward<T>(v)) {}
  NrbfValue(const char* text) : _v(std::string(text)) {}
  NrbfValue(std::string_view text) : _v(std::string(text)) {}
  NrbfValue(NrbfClass* node);
  NrbfValue(NrbfArray* node);

  bool IsNull() const { return std::holds_alternative<std::monostate>(_v); }
  bool IsString() const { return std::holds_alternative<std::string>(_v); }
  bool IsNode() const { return std::holds_alternative<NrbfNode*>(_v); }
  // The primitive type of a primitive value; nullopt for null, strings and objects.
  std::optional<NrbfPrimitive> primitive() const;

  template <class T> const T* If() const { return std::get_if<T>(&_v); }
  template <class T> T* If() { return std::get_if<T>(&_v); }
  const std::string* string() const { return If<std::string>(); }
  NrbfNode* node() const;
  NrbfClass* AsClass() const;
  NrbfArray* AsArray() const;

  const Storage& storage() const { return _v; }
  Storage& storage() { return _v; }

  // Values compare by content; objects by identity.
  bool operator==(const NrbfValue& o) const { return _v == o._v; }

 private:
  Storage _v;
};

// Size in bytes of a primitive on the wire; 0 for the variable-length ones (Char, Decimal) and for
// codes that are not primitives of a value.
size_t NrbfPrimitiveSize(NrbfPrimitive p);
// True for the codes that name a primitive value (not Null, String or the unused code 4).
bool NrbfIsValuePrimitive(uint8_t code);
const char* NrbfPrimitiveName(NrbfPrimitive p);

}  // namespace tt
