/*
 * Collects the addresses and keys of the online services and builds the request endpoints from
 * them. On first use in an App, Current() reads services.json from the data folder, lays the
 * process-wide overrides on top and keeps the result in the App's statics. File and overrides both
 * go through Set, so they obey the same checks. An endpoint with no configured address comes back
 * as nullopt, which leaves that service off.
 */
#include "engine/sdk/service_settings.h"

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/app.h"
#include "engine/core/log.h"

namespace tt {

namespace {

// The overrides belong to the process and not to an App, so they can be set before one exists and
// apply to each App that loads its settings later.
std::mutex gOverridesMutex;
std::map<std::string, std::string> gOverrides;

struct ServiceSettingsStatics {
  bool loaded = false;
  ServiceSettings settings;
};

// The one list of accepted keys: a new setting needs its line here, or Set reports it as unknown.
// The pointer is into s and lives as long as s does.
std::string* Field(ServiceSettings& s, const std::string& key) {
  if (key == "analytics_url") return &s.analyticsUrl;
  if (key == "analytics_measurement_id") return &s.analyticsMeasurementId;
  if (key == "analytics_api_secret") return &s.analyticsApiSecret;
  if (key == "remote_config_url") return &s.remoteConfigUrl;
  if (key == "remote_config_file") return &s.remoteConfigFile;
  if (key == "remote_config_key") return &s.remoteConfigKey;
  if (key == "attribution_url") return &s.attributionUrl;
  if (key == "attribution_dev_key") return &s.attributionDevKey;
  if (key == "crash_upload_url") return &s.crashUploadUrl;
  return nullptr;
}

// Decides by the suffix alone, so a new address key must end in "_url" to be checked by Set.
bool IsUrlKey(const std::string& key) { return key.size() > 4 && key.compare(key.size() - 4, 4, "_url") == 0; }

// Works byte by byte: a space becomes %20 and "a&b" becomes "a%26b", so a value cannot split the
// query.
std::string UrlEncode(const std::string& s) {
  std::string out;
  static const char* kHex = "0123456789ABCDEF";
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

// The query is cut off because AnalyticsEndpoint puts the API secret there. Header values are not
// part of the url.
std::string ServiceEndpoint::Printable() const { return url.substr(0, url.find('?')); }

bool ServiceSettings::IsHttpUrl(const std::string& url) {
  // The schemes are matched in lower case only. The offset is where the host begins, and 0 means
  // neither scheme was found.
  size_t hostStart = url.rfind("https://", 0) == 0 ? 8 : url.rfind("http://", 0) == 0 ? 7 : 0;
  if (hostStart == 0 || url.size() <= hostStart) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  // A host is required, and credentials in the address are not accepted (they would reach the log).
  auto hostEnd = url.find_first_of("/?#", hostStart);
  std::string authority = url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
  // An "@" counts only within the host part, so one in the path is accepted. A host part of just
  // ":80" is refused.
  return !authority.empty() && authority.find('@') == std::string::npos && authority[0] != ':';
}

// The result tells whether the key is known, not whether the value was taken: a refused address
// returns true and leaves the earlier value. An empty address is accepted, so an override can
// switch off a service set in the file.
bool ServiceSettings::Set(const std::string& key, const std::string& value) {
  std::string* field = Field(*this, key);
  if (!field) return false;
  if (IsUrlKey(key) && !value.empty() && !IsHttpUrl(value)) {
    Log::Warning("[Services] " + key + " ignored: only http and https addresses are accepted");
    return true;
  }
  *field = value;
  return true;
}

ServiceSettings ServiceSettings::Load(const std::filesystem::path& file) {
  ServiceSettings s;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return s;
  // If the size cannot be read, file_size returns the largest value, so the file is skipped here
  // as well.
  if (std::filesystem::file_size(file, ec) > 64 * 1024) {
    Log::Error("[Services] " + file.string() + " is too large; services stay offline");
    return s;
  }
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  auto root = nlohmann::json::parse(text.str(), nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    Log::Error("[Services] " + file.string() + " is not a JSON object; services stay offline");
    return s;
  }
  for (auto& [key, value] : root.items()) {
    if (!value.is_string()) {
      Log::Warning("[Services] " + key + " must be a text; ignored");
      continue;
    }
    if (!s.Set(key, value.get<std::string>())) Log::Warning("[Services] unknown setting " + key);
  }
  return s;
}

// Has no effect on an App whose settings are already loaded, so call it before the first
// Current().
void ServiceSettings::SetProcessOverrides(std::map<std::string, std::string> overrides) {
  std::lock_guard lock(gOverridesMutex);
  gOverrides = std::move(overrides);
}

ServiceSettings& ServiceSettings::Current() {
  auto& st = App::Current().Statics<ServiceSettingsStatics>();
  if (!st.loaded) {
    st.loaded = true;
    st.settings = Load(App::Current().dataDir() / "services.json");
    std::lock_guard lock(gOverridesMutex);
    // Applied after the file, so an override wins over the same key there.
    for (auto& [k, v] : gOverrides)
      if (!st.settings.Set(k, v)) Log::Warning("[Services] unknown setting " + k);
  }
  return st.settings;
}

std::optional<ServiceEndpoint> ServiceSettings::AnalyticsEndpoint() const {
  if (analyticsUrl.empty()) return std::nullopt;
  ServiceEndpoint e{analyticsUrl, {}};
  std::string query;
  if (!analyticsMeasurementId.empty()) query += "measurement_id=" + UrlEncode(analyticsMeasurementId);
  if (!analyticsApiSecret.empty()) query += (query.empty() ? "" : "&") + std::string("api_secret=") + UrlEncode(analyticsApiSecret);
  // An address that already has a query is extended with "&", otherwise "?" starts one.
  if (!query.empty()) e.url += (e.url.find('?') == std::string::npos ? "?" : "&") + query;
  return e;
}

std::optional<ServiceEndpoint> ServiceSettings::AttributionEndpoint() const {
  if (attributionUrl.empty()) return std::nullopt;
  ServiceEndpoint e{attributionUrl, {}};
  // The key travels in a header, which keeps it out of the url and so out of Printable().
  if (!attributionDevKey.empty()) e.headers["authentication"] = attributionDevKey;
  return e;
}

std::optional<ServiceEndpoint> ServiceSettings::RemoteConfigEndpoint() const {
  if (remoteConfigUrl.empty()) return std::nullopt;
  ServiceEndpoint e{remoteConfigUrl, {}};
  if (!remoteConfigKey.empty()) e.headers["Authorization"] = "Bearer " + remoteConfigKey;
  return e;
}

std::optional<ServiceEndpoint> ServiceSettings::CrashUploadEndpoint() const {
  if (crashUploadUrl.empty()) return std::nullopt;
  return ServiceEndpoint{crashUploadUrl, {}};
}

}  // namespace tt
