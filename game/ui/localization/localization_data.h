#pragma once
// The records of a language file ({"items": [{"key": ..., "value": ...}, ...]}) and of the list of
// languages the player can pick from.
#include <string>
#include <vector>

namespace tt {

struct LocalizationItem {
  std::string key;
  std::string value;
};

struct LocalizationData {
  std::vector<LocalizationItem> items;
};

struct LocalizationCode {
  std::string code;  // the language file's name: "en-UK", "de-DE", ...
  std::string name;  // shown to the player, in the language itself
  LocalizationCode() = default;
  LocalizationCode(std::string c, std::string n) : code(std::move(c)), name(std::move(n)) {}
};

}  // namespace tt
