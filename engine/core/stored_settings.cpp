/*
 * Keeps typed settings in memory and stores them as one JSON file. The constructor reads the file
 * into _values, and the getters and setters work on that map alone; nothing reaches the disk until
 * Save, which writes only when _dirty is set. A file that cannot be read is moved aside, and if
 * even that fails _keepOff blocks later saves so the file is not overwritten. PlayerPrefs passes
 * its calls to the settings of the current App.
 */
#include "engine/core/stored_settings.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/data_folder.h"

namespace tt {

namespace {

// A settings file that cannot be read goes out of the way, like a damaged save, so that the next
// save does not replace what the player may still want back.
bool SetAside(const std::filesystem::path& file, const std::string& why) {
  // Returns true when the file is out of the way and its path is free for a new save. The callers
  // store the opposite in _keepOff.
  std::string error;
  if (auto aside = KeepAside(file, &error)) {
    Log::Error("[Settings] " + file.string() + " " + why + "; kept as " + aside->string());
    return true;
  }
  Log::Error("[Settings] " + file.string() + " " + why + " and could not be moved aside (" + error + "); it is not saved over");
  return false;
}

}  // namespace

// On disk: {"ints": {...}, "floats": {...}, "strings": {...}}, so a value keeps its kind. A value
// of the wrong kind or out of range is dropped with a line naming it; every other value stays.
StoredSettings::StoredSettings(std::filesystem::path file) : _file(std::move(file)) {
  std::error_code ec;
  // Temporaries of writes cut short by a crash (one game per data folder: none is in use).
  for (auto it = std::filesystem::directory_iterator(_file.parent_path(), ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    if (IsAtomicWriteTemporary(_file, it->path().filename().string())) std::filesystem::remove(it->path(), ec);
  ec.clear();
  // Only a file known to be missing counts as a fresh start. If the check itself fails, for
  // example for lack of access rights, ec is set and the code goes on to the open below, which
  // reports the problem.
  if (!std::filesystem::exists(_file, ec) && !ec) return;
  std::ifstream in(_file, std::ios::binary);
  std::stringstream buf;
  if (in) buf << in.rdbuf();
  if (!in || in.bad()) {
    _keepOff = !SetAside(_file, std::string("cannot be read: ") + std::strerror(errno));
    return;
  }
  nlohmann::json j;
  try {
    // An empty file gets this far without an error; parsing empty text throws, so it is set aside
    // like any damaged file.
    j = nlohmann::json::parse(buf.str());
  } catch (const std::exception& e) {
    _keepOff = !SetAside(_file, std::string("is not readable settings: ") + e.what());
    return;
  }
  if (!j.is_object()) {
    _keepOff = !SetAside(_file, "is not a settings object");
    return;
  }
  auto refuse = [this](const std::string& section, const std::string& key, const char* why) {
    Log::Error("[Settings] " + _file.string() + ": " + section + "." + key + " " + why + "; ignored");
  };
  auto section = [&](const char* name) -> const nlohmann::json* {
    auto it = j.find(name);
    // A missing section is no error and is skipped silently; one of the wrong kind is reported,
    // and the other sections still load.
    if (it == j.end()) return nullptr;
    if (!it->is_object()) {
      refuse(name, "", "is not an object");
      return nullptr;
    }
    return &*it;
  };
  if (const auto* ints = section("ints")) {
    for (auto& [k, v] : ints->items()) {
      // The parser stores whole numbers without a minus sign as unsigned and negative ones as
      // signed, so each kind is checked in its own type before narrowing. 3000000000 is above
      // 2147483647 and is refused, -5 passes through the second branch, and 1.0 is refused as not
      // a whole number.
      if (v.is_number_unsigned() && v.get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max())) _values[k] = int(v.get<uint64_t>());
      else if (v.is_number_integer() && !v.is_number_unsigned() && v.get<int64_t>() >= std::numeric_limits<int>::min() &&
               v.get<int64_t>() <= std::numeric_limits<int>::max())
        _values[k] = int(v.get<int64_t>());
      else refuse("ints", k, v.is_number_integer() ? "is out of range" : "is not a whole number");
    }
  }
  if (const auto* floats = section("floats")) {
    for (auto& [k, v] : floats->items()) {
      const double d = v.is_number() ? v.get<double>() : 0;
      // Compared as a double, before the cast: 1e39 is finite there but beyond the largest float,
      // about 3.4e38, so it is refused. Whole numbers such as 2 are accepted as floats.
      if (v.is_number() && std::isfinite(d) && std::abs(d) <= std::numeric_limits<float>::max()) _values[k] = float(d);
      else refuse("floats", k, v.is_number() ? "is out of range" : "is not a number");
    }
  }
  if (const auto* strings = section("strings")) {
    for (auto& [k, v] : strings->items()) {
      // The three sections fill one map, so a key found in more than one keeps the value read
      // last; a string replaces an int or float of the same name.
      if (v.is_string()) _values[k] = v.get<std::string>();
      else refuse("strings", k, "is not a string");
    }
  }
}

// The getters do not convert between kinds: after SetInt("volume", 3), GetFloat("volume", 1)
// returns the default 1, although HasKey("volume") is true.
int StoredSettings::GetInt(const std::string& key, int d) const {
  auto it = _values.find(key);
  return it != _values.end() && std::holds_alternative<int>(it->second) ? std::get<int>(it->second) : d;
}
float StoredSettings::GetFloat(const std::string& key, float d) const {
  auto it = _values.find(key);
  return it != _values.end() && std::holds_alternative<float>(it->second) ? std::get<float>(it->second) : d;
}
std::string StoredSettings::GetString(const std::string& key, const std::string& d) const {
  auto it = _values.find(key);
  return it != _values.end() && std::holds_alternative<std::string>(it->second) ? std::get<std::string>(it->second) : d;
}
// Setting replaces the old value together with its kind, and marks the settings as changed even
// when the value is the same.
void StoredSettings::SetInt(const std::string& key, int v) { _values[key] = v; _dirty = true; }
void StoredSettings::SetFloat(const std::string& key, float v) { _values[key] = v; _dirty = true; }
void StoredSettings::SetString(const std::string& key, std::string v) { _values[key] = std::move(v); _dirty = true; }
bool StoredSettings::HasKey(const std::string& key) const { return _values.count(key) != 0; }
// The |= keeps an earlier unsaved change: deleting a key that does not exist must not clear
// _dirty.
void StoredSettings::DeleteKey(const std::string& key) { _dirty |= _values.erase(key) != 0; }
void StoredSettings::DeleteAll() { _dirty |= !_values.empty(); _values.clear(); }

bool StoredSettings::Save() {
  // Nothing to write counts as success. Without a file path the settings live in memory only, and
  // Save still returns true.
  if (!_dirty || _file.empty()) return true;
  if (_keepOff) {
    Log::Error("[Settings] not saved: " + _file.string() + " could not be read or moved aside");
    return false;
  }
  // The three sections are created up front, so they appear in the file even when they hold no
  // values.
  nlohmann::json j = {{"ints", nlohmann::json::object()}, {"floats", nlohmann::json::object()}, {"strings", nlohmann::json::object()}};
  for (auto& [k, v] : _values) {
    if (auto* i = std::get_if<int>(&v)) j["ints"][k] = *i;
    else if (auto* f = std::get_if<float>(&v)) j["floats"][k] = *f;
    else j["strings"][k] = std::get<std::string>(v);
  }
  std::string text = j.dump(1);
  std::string error;
  if (!WriteFileAtomically(_file, text.data(), text.size(), &error)) {
    Log::Error("[Settings] could not save " + _file.string() + ": " + error);
    return false;
  }
  // Cleared only after the write succeeded, so a failed save is tried again at the next call.
  _dirty = false;
  return true;
}

int PlayerPrefs::GetInt(const std::string& k, int d) { return App::Current().settings().GetInt(k, d); }
float PlayerPrefs::GetFloat(const std::string& k, float d) { return App::Current().settings().GetFloat(k, d); }
std::string PlayerPrefs::GetString(const std::string& k, const std::string& d) { return App::Current().settings().GetString(k, d); }
void PlayerPrefs::SetInt(const std::string& k, int v) { App::Current().settings().SetInt(k, v); }
void PlayerPrefs::SetFloat(const std::string& k, float v) { App::Current().settings().SetFloat(k, v); }
void PlayerPrefs::SetString(const std::string& k, const std::string& v) { App::Current().settings().SetString(k, v); }
bool PlayerPrefs::HasKey(const std::string& k) { return App::Current().settings().HasKey(k); }
void PlayerPrefs::DeleteKey(const std::string& k) { App::Current().settings().DeleteKey(k); }
void PlayerPrefs::DeleteAll() { App::Current().settings().DeleteAll(); }
// The result is dropped here; a failed save shows only in the log.
void PlayerPrefs::Save() { App::Current().settings().Save(); }

}  // namespace tt
