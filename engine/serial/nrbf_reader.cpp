/*
 * Decodes NRBF records into a graph in one forward pass, followed by a step that fills in
 * references. Run checks the header, dispatches on each top-level record until MessageEnd, then
 * resolves references and sets the root. ReadClass and ReadValue call each other for nested
 * objects, while arrays are accepted at top level and reached by reference. Tables keyed by id
 * hold the libraries, layouts, objects and strings seen so far. Pending references and string
 * entries point straight into value slots, so a vector that can hold them gets its final size
 * before it is filled. Failures are thrown and become an NrbfError in ReadNrbf.
 */
#include "engine/serial/nrbf_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "engine/serial/nrbf_records.h"

namespace tt {

// Raw copies stream bytes straight into integers and floats without swapping them.
static_assert(std::endian::native == std::endian::little, "the codec reads little-endian values in place");

namespace {

using namespace nrbf;

// Thrown inside the reader only; ReadNrbf turns it into an NrbfError.
struct Failure {
  // Byte position in the stream that the message is about, usually the start of the offending
  // record or field.
  size_t offset;
  std::string message;
};

// A layout remembered under the id of the object that defined it, for later ClassWithId records.
// When typed is true the record listed its member types, and primitive members then follow as bare
// values without a record byte.
struct Metadata {
  NrbfSchemaPtr schema;
  bool typed = false;
};

// A reference waiting for its target, which may come later in the stream. The slot must not move
// until Resolve has run; offset is kept for the error message.
struct Fixup {
  NrbfValue* slot;
  int32_t id;
  size_t offset;
};

const char* RecordName(uint8_t t) {
  switch (t) {
    case kSerializedStreamHeader: return "SerializedStreamHeader";
    case kClassWithId: return "ClassWithId";
    case kSystemClassWithMembers: return "SystemClassWithMembers";
    case kClassWithMembers: return "ClassWithMembers";
    case kSystemClassWithMembersAndTypes: return "SystemClassWithMembersAndTypes";
    case kClassWithMembersAndTypes: return "ClassWithMembersAndTypes";
    case kBinaryObjectString: return "BinaryObjectString";
    case kBinaryArray: return "BinaryArray";
    case kMemberPrimitiveTyped: return "MemberPrimitiveTyped";
    case kMemberReference: return "MemberReference";
    case kObjectNull: return "ObjectNull";
    case kMessageEnd: return "MessageEnd";
    case kBinaryLibrary: return "BinaryLibrary";
    case kObjectNullMultiple256: return "ObjectNullMultiple256";
    case kObjectNullMultiple: return "ObjectNullMultiple";
    case kArraySinglePrimitive: return "ArraySinglePrimitive";
    case kArraySingleObject: return "ArraySingleObject";
    case kArraySingleString: return "ArraySingleString";
    case kMethodCall: return "MethodCall";
    case kMethodReturn: return "MethodReturn";
    default: return nullptr;
  }
}

// Also covers bytes that are no known record type, so error messages can pass any byte read from
// the stream.
std::string DescribeRecord(uint8_t t) {
  const char* name = RecordName(t);
  return name ? std::string(name) : "unknown record type " + std::to_string(t);
}

bool IsClassRecord(uint8_t t) {
  return t == kClassWithId || t == kSystemClassWithMembers || t == kClassWithMembers ||
         t == kSystemClassWithMembersAndTypes || t == kClassWithMembersAndTypes;
}

bool IsArrayRecord(uint8_t t) {
  return t == kBinaryArray || t == kArraySinglePrimitive || t == kArraySingleObject || t == kArraySingleString;
}

class Reader {
 public:
  Reader(std::span<const uint8_t> bytes, const NrbfLimits& limits) : _data(bytes), _limits(limits) {
    // A save has about one object or string per 20 bytes.
    const size_t guess = std::min<size_t>(bytes.size() / 20, 1u << 16);
    _objects.reserve(guess);
    _strings.reserve(guess);
  }

