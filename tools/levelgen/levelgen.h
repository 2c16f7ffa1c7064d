#pragma once
// levelgen: turns short level descriptions (content/levels/src/*.json, docs/level-format.md) and
// the rig, prop and backdrop library into level assets: a skeleton in the engine's format with
// every animation the game asks of the level, plus the level's steps and options.
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace tt::levelgen {

class LevelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Output {
  std::string key;   // asset key, e.g. "levels/story/level_0"
  std::string type;  // "level" or "skeleton"
  nlohmann::json doc;
};

// Builds one level (or the room character) from its source. Faults name the file and the place.
Output BuildLevel(const nlohmann::json& source, const nlohmann::json& library, const std::string& fileName);

// "#rrggbb[aa]" with an optional "~k" shade (k < 1 darker, k > 1 towards white) as plain hex.
std::string ResolveColor(const std::string& text);

}  // namespace tt::levelgen
