#pragma once
// The fourteen remote keys of the configuration record, as the start-up uses them: the defaults it
// registers before the fetch, and the values it writes back after a successful one.
//
//   FirebaseManager::DoCheckStatus(RemoteSettings::DefaultsFrom(*DataManager::GameConfig()), 5);
//   ... on Success: RemoteSettings::ApplyTo(*DataManager::GameConfig());
#include "game/data/game_config.h"
#include "game/services/firebase_manager.h"

namespace tt {

struct RemoteSettings {
  // One default per key, with the record's current value and type.
  static RemoteDefaults DefaultsFrom(const GameConfig& config);
  // Reads every key in the table's order with its typed read and writes it into the record; a
  // timeToWaitOpenAd that reads -1 becomes 5 and a minLevelToShowInter of 0 becomes 1.
  static void ApplyTo(GameConfig& config);
};

}  // namespace tt