  // Single use, because the graph is moved out on return. Nodes sit behind unique_ptr, so the move
  // leaves the pointers between them valid.
  NrbfGraph Run() {
    const int32_t rootId = ReadHeader();
    for (;;) {
      const size_t offset = _pos;
      if (_pos >= _data.size()) Fail(offset, "truncated: stream ends before MessageEnd");
      const uint8_t type = U8();
      if (type == kMessageEnd) break;
      if (type == kBinaryLibrary) {
        ReadLibrary(offset);
      } else if (IsClassRecord(type)) {
        ReadClass(type, offset, 0, true);
      } else if (IsArrayRecord(type)) {
        ReadArray(type, offset);
      } else if (type == kBinaryObjectString) {
        ReadObjectString(offset);
      } else if (type == kMethodCall || type == kMethodReturn) {
        Fail(offset, "remoting messages (" + DescribeRecord(type) + ") are not supported");
      } else {
        Fail(offset, "unexpected " + DescribeRecord(type) + " at top level");
      }
    }
    // The stream must end exactly at MessageEnd; leftover bytes are an error, not ignored.
    if (_pos != _data.size()) {
      Fail(_pos, std::to_string(_data.size() - _pos) + " trailing bytes after MessageEnd");
    }
    // Has to wait for the whole stream, since a reference may precede the object it names.
    Resolve();
    auto root = _objects.find(rootId);
    if (root == _objects.end()) {
      // Strings live in their own table and have no node, so one cannot serve as the root.
      if (_strings.count(rootId)) Fail(_rootOffset, "root object is a string, not an object");
      Fail(_rootOffset, "root object id " + std::to_string(rootId) + " is not in the stream");
    }
    _graph.SetRoot(root->second);
    return std::move(_graph);
  }

 private:
  [[noreturn]] void Fail(size_t offset, std::string message) { throw Failure{offset, std::move(message)}; }

  void Need(size_t n) {
    // Compared by subtraction because _pos + n could wrap around for a huge n; _pos never passes
    // the end, so the difference cannot go below zero.
    if (n > _data.size() - _pos) {
      Fail(_pos, "truncated: needs " + std::to_string(n) + " bytes, " + std::to_string(_data.size() - _pos) + " left");
    }
  }

  // T must be a trivially copyable type. memcpy is used because the position in the stream need
  // not be aligned for T.
  template <class T> T Raw() {
    Need(sizeof(T));
    T v;
    std::memcpy(&v, _data.data() + _pos, sizeof(T));
    _pos += sizeof(T);
    return v;
  }
  uint8_t U8() { return Raw<uint8_t>(); }
  int32_t I32() { return Raw<int32_t>(); }

  // LengthPrefixedString: a 7-bit varint byte count, then UTF-8.
  std::string String(const char* what) {
    const size_t start = _pos;
    uint32_t length = 0;
    for (int i = 0;; ++i) {
      const uint8_t b = U8();
      // Four bytes supply 28 bits, so the fifth may add only three more and must end the number;
      // the mask rejects both extra bits and a continuation flag. This also bounds the loop at
      // five bytes.
      if (i == 4 && (b & 0xF8)) Fail(start, std::string("length of ") + what + " does not fit in 31 bits");
      // The lowest seven bits come first: AC 02 gives 0x2C + (2 << 7) = 300.
      length |= uint32_t(b & 0x7F) << (7 * i);
      if (!(b & 0x80)) break;
    }
    if (length > _limits.maxStringBytes) {
      Fail(start, std::string(what) + " of " + std::to_string(length) + " bytes exceeds the limit");
    }
    // Checked before the text is validated or copied, so a false length neither reads past the
    // data nor allocates.
    Need(length);
    const uint8_t* p = _data.data() + _pos;
    if (!ValidUtf8(p, length)) Fail(_pos, std::string(what) + " is not valid UTF-8");
    _pos += length;
    return std::string(reinterpret_cast<const char*>(p), length);
  }

  void CountObject(size_t offset) {
    // Counts first and compares after, so exactly maxObjects objects are allowed.
    if (++_objectCount > _limits.maxObjects) Fail(offset, "more objects than the limit of " + std::to_string(_limits.maxObjects));
  }

