/*
 * Serializes an object graph by walking it breadth first from the root. The first reference to an
 * object gives it an id and queues it; its own record follows later, while value types are written
 * inline inside their owner. One id counter serves objects, strings, value types and libraries, so
 * the order of calls decides the numbers in the output. Any problem throws a Failure, which
 * WriteNrbf turns into an error carrying the number of bytes produced so far.
 */
#include "engine/serial/nrbf_writer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <unordered_map>

#include "engine/serial/nrbf_records.h"

namespace tt {

static_assert(std::endian::native == std::endian::little, "the codec writes little-endian values in place");

namespace {

using namespace nrbf;

// Private to this codec: thrown by Fail at any nesting level and caught in WriteNrbf.
struct Failure {
  std::string message;
};

[[noreturn]] void Fail(std::string message) { throw Failure{std::move(message)}; }

// Where a value sits, for error messages; only turned into text when something fails.
struct Where {
  // Null for array elements, which have no member to name.
  const NrbfClassSchema* schema = nullptr;
  size_t member = 0;

  std::string Text() const {
    if (!schema) return "array element";
    return schema->name + "." + (member < schema->members.size() ? schema->members[member].name : std::string("?"));
  }
};

// Holds the state of one stream: ids, queue, counters and output. None of it is reset, and Run
// moves the output away, so each stream needs a new Writer.
class Writer {
 public:
  explicit Writer(const NrbfWriteOptions& options) : _options(options) {
    if (options.readerLimits) _limits = *options.readerLimits;
    else _limits = Unlimited();
    // Both bounds apply, so the stricter one wins.
    _maxDepth = std::min(_options.maxDepth, _limits.maxDepth);
  }

  std::vector<uint8_t> Run(const NrbfNode& root) {
    // Taking the id first makes the root number 1 and puts it in the queue, which starts the loop
    // below.
    const int32_t rootId = IdOf(&root);
    U8(kSerializedStreamHeader);
    I32(rootId);
    // After the root id come the header id, major version 1 and minor version 0.
    I32(-1);
    I32(1);
    I32(0);
    // Writing a record may queue more objects. Each joins only once, when its id is new, so cycles
    // and shared objects still end.
    while (!_queue.empty()) {
      const NrbfNode* node = _queue.front();
      _queue.pop_front();
      const int32_t id = _ids.at(node);  // objects leave the queue without a lookup
      if (node->kind() == NrbfNode::Kind::Class) WriteClass(static_cast<const NrbfClass&>(*node), id, 0);
      else WriteArray(static_cast<const NrbfArray&>(*node), id);
    }
    U8(kMessageEnd);
    return std::move(_out);
  }

  size_t offset() const { return _out.size(); }

 private:
  // Appends the value's bytes as they lie in memory, which is the wire order given the
  // little-endian assertion above.
  template <class T> void Raw(T v) {
    const size_t at = _out.size();
    _out.resize(at + sizeof(T));
    std::memcpy(_out.data() + at, &v, sizeof(T));
  }
  void U8(uint8_t v) { _out.push_back(v); }
  void I32(int32_t v) { Raw(v); }

  // With every limit at SIZE_MAX the same checks run with or without reader limits and need no
  // separate branch.
  static NrbfLimits Unlimited() {
    NrbfLimits l;
    l.maxObjects = l.maxMembers = l.maxArrayLength = l.maxTotalValues = SIZE_MAX;
    l.maxStringBytes = l.maxTotalStringBytes = l.maxDepth = l.maxRank = SIZE_MAX;
    return l;
  }

  // The reader's counts, so that what is written can be read back under the same limits.
  void CountObject() {
    if (++_objectCount > _limits.maxObjects) Fail("more objects than the reader's limit of " + std::to_string(_limits.maxObjects));
  }
  void CountValues(size_t n) {
    // Comparing with the remaining room avoids overflow in a sum. With a limit of 10 and 7 already
    // counted, 4 more fail because 4 > 3; the count never passes the limit, so the subtraction
    // cannot wrap.
    if (n > _limits.maxTotalValues - _valueCount) Fail("more values than the reader's limit of " + std::to_string(_limits.maxTotalValues));
    _valueCount += n;
  }
  // Counts string objects only; type, member and library names and Decimal text go through String
  // without being added here.
  void CountStringBytes(size_t n) {
    if (n > _limits.maxTotalStringBytes - _stringBytes)
      Fail("strings exceed the reader's total limit of " + std::to_string(_limits.maxTotalStringBytes) + " bytes");
    _stringBytes += n;
  }

