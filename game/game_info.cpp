/*
 * Returns the fixed title and the version held in TALETAP_VERSION.
 */
#include "game/game_info.h"

namespace tt {

std::string GameTitle() { return "Tale Tap"; }
std::string GameVersion() { return TALETAP_VERSION; }

}  // namespace tt