  void CountValues(size_t n, size_t offset) {
    // The running count never exceeds the limit, so the subtraction cannot wrap, whereas adding n
    // first could.
    if (n > _limits.maxTotalValues - _valueCount) {
      Fail(offset, "more values than the limit of " + std::to_string(_limits.maxTotalValues));
    }
    _valueCount += n;
  }

  void CountStringBytes(size_t n, size_t offset) {
    if (n > _limits.maxTotalStringBytes - _stringBytes) {
      Fail(offset, "strings exceed the total limit of " + std::to_string(_limits.maxTotalStringBytes) + " bytes");
    }
    _stringBytes += n;
  }

  // Despite its name this only checks that the id is positive and unused; the caller must enter it
  // in _objects or _strings once the target exists.
  void RegisterId(int32_t id, size_t offset) {
    if (id <= 0) Fail(offset, "object id " + std::to_string(id) + " must be positive here");
    if (_objects.count(id) || _strings.count(id)) Fail(offset, "duplicate object id " + std::to_string(id));
  }

  int32_t ReadHeader() {
    if (_data.empty()) Fail(0, "empty stream");
    if (_data[0] != kSerializedStreamHeader) Fail(0, "not an NRBF stream: first record is " + DescribeRecord(_data[0]));
    _pos = 1;
    // Remembered so that errors about a missing or unusable root point at the id in the header.
    _rootOffset = _pos;
    const int32_t rootId = I32();
    I32();  // header id: used only by remoting headers
    const size_t versionOffset = _pos;
    const int32_t major = I32();
    const int32_t minor = I32();
    if (major != 1 || minor != 0) {
      Fail(versionOffset, "unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
    }
    return rootId;
  }

  // Libraries have their own id table, so a library and an object may carry the same number.
  void ReadLibrary(size_t offset) {
    const int32_t id = I32();
    std::string name = String("library name");
    if (id <= 0) Fail(offset, "library id " + std::to_string(id) + " must be positive");
    if (!_libraries.emplace(id, std::move(name)).second) Fail(offset, "duplicate library id " + std::to_string(id));
  }

  // A library must be recorded before its first use, because names are looked up while the record
  // is being read.
  const std::string& Library(int32_t id, size_t offset) {
    auto it = _libraries.find(id);
    if (it == _libraries.end()) Fail(offset, "unknown library id " + std::to_string(id));
    return it->second;
  }

  NrbfPrimitive PrimitiveCode(const char* what) {
    const size_t offset = _pos;
    const uint8_t code = U8();
    if (!NrbfIsValuePrimitive(code)) Fail(offset, std::string("invalid primitive type ") + std::to_string(code) + " for " + what);
    return NrbfPrimitive(code);
  }

  // Reads whatever follows a binary type code: a primitive code, a name, a name with a library id,
  // or nothing. BinaryTypeCode has already refused codes outside the enumeration.
  NrbfType ReadTypeInfo(NrbfBinaryType binaryType) {
    switch (binaryType) {
      case NrbfBinaryType::Primitive: return NrbfType::Primitive(PrimitiveCode("a primitive member"));
      case NrbfBinaryType::PrimitiveArray: return NrbfType::PrimitiveArray(PrimitiveCode("a primitive array"));
      case NrbfBinaryType::SystemClass: return NrbfType::SystemClass(String("system class name"));
      case NrbfBinaryType::Class: {
        // Read into a local first, since the order in which function arguments are evaluated is
        // not fixed and the name precedes the library id in the stream.
        std::string name = String("class name");
        const size_t offset = _pos;
        const int32_t lib = I32();
        return NrbfType::Class(std::move(name), Library(lib, offset));
      }
      case NrbfBinaryType::String: return NrbfType::String();
      case NrbfBinaryType::Object: return NrbfType::Object();
      case NrbfBinaryType::ObjectArray: return NrbfType::ObjectArray();
      case NrbfBinaryType::StringArray: return NrbfType::StringArray();
    }
    return NrbfType::Object();
  }

  NrbfBinaryType BinaryTypeCode() {
    const size_t offset = _pos;
    const uint8_t code = U8();
    if (code > uint8_t(NrbfBinaryType::PrimitiveArray)) Fail(offset, "invalid binary type " + std::to_string(code));
    return NrbfBinaryType(code);
  }

  NrbfValue ReadPrimitive(NrbfPrimitive p) {
    const size_t offset = _pos;
    switch (p) {
      // Any nonzero byte counts as true.
      case NrbfPrimitive::Boolean: return U8() != 0;
      case NrbfPrimitive::Byte: return Raw<uint8_t>();
      case NrbfPrimitive::SByte: return Raw<int8_t>();
      case NrbfPrimitive::Int16: return Raw<int16_t>();
      case NrbfPrimitive::UInt16: return Raw<uint16_t>();
      case NrbfPrimitive::Int32: return Raw<int32_t>();
      case NrbfPrimitive::UInt32: return Raw<uint32_t>();
      case NrbfPrimitive::Int64: return Raw<int64_t>();
      case NrbfPrimitive::UInt64: return Raw<uint64_t>();
      case NrbfPrimitive::Single: return Raw<float>();
      case NrbfPrimitive::Double: return Raw<double>();
      case NrbfPrimitive::TimeSpan: return NrbfTimeSpan{Raw<int64_t>()};
      case NrbfPrimitive::DateTime: {
        NrbfDateTime d = NrbfDateTime::FromRaw(Raw<uint64_t>());
        // The ticks are checked after being separated from the kind, which shares the same 64-bit
        // value.
        if (d.ticks > NrbfDateTime::kMaxTicks) Fail(offset, "DateTime ticks out of range");
        return d;
      }
      case NrbfPrimitive::Char: return ReadChar();
      case NrbfPrimitive::Decimal: {
        std::string text = String("Decimal");
        if (!ValidDecimalText(text)) Fail(offset, "invalid Decimal text");
        return NrbfDecimal{std::move(text)};
      }
      default: Fail(offset, std::string("invalid primitive type ") + NrbfPrimitiveName(p));
    }
  }

  // A Char is one UTF-16 unit written as UTF-8 (one to three bytes).
  NrbfValue ReadChar() {
    const size_t offset = _pos;
    const uint8_t b0 = U8();
    if (b0 < 0x80) return NrbfChar{char16_t(b0)};
    // The lead byte gives the length. Four-byte sequences are refused because their code points do
    // not fit one UTF-16 unit.
    const size_t len = (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : 0;
    if (len == 0) Fail(offset, "invalid UTF-8 in Char");
    Need(len - 1);
    if (!ValidUtf8(_data.data() + offset, len)) Fail(offset, "invalid UTF-8 in Char");
    uint32_t cp = len == 2 ? (b0 & 0x1F) : (b0 & 0x0F);
    // Each further byte adds six bits: E2 82 AC starts at 2, becomes 130, then 8364, which is
    // U+20AC.
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (_data[offset + k] & 0x3F);
    _pos = offset + len;
    return NrbfChar{char16_t(cp)};
  }

  // Reads a class record whose type byte is already consumed. The layout is either defined here or
  // borrowed through ClassWithId, then the member values follow. A positive id makes the object a
  // target for references; a negative one marks an inline value type, which is accepted only
  // nested inside another object or array.
  NrbfClass* ReadClass(uint8_t type, size_t offset, size_t depth, bool topLevel) {
    const int32_t id = I32();
    if (id == 0) Fail(offset, "object id 0 is not allowed");
    if (id > 0) RegisterId(id, offset);
    else if (topLevel) Fail(offset, "value-type object " + std::to_string(id) + " at top level");
    CountObject(offset);

    Metadata meta;
    if (type == kClassWithId) {
      const size_t metaOffset = _pos;
      const int32_t metadataId = I32();
      auto it = _metadata.find(metadataId);
      if (it == _metadata.end()) Fail(metaOffset, "ClassWithId refers to unknown metadata id " + std::to_string(metadataId));
      // Copied rather than referenced: the layout may be swapped below, and nested records can add
      // to the table while members are read.
      meta = it->second;
    } else {
      meta.typed = type == kSystemClassWithMembersAndTypes || type == kClassWithMembersAndTypes;
      const bool system = type == kSystemClassWithMembers || type == kSystemClassWithMembersAndTypes;
      auto schema = std::make_shared<NrbfClassSchema>();
      schema->name = String("class name");
      const size_t countOffset = _pos;
      const int32_t count = I32();
      if (count < 0 || size_t(count) > _limits.maxMembers) {
        Fail(countOffset, "member count " + std::to_string(count) + " of " + schema->name + " is out of range");
      }
      // Every member name takes at least its length byte, so a count above the remaining bytes
      // cannot be real. Checking here avoids a large allocation for it.
      if (size_t(count) > _data.size() - _pos) Fail(countOffset, "truncated: member count exceeds the stream");
      schema->members.resize(size_t(count));
      // Holds views into the member names, which stay put because the vector was sized just above.
      std::unordered_set<std::string_view> seen;
      for (auto& m : schema->members) {
        const size_t nameOffset = _pos;
        m.name = String("member name");
        if (!seen.insert(m.name).second) Fail(nameOffset, "duplicate member " + m.name + " in " + schema->name);
      }
      if (meta.typed) {
        // All type codes come first and the extra details after them, hence two loops over the
        // members.
        std::vector<NrbfBinaryType> codes(static_cast<size_t>(count));
        for (auto& c : codes) c = BinaryTypeCode();
        for (size_t i = 0; i < codes.size(); ++i) schema->members[i].type = ReadTypeInfo(codes[i]);
      }
      if (!system) {
        const size_t libOffset = _pos;
        schema->library = Library(I32(), libOffset);
      }
      schema->valueType = id < 0;
      meta.schema = std::move(schema);
      // Value types share negative ids; the latest definition is the one later records mean.
      _metadata[id] = meta;
    }

    // Whether an object is a value type follows from how it was recorded (inline, negative id), so a
    // referenced object never counts as one even when it borrows a value type's layout.
    if (meta.schema->valueType != (id < 0)) meta.schema = Twin(meta.schema);

    // Counted before allocation, because a short ClassWithId record can borrow a layout with many
    // members.
    CountValues(meta.schema->members.size(), offset);
    NrbfClass* node = _graph.Adopt(std::make_unique<NrbfClass>(std::move(meta.schema), NrbfClass::AllNull{}));
    node->objectId = id;
    // Entered before the members are read, so a nested object that reuses this id is reported as a
    // duplicate.
    if (id > 0) _objects.emplace(id, node);

    const NrbfClassSchema& schema = node->schema();
    for (size_t i = 0; i < node->values.size(); ++i) {
      const NrbfType& t = schema.members[i].type;
      // Untyped layouts never take this branch, as they do not say which members are primitive;
      // each value then carries its own record.
      if (meta.typed && t.binaryType == NrbfBinaryType::Primitive) {
        node->values[i] = ReadPrimitive(t.primitive);
      } else {
        ReadValue(node->values[i], depth, false);
      }
    }
    return node;
  }

  // Gives the same layout with valueType flipped, made once per schema so that instances keep
  // sharing. The key stays valid because the node that defined the original keeps it alive.
  NrbfSchemaPtr Twin(const NrbfSchemaPtr& schema) {
    NrbfSchemaPtr& twin = _twins[schema.get()];
    if (!twin) {
      auto copy = std::make_shared<NrbfClassSchema>(*schema);
      copy->valueType = !schema->valueType;
      twin = std::move(copy);
    }
    return twin;
  }

  void ReadObjectString(size_t offset) {
    const int32_t id = I32();
    RegisterId(id, offset);
    CountObject(offset);
    std::string text = String("string");
    CountStringBytes(text.size(), offset);
    _topStrings.push_back(std::move(text));
    // A deque does not move its elements when it grows at the end, so this pointer survives later
    // strings.
    _strings.emplace(id, &_topStrings.back());
  }

  // Reads one member or element value record into slot; returns how many slots it fills (more
  // than one only for a run of nulls inside an array).
  size_t ReadValue(NrbfValue& slot, size_t depth, bool inArray) {
    for (;;) {
      const size_t offset = _pos;
      const uint8_t type = U8();
      switch (type) {
        // A library record may stand in front of a value; it fills no slot, so the loop goes on to
        // the next record.
        case kBinaryLibrary: ReadLibrary(offset); continue;
        case kObjectNull: slot = NrbfValue(); return 1;
        case kObjectNullMultiple256:
        case kObjectNullMultiple: {
          if (!inArray) Fail(offset, DescribeRecord(type) + " outside an array");
          const int64_t n = type == kObjectNullMultiple256 ? int64_t(U8()) : int64_t(I32());
          // A run of zero would leave the array loop in ReadArray without progress.
          if (n <= 0) Fail(offset, "null run of " + std::to_string(n));
          // Only the first slot is written; the caller's others are still null from the resize and
          // it checks that the run fits.
          slot = NrbfValue();
          return size_t(n);
        }
        case kMemberReference: {
          const int32_t id = I32();
          if (id <= 0) Fail(offset, "reference to invalid object id " + std::to_string(id));
          slot = NrbfValue();
          _fixups.push_back({&slot, id, offset});
          return 1;
        }
        case kBinaryObjectString: {
          const int32_t id = I32();
          RegisterId(id, offset);
          CountObject(offset);
          std::string text = String("string");
          CountStringBytes(text.size(), offset);
          slot = std::move(text);
          _strings.emplace(id, slot.string());  // slots never move once their owner is made
          return 1;
        }
        case kMemberPrimitiveTyped: slot = ReadPrimitive(PrimitiveCode("MemberPrimitiveTyped")); return 1;
        default:
          if (IsClassRecord(type)) {
            // Limits recursion through ReadClass. The elements of an array start again at depth 0,
            // because arrays are read from the top-level loop.
            if (depth + 1 > _limits.maxDepth) Fail(offset, "objects nested deeper than " + std::to_string(_limits.maxDepth));
            slot = NrbfValue(ReadClass(type, offset, depth + 1, false));
            return 1;
          }
          // Array records end up here too: a member or element names an array through a reference.
          Fail(offset, "unexpected " + DescribeRecord(type) + " where a value is expected");
      }
    }
  }

  void ReadArray(uint8_t type, size_t offset) {
    const int32_t id = I32();
    RegisterId(id, offset);
    CountObject(offset);
    auto array = std::make_unique<NrbfArray>();
    array->objectId = id;
    if (type == kBinaryArray) {
      array->shape = NrbfArrayShape::Binary;
      const size_t typeOffset = _pos;
      const uint8_t arrayType = U8();
      if (arrayType > uint8_t(NrbfBinaryArrayType::RectangularOffset)) Fail(typeOffset, "invalid binary array type " + std::to_string(arrayType));
      array->arrayType = NrbfBinaryArrayType(arrayType);
      const size_t rankOffset = _pos;
      const int32_t rank = I32();
      if (rank < 1 || size_t(rank) > _limits.maxRank) Fail(rankOffset, "array rank " + std::to_string(rank) + " is out of range");
      // Jagged arrays belong here as well, since their one dimension holds further arrays as
      // elements.
      const bool single = array->arrayType == NrbfBinaryArrayType::Single || array->arrayType == NrbfBinaryArrayType::SingleOffset ||
                          array->arrayType == NrbfBinaryArrayType::Jagged || array->arrayType == NrbfBinaryArrayType::JaggedOffset;
      if (single && rank != 1) Fail(rankOffset, "single-dimension array with rank " + std::to_string(rank));
      array->lengths.resize(size_t(rank));
      for (auto& l : array->lengths) {
        const size_t lengthOffset = _pos;
        l = I32();
        if (l < 0) Fail(lengthOffset, "negative array length");
      }
      const bool offsets = array->arrayType == NrbfBinaryArrayType::SingleOffset || array->arrayType == NrbfBinaryArrayType::JaggedOffset ||
                           array->arrayType == NrbfBinaryArrayType::RectangularOffset;
      if (offsets) {
        array->lowerBounds.resize(size_t(rank));
        for (auto& b : array->lowerBounds) b = I32();
      }
      array->elementType = ReadTypeInfo(BinaryTypeCode());
    } else {
      const size_t lengthOffset = _pos;
      const int32_t length = I32();
      if (length < 0) Fail(lengthOffset, "negative array length");
      array->lengths = {length};
      if (type == kArraySinglePrimitive) {
        array->shape = NrbfArrayShape::SinglePrimitive;
        array->elementType = NrbfType::Primitive(PrimitiveCode("ArraySinglePrimitive"));
      } else if (type == kArraySingleObject) {
        array->shape = NrbfArrayShape::SingleObject;
        array->elementType = NrbfType::Object();
      } else {
        array->shape = NrbfArrayShape::SingleString;
        array->elementType = NrbfType::String();
      }
    }

    size_t total = 1;
    for (int32_t l : array->lengths) {
      // Dividing avoids overflow in the product: with a limit of 100 and lengths 20 and 6, 20 >
      // 100 / 6 = 16 fails before 120 is computed. The zero test guards the division.
      if (l != 0 && total > _limits.maxArrayLength / size_t(l)) Fail(offset, "array has more elements than the limit");
      total *= size_t(l);
    }
    if (total > _limits.maxArrayLength) Fail(offset, "array has more elements than the limit");
    CountValues(total, offset);
    NrbfArray* node = _graph.Adopt(std::move(array));
    _objects.emplace(id, node);

    const NrbfType& elem = node->elementType;
    if (elem.binaryType == NrbfBinaryType::Primitive) {
      // Fixed-size elements must all be in the stream before anything is allocated for them.
      const size_t size = NrbfPrimitiveSize(elem.primitive);
      // A type with no fixed size is taken as one byte per element, the least any value occupies.
      Need(total * (size ? size : 1));
      node->elements.reserve(total);
      for (size_t i = 0; i < total; ++i) node->elements.push_back(ReadPrimitive(elem.primitive));
    } else {
      // The slots are all made up front because references and strings keep pointers into them.
      // The count cannot be checked against the bytes left, as one null run may stand for many
      // elements.
      node->elements.resize(total);
      for (size_t i = 0; i < total;) {
        const size_t elementOffset = _pos;
        const size_t n = ReadValue(node->elements[i], 0, true);
        // With 5 elements, a value followed by a run of 3 moves i from 0 to 1 to 4, leaving one
        // slot; a run of 5 there would be refused.
        if (n > total - i) Fail(elementOffset, "null run goes past the end of the array");
        i += n;
      }
    }
  }

  // Objects are shared by pointer, but a referenced string is copied into each slot.
  void Resolve() {
    for (const Fixup& f : _fixups) {
      if (auto o = _objects.find(f.id); o != _objects.end()) {
        *f.slot = NrbfValue(o->second);
      } else if (auto s = _strings.find(f.id); s != _strings.end()) {
        // Charged for each reference because each makes its own copy: a 1,000-byte string
        // referenced 50 times adds 50,000 bytes to the total.
        CountStringBytes(s->second->size(), f.offset);
        *f.slot = *s->second;
      } else {
        Fail(f.offset, "reference to object id " + std::to_string(f.id) + " that is not in the stream");
      }
    }
  }

  std::span<const uint8_t> _data;
  NrbfLimits _limits;
  size_t _pos = 0;
  size_t _rootOffset = 0;
  size_t _objectCount = 0;
  size_t _valueCount = 0;
  size_t _stringBytes = 0;
  NrbfGraph _graph;
  std::unordered_map<int32_t, std::string> _libraries;
  std::unordered_map<int32_t, NrbfNode*> _objects;
  // Points either into _topStrings or into the slot where the string was first recorded.
  std::unordered_map<int32_t, const std::string*> _strings;
  std::deque<std::string> _topStrings;  // strings recorded outside any member or element
  std::unordered_map<int32_t, Metadata> _metadata;
  std::vector<Fixup> _fixups;
  std::unordered_map<const NrbfClassSchema*, NrbfSchemaPtr> _twins;
};

}  // namespace

// The reader is a temporary, so a failure also discards the nodes built so far. Running out of
// memory has no position in the stream and is reported at offset 0.
NrbfResult<NrbfGraph> ReadNrbf(std::span<const uint8_t> bytes, const NrbfLimits& limits) {
  try {
    return Reader(bytes, limits).Run();
  } catch (const Failure& f) {
    return NrbfError{f.offset, f.message};
  } catch (const std::bad_alloc&) {
    return NrbfError{0, "out of memory while reading"};
  }
}

}  // namespace tt
