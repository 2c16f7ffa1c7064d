#pragma once
// A generic MS-NRBF object graph: class instances and arrays owned by one NrbfGraph, pointing at
// each other through NrbfValue. The reader fills one from bytes; a mapper builds one from records
// (class schemas, lists, enums) for the writer. A mapper in short:
//
//   static const NrbfSchemaPtr kItem = NrbfMakeSchema("SaveData", kNrbfGameLibrary,
//       {{"id", NrbfType::String()}, {"unlockType", NrbfType::Class("UnlockType", lib)}, ...});
//   NrbfClass* item = graph.NewClass(kItem);
//   item->Set("id", record.id);
//   item->Set("unlockType", graph.NewEnum("UnlockType", lib, NrbfPrimitive::Int32, int32_t(type)));
//   root->Set("walls", graph.NewList(NrbfType::Class("SaveData", lib), std::move(items)));
//
// and back: `item->Get<int32_t>("count")`, `NrbfEnumValue(*item->Find("unlockType"))`,
// `NrbfListItems(*list)`, each giving nullptr / nullopt when the file holds something else.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/serial/nrbf_value.h"

namespace tt {

// The library name the game's records are compiled into on the .NET side.
inline constexpr std::string_view kNrbfGameLibrary =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

struct NrbfMemberInfo {
  std::string name;
  NrbfType type;
};

// The layout of a class: its name, library (empty for a system class of the core library) and
// members in record order. Instances of one type share one schema.
struct NrbfClassSchema {
  std::string name;
  std::string library;
  std::vector<NrbfMemberInfo> members;
  // Structs and enums are written inline where they are used, never referenced.
  bool valueType = false;

  bool isSystemClass() const { return library.empty(); }
  // Index of a member by name; a member of a base class written as "Base+name" is found by "name".
  int FindMember(std::string_view memberName) const;
};

using NrbfSchemaPtr = std::shared_ptr<const NrbfClassSchema>;

// A class layout for a mapper: NrbfMakeSchema("SaveData", kNrbfGameLibrary, {{"id", NrbfType::String()}, ...}).
inline NrbfSchemaPtr NrbfMakeSchema(std::string name, std::string_view library, std::vector<NrbfMemberInfo> members,
                                    bool valueType = false) {
  return std::make_shared<const NrbfClassSchema>(
      NrbfClassSchema{std::move(name), std::string(library), std::move(members), valueType});
}

class NrbfNode {
 public:
  enum class Kind { Class, Array };
  virtual ~NrbfNode() = default;
  Kind kind() const { return _kind; }
  // The object id it had in the stream it was read from (0 for nodes built in memory).
  int32_t objectId = 0;

 protected:
  explicit NrbfNode(Kind kind) : _kind(kind) {}

 private:
  Kind _kind;
};

class NrbfClass final : public NrbfNode {
 public:
  explicit NrbfClass(NrbfSchemaPtr schema);
  // Every value null, for a reader that fills them all at once.
  struct AllNull {};
  NrbfClass(NrbfSchemaPtr schema, AllNull);

  const NrbfClassSchema& schema() const { return *_schema; }
  const NrbfSchemaPtr& schemaPtr() const { return _schema; }
  const std::string& className() const { return _schema->name; }

  // One value per schema member, in member order.
  std::vector<NrbfValue> values;

  const NrbfValue* Find(std::string_view member) const;
  NrbfValue* Find(std::string_view member);
  // A member's value when it holds a T (int32_t, bool, std::string, NrbfDateTime...), else nullptr.
  template <class T> const T* Get(std::string_view member) const {
    const NrbfValue* v = Find(member);
    return v ? v->If<T>() : nullptr;
  }
  // Sets a member by name; false when the schema has no such member.
  bool Set(std::string_view member, NrbfValue value);

 private:
  NrbfSchemaPtr _schema;
};

// How an array is recorded: the three single-dimension records or the general BinaryArray.
enum class NrbfArrayShape : uint8_t { SinglePrimitive, SingleObject, SingleString, Binary };

// BinaryArrayTypeEnumeration.
enum class NrbfBinaryArrayType : uint8_t {
  Single = 0, Jagged = 1, Rectangular = 2, SingleOffset = 3, JaggedOffset = 4, RectangularOffset = 5,
};

class NrbfArray final : public NrbfNode {
 public:
  NrbfArray() : NrbfNode(Kind::Array) {}

  NrbfArrayShape shape = NrbfArrayShape::Binary;
  NrbfBinaryArrayType arrayType = NrbfBinaryArrayType::Single;
  std::vector<int32_t> lengths;      // one per dimension
  std::vector<int32_t> lowerBounds;  // only for the *Offset array types
  NrbfType elementType;
  // Row-major, product of lengths.
  std::vector<NrbfValue> elements;
};

class NrbfGraph {
 public:
  NrbfGraph() = default;
  NrbfGraph(NrbfGraph&&) = default;
  NrbfGraph& operator=(NrbfGraph&&) = default;
  NrbfGraph(const NrbfGraph&) = delete;
  NrbfGraph& operator=(const NrbfGraph&) = delete;

  NrbfNode* root() const { return _root; }
  void SetRoot(NrbfNode* node) { _root = node; }
  NrbfClass* rootClass() const;
  size_t nodeCount() const { return _nodes.size(); }

  // An instance with every member null (primitives zero-initialised by type).
  NrbfClass* NewClass(NrbfSchemaPtr schema);
  // A one-dimensional array of `length` null or zero elements, recorded the way .NET records an
  // array of that element type (primitive, object and string arrays get their own records).
  NrbfArray* NewArray(const NrbfType& elementType, size_t length);
  NrbfArray* NewArray(const NrbfType& elementType, std::vector<NrbfValue> elements);
  // A boxed enum: an inline value-type instance with its one member `value__`.
  NrbfClass* NewEnum(std::string name, std::string library, NrbfPrimitive underlying, NrbfValue value);
  // A System.Collections.Generic.List<T> as a list grown by adding its items one by one: capacity
  // 0, 4, 8, 16..., `_version` the number of adds, every empty list of one item type sharing one
  // zero-length array.
  NrbfClass* NewList(const NrbfType& itemType, std::vector<NrbfValue> items);

  // Reader's use: takes ownership of a node made elsewhere.
  template <class T> T* Adopt(std::unique_ptr<T> node) {
    T* raw = node.get();
    _nodes.push_back(std::move(node));
    return raw;
  }

 private:
  std::vector<std::unique_ptr<NrbfNode>> _nodes;
  std::vector<std::pair<NrbfType, NrbfArray*>> _emptyArrays;
  std::vector<NrbfSchemaPtr> _schemaCache;  // list and enum layouts, one per type
  NrbfNode* _root = nullptr;
};

// The zero value of a member of this type: 0 of the primitive, null for everything else.
NrbfValue NrbfDefaultValue(const NrbfType& type);

// .NET's name for List<T> of an item type, e.g.
// "System.Collections.Generic.List`1[[SaveData, Assembly-CSharp, ...]]".
std::string NrbfListClassName(const NrbfType& itemType);
// The declared type of an array whose elements have this type (Class "SaveData[]", Int32 array...).
NrbfType NrbfArrayTypeOf(const NrbfType& elementType);

// The used items of a List<T> read from a stream (the first `_size` slots of `_items`), or nullptr
// with a reason when the object is not shaped as a list.
std::optional<std::span<const NrbfValue>> NrbfListItems(const NrbfClass& list, std::string* why = nullptr);

// An enum's underlying integer (boxed enums and plain integers both accepted).
std::optional<int64_t> NrbfEnumValue(const NrbfValue& value);

}  // namespace tt