  void String(std::string_view s) {
    if (!ValidUtf8(reinterpret_cast<const uint8_t*>(s.data()), s.size())) Fail("string is not valid UTF-8");
    if (s.size() > 0x7FFFFFFF) Fail("string too long");
    if (s.size() > _limits.maxStringBytes)
      Fail("a string of " + std::to_string(s.size()) + " bytes exceeds the reader's limit of " + std::to_string(_limits.maxStringBytes));
    uint32_t n = uint32_t(s.size());
    // Seven bits per byte, lowest first, with the high bit set while more follow: 300 becomes AC
    // 02. The do-while gives an empty string its single zero byte.
    do {
      uint8_t b = n & 0x7F;
      n >>= 7;
      U8(n ? (b | 0x80) : b);
    } while (n);
    _out.insert(_out.end(), s.begin(), s.end());
  }

  // .NET's id counter moves on every lookup of an object except a repeat of the one looked up
  // last, even when the object already has an id: a back reference uses up a number. Value
  // types, libraries and fresh strings take a number of the same counter.
  int32_t NextNumber() {
    // Stopping here keeps the increment from overflowing, and each number can also be negated for
    // a value type.
    if (_next == INT32_MAX) Fail("too many objects");
    return _next++;
  }

  // Looks an object up by identity; `fresh` tells whether it was new.
  int32_t Lookup(const void* key, bool& fresh) {
    // Only an immediate repeat is free. Looking up A, B, A, C takes numbers 1, 2, 3 and 4: the
    // second A still returns 1, its number 3 is dropped, and C gets 4.
    if (key == _previous) {
      fresh = false;
      return _previousId;
    }
    const int32_t number = NextNumber();
    // Leaves the stored id alone when the key is already known, so `number` is then simply used
    // up.
    auto [it, inserted] = _ids.try_emplace(key, number);
    fresh = inserted;
    _previous = key;
    _previousId = it->second;
    return it->second;
  }

  // A string with no identity of its own: a new object every time.
  int32_t FreshId() {
    // Forgets the last object, so looking it up again after this string or library uses up a
    // number.
    _previous = nullptr;
    return NextNumber();
  }

  // The id of a referenced object; the first time it is met it joins the queue.
  int32_t IdOf(const NrbfNode* node) {
    bool fresh;
    const int32_t id = Lookup(node, fresh);
    if (fresh) _queue.push_back(node);
    return id;
  }

  // Writes the BinaryLibrary record the first time a library is met. Call it before starting the
  // record that refers to the library, or the library record would land in the middle of that one.
  int32_t LibraryId(const std::string& library) {
    auto it = _libraries.find(library);
    if (it != _libraries.end()) return it->second;
    const int32_t id = FreshId();
    _libraries.emplace(library, id);
    U8(kBinaryLibrary);
    I32(id);
    String(library);
    return id;
  }

  void TypeInfo(const NrbfType& t) {
    switch (t.binaryType) {
      case NrbfBinaryType::Primitive:
      case NrbfBinaryType::PrimitiveArray:
        if (!NrbfIsValuePrimitive(uint8_t(t.primitive))) Fail("declared primitive type is not a value type");
        U8(uint8_t(t.primitive));
        break;
      case NrbfBinaryType::SystemClass: String(t.className); break;
      case NrbfBinaryType::Class:
        String(t.className);
        // Relies on the caller having passed this library to LibraryId before the record began.
        I32(_libraries.at(t.library));
        break;
      default: break;
    }
  }

