#pragma once
// The root of the save file: the player record and, per decoration catalog, the items the player
// has unlocked or paid towards.
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "game/data/save_data.h"
#include "game/data/user_data.h"

namespace tt {

class GameData {
 public:
  GameData() : user(std::make_shared<UserData>()) {}

  std::shared_ptr<UserData> user;  // null only in a file that held none
  std::vector<SaveData> walls;
  std::vector<SaveData> windows;
  std::vector<SaveData> floors;
  std::vector<SaveData> ceillings;
  std::vector<SaveData> carpets;
  std::vector<SaveData> chairs;
  std::vector<SaveData> tables;
  std::vector<SaveData> lamps;

  // The eight lists in file order, with their field names.
  static constexpr std::array<std::string_view, 8> kListNames = {"walls", "windows", "floors", "ceillings",
                                                                "carpets", "chairs", "tables", "lamps"};
  std::array<std::vector<SaveData>*, 8> lists() {
    return {&walls, &windows, &floors, &ceillings, &carpets, &chairs, &tables, &lamps};
  }
  std::array<const std::vector<SaveData>*, 8> lists() const {
    return {&walls, &windows, &floors, &ceillings, &carpets, &chairs, &tables, &lamps};
  }
};

}  // namespace tt
