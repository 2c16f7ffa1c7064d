#pragma once
// String helpers of the utility library.
#include <cctype>
#include <charconv>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "game/util/enum_names.h"

namespace tt {

struct StringExtend {
  // The value of the enumeration so named (a defined number also parses, as stored settings may
  // hold one); empty gives defaultValue silently, anything else unknown logs and gives it too.
  template <NamedEnum T>
  static T ToEnum(std::string_view value, T defaultValue) {
    if (value.empty()) return defaultValue;
    std::string_view trimmed = Trim(value);
    if (auto named = EnumFromName<T>(trimmed)) return *named;
    long long number = 0;
    auto [end, err] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
    if (err == std::errc() && end == trimmed.data() + trimmed.size() && !trimmed.empty()) {
      auto candidate = static_cast<T>(number);
      if (static_cast<long long>(candidate) == number && EnumIsDefined(candidate)) return candidate;
    }
    Log::Error("Cannot Parse '" + std::string(value) + "' to enum '" + std::string(EnumNames<T>::typeName) + "'");
    return defaultValue;
  }

 private:
  static std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
  }
};

}  // namespace tt
