#pragma once
// The save as JSON: every member in file order, date-times as {"ticks", "kind"}, enums as their
// numbers. Used by the save tool to show and make save files.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "game/data/game_data.h"

namespace tt {

struct GameDataJson {
  static nlohmann::ordered_json ToJson(const GameData& data);
  // Strict: every member present with a value of its type, nothing else; null with the reason
  // (naming the member) otherwise.
  static std::unique_ptr<GameData> FromJson(const nlohmann::json& j, std::string& error);
};

}  // namespace tt
