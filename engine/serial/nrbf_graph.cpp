/*
 * Implements building and querying of the object graph. The graph owns every node through Adopt,
 * and values point at nodes with raw pointers, so nodes live as long as the graph. The New
 * functions build nodes whose value vectors follow their schema or element type, and enums and
 * lists take their layouts from a cache in the graph so that instances of one type share a schema.
 * The free functions at the end go the other way, checking the shape of a list or enum before
 * giving out its contents.
 */
#include "engine/serial/nrbf_graph.h"

namespace tt {

namespace {

constexpr std::string_view kCoreLibrary =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

// Gives the assembly-qualified name used inside generic type names. System types get the core
// library appended, so an Int32 becomes "System.Int32, mscorlib, ...", while a Class brings its
// own library.
std::string QualifiedName(const NrbfType& type) {
  switch (type.binaryType) {
    case NrbfBinaryType::Primitive:
      return std::string("System.") + NrbfPrimitiveName(type.primitive) + ", " + std::string(kCoreLibrary);
    case NrbfBinaryType::String: return "System.String, " + std::string(kCoreLibrary);
    case NrbfBinaryType::Object: return "System.Object, " + std::string(kCoreLibrary);
    case NrbfBinaryType::SystemClass: return type.className + ", " + std::string(kCoreLibrary);
    case NrbfBinaryType::Class: return type.className + ", " + type.library;
    case NrbfBinaryType::ObjectArray: return "System.Object[], " + std::string(kCoreLibrary);
    case NrbfBinaryType::StringArray: return "System.String[], " + std::string(kCoreLibrary);
    case NrbfBinaryType::PrimitiveArray:
      return std::string("System.") + NrbfPrimitiveName(type.primitive) + "[], " + std::string(kCoreLibrary);
  }
  return {};
}

}  // namespace

// An exact name wins over a base-class one, hence the two passes: with members "Base+id" and "id",
// looking up "id" gives 1, not 0. Among several base members with the same suffix the first is
// taken, and -1 means no match.
int NrbfClassSchema::FindMember(std::string_view memberName) const {
  for (size_t i = 0; i < members.size(); ++i) {
    if (members[i].name == memberName) return int(i);
  }
  for (size_t i = 0; i < members.size(); ++i) {
    std::string_view n = members[i].name;
    size_t plus = n.rfind('+');
    if (plus != std::string_view::npos && n.substr(plus + 1) == memberName) return int(i);
  }
  return -1;
}

// Primitive members start as a typed zero rather than null, so a mapper may leave some unset and
// each still holds the type its schema declares.
NrbfClass::NrbfClass(NrbfSchemaPtr schema) : NrbfNode(Kind::Class), _schema(std::move(schema)) {
  values.reserve(_schema->members.size());
  for (const NrbfMemberInfo& m : _schema->members) values.push_back(NrbfDefaultValue(m.type));
}

NrbfClass::NrbfClass(NrbfSchemaPtr schema, AllNull) : NrbfNode(Kind::Class), _schema(std::move(schema)) {
  values.resize(_schema->members.size());
}

const NrbfValue* NrbfClass::Find(std::string_view member) const {
  int i = _schema->FindMember(member);
  // The size check matters because values is a public vector and may have been resized away from
  // the schema.
  return i < 0 || size_t(i) >= values.size() ? nullptr : &values[size_t(i)];
}

NrbfValue* NrbfClass::Find(std::string_view member) {
  int i = _schema->FindMember(member);
  return i < 0 || size_t(i) >= values.size() ? nullptr : &values[size_t(i)];
}

// The value's type is not compared with the member's declared type; the caller must pass a
// matching one, such as int32_t for an Int32 member.
bool NrbfClass::Set(std::string_view member, NrbfValue value) {
  NrbfValue* slot = Find(member);
  if (!slot) return false;
  *slot = std::move(value);
  return true;
}

NrbfClass* NrbfGraph::rootClass() const {
  return _root && _root->kind() == NrbfNode::Kind::Class ? static_cast<NrbfClass*>(_root) : nullptr;
}

NrbfClass* NrbfGraph::NewClass(NrbfSchemaPtr schema) { return Adopt(std::make_unique<NrbfClass>(std::move(schema))); }

NrbfArray* NrbfGraph::NewArray(const NrbfType& elementType, size_t length) {
  return NewArray(elementType, std::vector<NrbfValue>(length, NrbfDefaultValue(elementType)));
}

// The shape follows the element type: primitives, objects and strings have dedicated records, and
// everything else needs the general Binary one.
NrbfArray* NrbfGraph::NewArray(const NrbfType& elementType, std::vector<NrbfValue> elements) {
  auto array = std::make_unique<NrbfArray>();
  switch (elementType.binaryType) {
    case NrbfBinaryType::Primitive: array->shape = NrbfArrayShape::SinglePrimitive; break;
    case NrbfBinaryType::Object: array->shape = NrbfArrayShape::SingleObject; break;
    case NrbfBinaryType::String: array->shape = NrbfArrayShape::SingleString; break;
    default: array->shape = NrbfArrayShape::Binary; break;
  }
  array->arrayType = NrbfBinaryArrayType::Single;
  // Taken before the elements are moved away below, when the vector still has its size.
  array->lengths = {int32_t(elements.size())};
  array->elementType = elementType;
  array->elements = std::move(elements);
  return Adopt(std::move(array));
}

NrbfClass* NrbfGraph::NewEnum(std::string name, std::string library, NrbfPrimitive underlying, NrbfValue value) {
  // One schema per enum type keeps later instances on the short metadata-reuse record.
  for (const NrbfSchemaPtr& s : _schemaCache) {
    // The underlying type is compared as well, so the same enum name over Byte and over Int32 gets
    // two schemas.
    if (s->valueType && s->name == name && s->library == library && s->members.size() == 1 &&
        s->members[0].name == "value__" && s->members[0].type == NrbfType::Primitive(underlying)) {
      NrbfClass* e = NewClass(s);
      e->values[0] = std::move(value);
      return e;
    }
  }
  auto schema = std::make_shared<NrbfClassSchema>();
  schema->name = std::move(name);
  schema->library = std::move(library);
  schema->members = {{"value__", NrbfType::Primitive(underlying)}};
  schema->valueType = true;
  _schemaCache.push_back(schema);
  NrbfClass* e = NewClass(std::move(schema));
  e->values[0] = std::move(value);
  return e;
}

// Rebuilds the state a .NET list has after its items were added one at a time, including the spare
// capacity. With 5 items the array has 8 slots, the last three hold the default value, and _size
// and _version are both 5.
NrbfClass* NrbfGraph::NewList(const NrbfType& itemType, std::vector<NrbfValue> items) {
  const std::string listName = NrbfListClassName(itemType);
  NrbfSchemaPtr schema;
  for (const NrbfSchemaPtr& s : _schemaCache) {
    // The list name contains the qualified item type, so comparing names is enough to tell item
    // types apart.
    if (!s->valueType && s->name == listName) schema = s;
  }
  if (!schema) {
    auto s = std::make_shared<NrbfClassSchema>();
    s->name = listName;
    s->members = {{"_items", NrbfArrayTypeOf(itemType)},
                  {"_size", NrbfType::Primitive(NrbfPrimitive::Int32)},
                  {"_version", NrbfType::Primitive(NrbfPrimitive::Int32)}};
    schema = std::move(s);
    _schemaCache.push_back(schema);
  }

  // Kept now because items is padded to the capacity and then moved, while _size must report the
  // real count.
  const size_t size = items.size();
  NrbfArray* array = nullptr;
  if (size == 0) {
    // Lists without items point at one array per item type, so changing that array would show in
    // all of them.
    for (auto& [type, empty] : _emptyArrays) {
      if (type == itemType) array = empty;
    }
    if (!array) {
      array = NewArray(itemType, size_t(0));
      _emptyArrays.emplace_back(itemType, array);
    }
  } else {
    size_t capacity = 4;
    while (capacity < size) capacity *= 2;
    items.resize(capacity, NrbfDefaultValue(itemType));
    array = NewArray(itemType, std::move(items));
  }

  NrbfClass* list = NewClass(std::move(schema));
  list->values[0] = array;
  list->values[1] = int32_t(size);
  list->values[2] = int32_t(size);
  return list;
}

NrbfValue NrbfDefaultValue(const NrbfType& type) {
  // Anything that is not a primitive defaults to null, strings included.
  if (type.binaryType != NrbfBinaryType::Primitive) return {};
  switch (type.primitive) {
    case NrbfPrimitive::Boolean: return false;
    case NrbfPrimitive::Byte: return uint8_t(0);
    case NrbfPrimitive::Char: return NrbfChar{};
    case NrbfPrimitive::Decimal: return NrbfDecimal{"0"};
    case NrbfPrimitive::Double: return 0.0;
    case NrbfPrimitive::Int16: return int16_t(0);
    case NrbfPrimitive::Int32: return int32_t(0);
    case NrbfPrimitive::Int64: return int64_t(0);
    case NrbfPrimitive::SByte: return int8_t(0);
    case NrbfPrimitive::Single: return 0.0f;
    case NrbfPrimitive::TimeSpan: return NrbfTimeSpan{};
    case NrbfPrimitive::DateTime: return NrbfDateTime{};
    case NrbfPrimitive::UInt16: return uint16_t(0);
    case NrbfPrimitive::UInt32: return uint32_t(0);
    case NrbfPrimitive::UInt64: return uint64_t(0);
    default: return {};
  }
}

std::string NrbfListClassName(const NrbfType& itemType) {
  return "System.Collections.Generic.List`1[[" + QualifiedName(itemType) + "]]";
}

// Arrays of arrays have no binary type of their own and are named as system classes, so an Int32
// array as element gives "System.Int32[][]".
NrbfType NrbfArrayTypeOf(const NrbfType& elementType) {
  switch (elementType.binaryType) {
    case NrbfBinaryType::Primitive: return NrbfType::PrimitiveArray(elementType.primitive);
    case NrbfBinaryType::String: return NrbfType::StringArray();
    case NrbfBinaryType::Object: return NrbfType::ObjectArray();
    case NrbfBinaryType::SystemClass: return NrbfType::SystemClass(elementType.className + "[]");
    case NrbfBinaryType::Class: return NrbfType::Class(elementType.className + "[]", elementType.library);
    case NrbfBinaryType::ObjectArray: return NrbfType::SystemClass("System.Object[][]");
    case NrbfBinaryType::StringArray: return NrbfType::SystemClass("System.String[][]");
    case NrbfBinaryType::PrimitiveArray:
      return NrbfType::SystemClass(std::string("System.") + NrbfPrimitiveName(elementType.primitive) + "[][]");
  }
  return NrbfType::Object();
}

// The span points into the array's own elements, so it lasts only while the graph lives and that
// vector is not resized. Slots past _size are spare capacity and are left out.
std::optional<std::span<const NrbfValue>> NrbfListItems(const NrbfClass& list, std::string* why) {
  auto fail = [&](const char* reason) -> std::optional<std::span<const NrbfValue>> {
    if (why) *why = reason;
    return std::nullopt;
  };
  const NrbfValue* items = list.Find("_items");
  const NrbfValue* size = list.Find("_size");
  if (!items || !size) return fail("not a list: no _items or _size member");
  const int32_t* count = size->If<int32_t>();
  if (!count) return fail("list _size is not an Int32");
  if (*count < 0) return fail("list _size is negative");
  if (items->IsNull()) {
    if (*count != 0) return fail("list has items but no item array");
    // An engaged but empty result, distinct from the nullopt that means the object is not a list.
    return std::span<const NrbfValue>();
  }
  const NrbfArray* array = items->AsArray();
  if (!array) return fail("list _items is not an array");
  if (array->lengths.size() != 1) return fail("list _items is not one-dimensional");
  if (size_t(*count) > array->elements.size()) return fail("list _size exceeds its capacity");
  return std::span<const NrbfValue>(array->elements.data(), size_t(*count));
}

// A boxed enum is unwrapped through its single value__ member first; a plain value is used as it
// is.
std::optional<int64_t> NrbfEnumValue(const NrbfValue& value) {
  const NrbfValue* v = &value;
  if (const NrbfClass* boxed = value.AsClass()) {
    if (boxed->values.size() != 1 || boxed->schema().members[0].name != "value__") return std::nullopt;
    v = &boxed->values[0];
  }
  return std::visit(
      [](const auto& x) -> std::optional<int64_t> {
        using T = std::decay_t<decltype(x)>;
        // Tested first since bool counts as integral and would otherwise pass as 0 or 1.
        if constexpr (std::is_same_v<T, bool>) {
          return std::nullopt;
        } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, uint64_t>) {
          return int64_t(x);
        } else if constexpr (std::is_same_v<T, uint64_t>) {
          // Values from 2^63 up have no int64_t equivalent and are refused rather than turned
          // negative.
          if (x > uint64_t(INT64_MAX)) return std::nullopt;
          return int64_t(x);
        } else {
          return std::nullopt;
        }
      },
      v->storage());
}

}  // namespace tt
