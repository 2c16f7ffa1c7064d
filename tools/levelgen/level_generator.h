#pragma once
// Expands one compact level source (content/levels/src/**.json, see docs/level-format.md) into
// the files the game loads: a level object (its LevelBase or DOPDragLevel fields, camera points,
// draggable and target) and the level's skeleton with every animation the level code asks for.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/levelgen/rig_library.h"

namespace tt {

struct GeneratedFile {
  std::string path;  // relative to the output folder
  std::string text;
};

struct GeneratedLevel {
  std::string key;   // the asset key of the level (or of the skeleton, for a character)
  std::string kind;  // "story", "drag" or "character"
  std::vector<GeneratedFile> files;
  std::vector<std::string> animations;  // every animation name in the skeleton
};

class LevelGenerator {
 public:
  explicit LevelGenerator(const RigLibrary& rigs) : _rigs(rigs) {}
  // The picture keys the art sources make; when given, an option naming another is refused.
  void SetPictures(std::set<std::string> pictures) { _pictures = std::move(pictures); }
  // Throws LevelGenError naming file and element. The output depends on the inputs alone.
  GeneratedLevel Generate(const nlohmann::json& source, const std::string& file) const;

  // The animation names every story step has ("prologue_0" ...); a step without an ad option gets
  // its right ending under the ad ending's names too, unless it is written with "ad_names": false.
  static std::vector<std::string> StepAnimationNames(int step, bool adNames = true);

 private:
  const RigLibrary& _rigs;
  std::set<std::string> _pictures;
};

// Every picture key of the art sources (content/art/*.json) without rendering them.
std::set<std::string> ReadPictureKeys(const std::filesystem::path& artDir);

}  // namespace tt
