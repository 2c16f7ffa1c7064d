#pragma once
// The save model's classes as the save file declares them: names, the library, members in file
// order with their declared types. The graph codec and the direct codec both take them from here.
#include <array>
#include <string>
#include <type_traits>

#include "engine/serial/nrbf_graph.h"
#include "game/data/game_data.h"

namespace tt {

struct GameDataSchema {
  static const std::string& Library();
  static NrbfType ItemType();  // SaveData
  static NrbfType ListType();  // List<SaveData>
  static const NrbfSchemaPtr& Game();
  static const NrbfSchemaPtr& User();
  static const NrbfSchemaPtr& Item();
  // The boxed UnlockType as the writer records it: one Int32 member, value__.
  static const NrbfSchemaPtr& UnlockTypeEnum();
  // List<SaveData>: _items, _size, _version.
  static const NrbfSchemaPtr& List();

  // The declared member type of a field of the model.
  template <class F> static NrbfType TypeOfField();
};

namespace detail {
template <class T> struct AlwaysFalse { static constexpr bool value = false; };
}  // namespace detail

template <class F>
NrbfType GameDataSchema::TypeOfField() {
  if constexpr (std::is_same_v<F, int32_t>) return NrbfType::Primitive(NrbfPrimitive::Int32);
  else if constexpr (std::is_same_v<F, int64_t>) return NrbfType::Primitive(NrbfPrimitive::Int64);
  else if constexpr (std::is_same_v<F, bool>) return NrbfType::Primitive(NrbfPrimitive::Boolean);
  else if constexpr (std::is_same_v<F, float>) return NrbfType::Primitive(NrbfPrimitive::Single);
  else if constexpr (std::is_same_v<F, double>) return NrbfType::Primitive(NrbfPrimitive::Double);
  else if constexpr (std::is_same_v<F, NullableString>) return NrbfType::String();
  else if constexpr (std::is_same_v<F, DateTime>) return NrbfType::Primitive(NrbfPrimitive::DateTime);
  else if constexpr (std::is_same_v<F, std::array<bool, 3>> || std::is_same_v<F, std::array<bool, 5>>)
    return NrbfType::PrimitiveArray(NrbfPrimitive::Boolean);
  else if constexpr (std::is_same_v<F, std::array<int32_t, 5>>) return NrbfType::PrimitiveArray(NrbfPrimitive::Int32);
  else if constexpr (std::is_same_v<F, UnlockType>) return NrbfType::Class("UnlockType", Library());
  else static_assert(detail::AlwaysFalse<F>::value, "field type not in the save model");
}

}  // namespace tt
