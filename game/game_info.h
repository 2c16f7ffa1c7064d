#pragma once
#include <string>

namespace tt {

// The game's name and version as the player sees them ("Tale Tap 0.1.0").
std::string GameTitle();
std::string GameVersion();

}  // namespace tt