  // Writes one class record and its member values. `id` is positive for a queued object and
  // negative for an inline value type; `depth` is 0 for a queued object and grows by one per
  // inline level.
  void WriteClass(const NrbfClass& c, int32_t id, size_t depth) {
    if (_out.size() > _options.maxBytes) Fail("output exceeds " + std::to_string(_options.maxBytes) + " bytes");
    const NrbfClassSchema& s = c.schema();
    // The value loop below indexes values by member position, so the counts must match.
    if (c.values.size() != s.members.size()) Fail(s.name + ": value count differs from member count");
    if (s.members.size() > _limits.maxMembers) Fail(s.name + ": more members than the reader's limit");
    CountObject();
    CountValues(s.members.size());
    // All libraries the metadata may name are declared before the record's first byte. For an
    // inline value type, these records therefore sit among the owner's member values.
    if (!s.isSystemClass()) LibraryId(s.library);
    for (const NrbfMemberInfo& m : s.members) {
      if (m.type.binaryType == NrbfBinaryType::Class) LibraryId(m.type.library);
    }

    // Metadata is reused per type, as .NET does; schemas are usually shared, so look them up first.
    int32_t metadataId = 0;
    // An id of 0 means full metadata must be written. Real ids are never 0 but may be negative,
    // when the first record of a type was an inline value, so the test below is for nonzero rather
    // than positive.
    if (auto bySchema = _schemaIds.find(&s); bySchema != _schemaIds.end()) {
      metadataId = bySchema->second;
    } else {
      auto known = _metadata.find(std::make_pair(s.name, s.library));
      if (known == _metadata.end()) {
        // This record becomes the one later records of the type point to. It is registered before
        // its members are written, so a nested value of the same type can already refer to it.
        _metadata.emplace(std::make_pair(s.name, s.library), Metadata{id, &s});
      } else if (SameLayout(*known->second.schema, s)) {
        // Another schema object with an equal layout shares the metadata, and its address is
        // remembered to skip the comparison next time. With a different layout the id stays 0 and
        // the metadata is written in full.
        metadataId = known->second.id;
        _schemaIds.emplace(&s, metadataId);
      }
    }
    if (metadataId != 0) {
      U8(kClassWithId);
      I32(id);
      I32(metadataId);
    } else {
      U8(s.isSystemClass() ? kSystemClassWithMembersAndTypes : kClassWithMembersAndTypes);
      I32(id);
      String(s.name);
      I32(int32_t(s.members.size()));
      for (const NrbfMemberInfo& m : s.members) String(m.name);
      for (const NrbfMemberInfo& m : s.members) U8(uint8_t(m.type.binaryType));
      for (const NrbfMemberInfo& m : s.members) TypeInfo(m.type);
      if (!s.isSystemClass()) I32(_libraries.at(s.library));
      // Only the schema registered for this name is remembered. One with the same name but another
      // layout is left out, so each of its objects carries full metadata.
      if (_metadata.at(std::make_pair(s.name, s.library)).schema == &s) _schemaIds.emplace(&s, id);
    }

    for (size_t i = 0; i < s.members.size(); ++i) {
      const NrbfType& t = s.members[i].type;
      // Members declared primitive are bare bytes, since the metadata already gives their type;
      // everything else is a record of its own.
      if (t.binaryType == NrbfBinaryType::Primitive) {
        Primitive(t.primitive, c.values[i], Where{&s, i});
      } else {
        Value(c.values[i], depth, Where{&s, i});
      }
    }
  }

  // Compares members only: the lookup key has already matched name and library. Order counts,
  // because values are written by position.
  static bool SameLayout(const NrbfClassSchema& a, const NrbfClassSchema& b) {
    if (a.members.size() != b.members.size()) return false;
    for (size_t i = 0; i < a.members.size(); ++i) {
      if (a.members[i].name != b.members[i].name || !(a.members[i].type == b.members[i].type)) return false;
    }
    return true;
  }

  void Value(const NrbfValue& v, size_t depth, const Where& where) {
    if (v.IsNull()) {
      U8(kObjectNull);
    } else if (const std::string* text = v.string()) {
      StringObject(*text);
    } else if (const NrbfNode* node = v.node()) {
      if (node->kind() == NrbfNode::Kind::Class && static_cast<const NrbfClass*>(node)->schema().valueType) {
        // With a limit of 2, a value type inside a value type of a queued object passes, and a
        // third level fails.
        if (depth + 1 > _maxDepth) Fail(where.Text() + ": value types nested deeper than the limit");
        // Value types take a number from the shared counter but enter neither the id table nor the
        // queue, so the same node met twice is written twice.
        WriteClass(*static_cast<const NrbfClass*>(node), -NextNumber(), depth + 1);
      } else {
        U8(kMemberReference);
        I32(IdOf(node));
      }
    } else {
      // A primitive in a slot not declared as one, such as Object, needs its type code in front.
      const NrbfPrimitive p = *v.primitive();
      U8(kMemberPrimitiveTyped);
      U8(uint8_t(p));
      Primitive(p, v, where);
    }
  }

