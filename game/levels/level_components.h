#pragma once
// Makes the game's level components known to the asset system, so the level objects the catalogs
// name come alive when they are instantiated: LevelBase with its steps and points, and the 2D
// colliders the levels carry. Idempotent; start-up calls it once.
#include <nlohmann/json.hpp>

#include "game/levels/steps.h"

namespace tt {

class GameObject;
class LevelBase;

void RegisterLevelComponents();

// The LevelBase of a level object's JSON fields; exposed for tests and tools. Fields that do not
// make sense are logged and skipped, so one bad entry does not lose the whole level.
LevelBase* AddLevelBase(GameObject& obj, const nlohmann::json& fields, const std::string& where);

}  // namespace tt
