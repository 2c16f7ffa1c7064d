#pragma once
// Reads every quoted include of engine/ and game/ and checks it against the project's layers:
// engine/ never includes game/, inside game/ an include never runs up a floor, and the engine's
// folders include one another without a cycle.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tt::layering {

struct Include {
  std::string file;    // root-relative, e.g. "game/data/data_manager.cpp"
  int line = 0;
  std::string target;  // root-relative, e.g. "game/levels/level_base.h"
};

// Every `#include "..."` under root/engine and root/game, in a stable order. Includes written
// relative to their own folder are turned root-relative.
std::vector<Include> ReadIncludes(const std::filesystem::path& root);

// The floors of game/: an include may run sideways or down, never up.
const std::map<std::string, int>& GameFloors();

// One message per include that breaks the layers, naming the file, the line and both sides.
std::vector<std::string> LayerViolations(const std::vector<Include>& includes);

// One message per include cycle between engine folders, with one include for every step of it.
std::vector<std::string> EngineCycles(const std::vector<Include>& includes);

}  // namespace tt::layering
