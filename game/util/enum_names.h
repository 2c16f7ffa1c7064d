#pragma once
// Names of enumeration values, for parsing stored strings and writing readable logs.
//
// An enumeration joins by specialising EnumNames next to its declaration:
//
//   template <> struct EnumNames<PlayMode> {
//     static constexpr std::string_view typeName = "PlayMode";
//     static constexpr std::array<EnumEntry<PlayMode>, 2> entries{{
//         {PlayMode::ABChoice, "ABChoice"}, {PlayMode::DOP, "DOP"}}};
//   };
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace tt {

template <class T>
struct EnumEntry {
  T value;
  std::string_view name;
};

// Primary template left undefined: using an enumeration without names fails to compile.
template <class T>
struct EnumNames;

template <class T>
concept NamedEnum = std::is_enum_v<T> && requires {
  EnumNames<T>::typeName;
  EnumNames<T>::entries;
};

template <NamedEnum T>
constexpr std::optional<T> EnumFromName(std::string_view name) {
  for (const auto& e : EnumNames<T>::entries)
    if (e.name == name) return e.value;
  return std::nullopt;
}

// The value's name, or its number when it has none (as .NET prints undefined values).
template <NamedEnum T>
std::string EnumName(T value) {
  for (const auto& e : EnumNames<T>::entries)
    if (e.value == value) return std::string(e.name);
  return std::to_string(static_cast<std::underlying_type_t<T>>(value));
}

template <NamedEnum T>
constexpr bool EnumIsDefined(T value) {
  for (const auto& e : EnumNames<T>::entries)
    if (e.value == value) return true;
  return false;
}

}  // namespace tt