  void StringObject(const std::string& text) {
    int32_t id;
    if (text.empty() && _options.shareEmptyString) {
      bool fresh;
      // The address of kEmptyString stands in for an object, so the first empty string is a full
      // record and later ones are references to it.
      id = Lookup(&kEmptyString, fresh);
      if (!fresh) {
        U8(kMemberReference);
        I32(id);
        return;
      }
    } else {
      id = FreshId();
    }
    CountObject();
    CountStringBytes(text.size());
    U8(kBinaryObjectString);
    I32(id);
    String(text);
  }

  void Primitive(NrbfPrimitive p, const NrbfValue& v, const Where& where) {
    // Makes every dereference in the switch valid, since the held alternative now matches the
    // case. A null in a primitive slot fails here too.
    if (v.primitive() != p) Fail(where.Text() + ": value is not a " + NrbfPrimitiveName(p));
    switch (p) {
      case NrbfPrimitive::Boolean: U8(*v.If<bool>() ? 1 : 0); break;
      case NrbfPrimitive::Byte: Raw(*v.If<uint8_t>()); break;
      case NrbfPrimitive::SByte: Raw(*v.If<int8_t>()); break;
      case NrbfPrimitive::Int16: Raw(*v.If<int16_t>()); break;
      case NrbfPrimitive::UInt16: Raw(*v.If<uint16_t>()); break;
      case NrbfPrimitive::Int32: Raw(*v.If<int32_t>()); break;
      case NrbfPrimitive::UInt32: Raw(*v.If<uint32_t>()); break;
      case NrbfPrimitive::Int64: Raw(*v.If<int64_t>()); break;
      case NrbfPrimitive::UInt64: Raw(*v.If<uint64_t>()); break;
      case NrbfPrimitive::Single: Raw(*v.If<float>()); break;
      case NrbfPrimitive::Double: Raw(*v.If<double>()); break;
      case NrbfPrimitive::TimeSpan: Raw(v.If<NrbfTimeSpan>()->ticks); break;
      case NrbfPrimitive::DateTime: {
        const NrbfDateTime& d = *v.If<NrbfDateTime>();
        // ToRaw keeps only the low 62 bits, so a negative count would otherwise turn into a
        // different date.
        if (d.ticks < 0 || d.ticks > NrbfDateTime::kMaxTicks) Fail(where.Text() + ": DateTime ticks out of range");
        Raw(d.ToRaw());
        break;
      }
      case NrbfPrimitive::Char: {
        const char16_t c = v.If<NrbfChar>()->value;
        // A surrogate half has no valid UTF-8 form of its own.
        if (c >= 0xD800 && c <= 0xDFFF) Fail(where.Text() + ": a lone surrogate cannot be written as a Char");
        // Written as UTF-8 without a length, as the first byte tells it: U+00E9 becomes C3 A9 and
        // U+20AC becomes E2 82 AC.
        if (c < 0x80) {
          U8(uint8_t(c));
        } else if (c < 0x800) {
          U8(uint8_t(0xC0 | (c >> 6)));
          U8(uint8_t(0x80 | (c & 0x3F)));
        } else {
          U8(uint8_t(0xE0 | (c >> 12)));
          U8(uint8_t(0x80 | ((c >> 6) & 0x3F)));
          U8(uint8_t(0x80 | (c & 0x3F)));
        }
        break;
      }
      case NrbfPrimitive::Decimal:
        if (!ValidDecimalText(v.If<NrbfDecimal>()->text)) Fail(where.Text() + ": invalid Decimal text");
        String(v.If<NrbfDecimal>()->text);
        break;
      default: Fail(where.Text() + ": not a value primitive");
    }
  }

