#include "engine/core/stored_settings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/platform/data_folder.h"

namespace tt {

// On disk: {"ints": {...}, "floats": {...}, "strings": {...}}, so a value keeps its kind.
StoredSettings::StoredSettings(std::filesystem::path file) : _file(std::move(file)) {
  std::ifstream in(_file, std::ios::binary);
  if (!in) return;
  std::stringstream buf;
  buf << in.rdbuf();
  try {
    auto j = nlohmann::json::parse(buf.str());
    if (!j.is_object()) throw std::runtime_error("not a settings object");
    const auto ints = j.value("ints", nlohmann::json::object());
    const auto floats = j.value("floats", nlohmann::json::object());
    const auto strings = j.value("strings", nlohmann::json::object());
    for (auto& [k, v] : ints.items()) _values[k] = v.get<int>();
    for (auto& [k, v] : floats.items()) _values[k] = v.get<float>();
    for (auto& [k, v] : strings.items()) _values[k] = v.get<std::string>();
  } catch (const std::exception& e) {
    _values.clear();
    Log::Error("[Settings] " + _file.string() + " is unreadable and was reset: " + e.what());
  }
}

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
void StoredSettings::SetInt(const std::string& key, int v) { _values[key] = v; _dirty = true; }
void StoredSettings::SetFloat(const std::string& key, float v) { _values[key] = v; _dirty = true; }
void StoredSettings::SetString(const std::string& key, std::string v) { _values[key] = std::move(v); _dirty = true; }
bool StoredSettings::HasKey(const std::string& key) const { return _values.count(key) != 0; }
void StoredSettings::DeleteKey(const std::string& key) { _dirty |= _values.erase(key) != 0; }
void StoredSettings::DeleteAll() { _dirty |= !_values.empty(); _values.clear(); }

bool StoredSettings::Save() {
  if (!_dirty || _file.empty()) return true;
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
void PlayerPrefs::Save() { App::Current().settings().Save(); }

}  // namespace tt
