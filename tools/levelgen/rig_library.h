#pragma once
// Rig and prop templates (content/rigs/*.json): a bone tree, slots and vector attachments whose
// colours may name palette entries ("$shirt"), the roles beats animate (head, arms, legs...), and
// the faces that switch attachments per emotion.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tt {

struct Rig {
  std::string name;
  std::string file;
  std::string kind;  // "character", "animal", "prop" or "background"
  double width = 100, height = 100;  // the drawn size around the root (feet at the origin)
  std::map<std::string, std::string> palette;
  nlohmann::json bones;        // skeleton-format bones; the first is the rig's root
  nlohmann::json slots;        // skeleton-format slots
  nlohmann::json attachments;  // slot -> name -> attachment, colours unresolved
  std::map<std::string, std::string> roles;  // role ("head", "armL"...) -> bone
  // Emotion -> slot -> attachment (nullopt hides the slot).
  std::map<std::string, std::map<std::string, std::optional<std::string>>> faces;
  std::string face;   // the face of the setup pose, empty when the rig has none
  std::string blink;  // attachment of the "eyes" slot shown for a blink, empty for none

  bool HasRole(const std::string& role) const { return roles.count(role) > 0; }
};

class RigLibrary {
 public:
  // Reads every *.json in dir; throws LevelGenError naming the file and element.
  static RigLibrary LoadFolder(const std::filesystem::path& dir);
  // One rig from its text (tests); name is the rig's name, file labels errors.
  void Add(const std::string& name, const nlohmann::json& doc, const std::string& file);

  const Rig* Find(const std::string& name) const;
  const std::map<std::string, Rig>& rigs() const { return _rigs; }
  std::vector<std::string> files() const;

 private:
  std::map<std::string, Rig> _rigs;
};

// Replaces "$name" colours in an attachment tree with palette entries; throws on unknown names.
nlohmann::json ResolvePalette(const nlohmann::json& value, const std::map<std::string, std::string>& palette,
                              const std::string& file, const std::string& where);

}  // namespace tt

namespace tt {
// Parses a JSON file; throws LevelGenError when it cannot be read or is not JSON.
nlohmann::json ReadJsonFile(const std::filesystem::path& path);
// Throws LevelGenError for a key of obj that is not in allowed (keys starting with "_" are notes).
void CheckKeys(const nlohmann::json& obj, std::initializer_list<const char*> allowed, const std::string& file,
               const std::string& where);
}  // namespace tt