  void WriteArray(const NrbfArray& a, int32_t id) {
    if (_out.size() > _options.maxBytes) Fail("output exceeds " + std::to_string(_options.maxBytes) + " bytes");
    // Lengths of 2 and 3 call for 6 elements, and any zero length calls for none. An empty length
    // list would leave 1, so it is rejected separately.
    size_t total = 1;
    for (int32_t l : a.lengths) {
      if (l < 0) Fail("array with a negative length");
      total *= size_t(l);
    }
    if (a.lengths.empty() || total != a.elements.size()) Fail("array element count differs from its lengths");
    if (a.shape == NrbfArrayShape::Binary && a.lengths.size() > _limits.maxRank) Fail("array rank past the reader's limit");
    if (total > _limits.maxArrayLength) Fail("an array of " + std::to_string(total) + " elements exceeds the reader's limit");
    CountObject();
    CountValues(total);
    const NrbfType& elem = a.elementType;
    switch (a.shape) {
      case NrbfArrayShape::SinglePrimitive:
        if (elem.binaryType != NrbfBinaryType::Primitive || a.lengths.size() != 1) Fail("ArraySinglePrimitive of a non-primitive type");
        U8(kArraySinglePrimitive);
        I32(id);
        I32(a.lengths[0]);
        U8(uint8_t(elem.primitive));
        break;
      case NrbfArrayShape::SingleObject:
      case NrbfArrayShape::SingleString:
        if (a.lengths.size() != 1) Fail("single-dimension array record with several dimensions");
        U8(a.shape == NrbfArrayShape::SingleObject ? kArraySingleObject : kArraySingleString);
        I32(id);
        I32(a.lengths[0]);
        break;
      case NrbfArrayShape::Binary: {
        // As in WriteClass, the library record has to come before the array record starts.
        if (elem.binaryType == NrbfBinaryType::Class) LibraryId(elem.library);
        // Only the offset kinds carry lower bounds on the wire; for other kinds the array's bounds
        // are ignored.
        const bool offsets = a.arrayType == NrbfBinaryArrayType::SingleOffset || a.arrayType == NrbfBinaryArrayType::JaggedOffset ||
                             a.arrayType == NrbfBinaryArrayType::RectangularOffset;
        if (offsets && a.lowerBounds.size() != a.lengths.size()) Fail("array lower bounds differ from its rank");
        U8(kBinaryArray);
        I32(id);
        U8(uint8_t(a.arrayType));
        I32(int32_t(a.lengths.size()));
        for (int32_t l : a.lengths) I32(l);
        if (offsets) {
          for (int32_t b : a.lowerBounds) I32(b);
        }
        U8(uint8_t(elem.binaryType));
        TypeInfo(elem);
        break;
      }
    }

    // Primitive elements follow back to back with no record headers, so they cannot be null.
    if (elem.binaryType == NrbfBinaryType::Primitive) {
      for (const NrbfValue& v : a.elements) Primitive(elem.primitive, v, Where{});
      return;
    }
    // Runs of nulls are folded into one record: a lone null takes one byte, 2 to 255 take two
    // bytes, and longer runs take five. Class members get no such folding; Value writes a separate
    // null for each.
    for (size_t i = 0; i < a.elements.size();) {
      size_t nulls = 0;
      while (i + nulls < a.elements.size() && a.elements[i + nulls].IsNull()) ++nulls;
      if (nulls == 0) {
        Value(a.elements[i], 0, Where{});
        ++i;
        continue;
      }
      if (nulls == 1) {
        U8(kObjectNull);
      } else if (nulls < 256) {
        U8(kObjectNullMultiple256);
        U8(uint8_t(nulls));
      } else {
        U8(kObjectNullMultiple);
        I32(int32_t(nulls));
      }
      i += nulls;
    }
  }

  // The first record written for a type name and library, with the schema it described.
  struct Metadata {
    int32_t id;
    const NrbfClassSchema* schema;
  };

  NrbfWriteOptions _options;
  NrbfLimits _limits;
  size_t _maxDepth = 0;
  size_t _objectCount = 0;
  size_t _valueCount = 0;
  size_t _stringBytes = 0;
  std::vector<uint8_t> _out;
  static constexpr char kEmptyString = 0;  // the identity of .NET's one empty string
  int32_t _next = 1;
  const void* _previous = nullptr;
  int32_t _previousId = 0;
  // Keyed by address, as is _schemaIds, so nodes and schemas must stay alive and in place until
  // Run returns.
  std::unordered_map<const void*, int32_t> _ids;
  std::deque<const NrbfNode*> _queue;
  std::unordered_map<std::string, int32_t> _libraries;
  std::map<std::pair<std::string, std::string>, Metadata> _metadata;
  std::unordered_map<const NrbfClassSchema*, int32_t> _schemaIds;
};

}  // namespace

NrbfResult<std::vector<uint8_t>> WriteNrbf(const NrbfNode& root, const NrbfWriteOptions& options) {
  Writer writer(options);
  try {
    return writer.Run(root);
  } catch (const Failure& f) {
    // The output is moved out only on success, so its size still tells how far writing got.
    return NrbfError{writer.offset(), f.message};
  }
}

NrbfResult<std::vector<uint8_t>> WriteNrbf(const NrbfGraph& graph, const NrbfWriteOptions& options) {
  if (!graph.root()) return NrbfError{0, "graph has no root"};
  return WriteNrbf(*graph.root(), options);
}

}  // namespace tt
