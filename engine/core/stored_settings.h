#pragma once
// The key-value store of the player's switches and small service values (ints, floats, strings).
// Saved on demand to one file in the data folder, atomically.
#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace tt {

class StoredSettings {
 public:
  StoredSettings() = default;
  // Reads the file; a missing file is an empty store. A file that cannot be read or parsed is
  // moved aside (an error line names where) and the store starts empty; a single bad value is
  // dropped with a line naming its key, and every other value is kept.
  explicit StoredSettings(std::filesystem::path file);

  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, std::string value);
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Writes the store if it changed since the last save; false (and an error line) on failure.
  bool Save();
  const std::filesystem::path& file() const { return _file; }

 private:
  using Value = std::variant<int, float, std::string>;
  std::filesystem::path _file;
  std::map<std::string, Value> _values;
  bool _dirty = false;
  bool _keepOff = false;  // an unreadable file that could not be moved aside is never saved over
};

// The running App's store, under the names the game calls.
struct PlayerPrefs {
  static int GetInt(const std::string& key, int defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static void Save();
};

}  // namespace tt
