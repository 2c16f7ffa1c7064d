/*
 * Keeps three layers of configuration text: registered defaults, the last fetched template and the
 * activated copy of it. FetchAsync fills only the fetched layer, on a worker thread or through the
 * browser's asynchronous request; ActivateAsync copies that layer to the active one, and GetValue
 * reads active first, then defaults. The layers, times and status sit in one per-App struct
 * guarded by its mutex, and fetched and active values are saved to a cache file that is loaded on
 * first use. Completions are posted to the main thread.
 */
#include "engine/sdk/remote_config.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "engine/core/app.h"
#include "engine/core/from_chars.h"
#include "engine/core/log.h"
#include "engine/core/data_folder.h"
#include "engine/sdk/http_client.h"
#include "engine/sdk/service_settings.h"

namespace tt {

namespace {

using json = nlohmann::json;

// Wall-clock time, since the values are saved and compared across runs. It can jump backwards, so
// FetchAsync checks the order of two times before it subtracts them.
uint64_t UnixMs() {
  using namespace std::chrono;
  return uint64_t(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// The mutex guards the maps, times, info and the fetching flag, which the worker and the main
// thread share. The loaded flag is read by S() before the mutex is taken, so the worker reaches
// this struct through a pointer and never through S().
struct RemoteConfigStatics {
  std::mutex mutex;
  bool loaded = false;
  std::map<std::string, std::string> defaults;
  std::map<std::string, std::string> active;
  // Values of the last good template; not visible to GetValue until activated.
  std::map<std::string, std::string> fetched;
  uint64_t fetchTimeMs = 0;     // of `fetched`
  // Set when a fetch starts, whether or not it succeeds; the throttle counts from here.
  uint64_t lastAttemptMs = 0;   // last network fetch
  bool fetching = false;
  ConfigInfo info;
  double throttleSeconds = RemoteConfig::kDefaultThrottleSeconds;
  std::thread worker;

  // Destroying a joinable std::thread ends the process, and the worker writes to this struct
  // through a raw pointer, so it must finish before the members go.
  ~RemoteConfigStatics() {
    if (worker.joinable()) worker.join();
  }
};

std::filesystem::path CacheFile() { return App::Current().dataDir() / "remote_config.json"; }

// Tab, newline and carriage return pass, other control bytes do not. The loop reads unsigned chars
// so that UTF-8 bytes from 0x80 up are not taken as negative and refused.
bool IsCleanValue(const std::string& v) {
  for (unsigned char c : v)
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f) return false;
  return true;
}

// Entries that are not strings or are over the size limit are dropped one by one; the rest of the
// map is still used.
std::map<std::string, std::string> ReadValueMap(const json& j) {
  std::map<std::string, std::string> out;
  if (!j.is_object()) return out;
  for (auto& [k, v] : j.items())
    if (v.is_string() && v.get_ref<const std::string&>().size() <= RemoteConfig::kMaxValueBytes) out[k] = v.get<std::string>();
  return out;
}

void LoadCache(RemoteConfigStatics& s) {
  if (s.loaded) return;
  // Set before reading, so a damaged cache is reported once and not read again on each call.
  s.loaded = true;
  auto file = CacheFile();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  // The file holds both the fetched and the active map, hence a limit above that of one template.
  // If the size cannot be read, file_size returns the largest value and the cache is ignored here
  // too.
  if (std::filesystem::file_size(file, ec) > 4 * RemoteConfig::kMaxTemplateBytes) {
    Log::Error("[RemoteConfig] cache " + file.string() + " is too large; ignored");
    return;
  }
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  auto j = json::parse(text.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Log::Error("[RemoteConfig] cache " + file.string() + " is damaged; built-in values stay");
    return;
  }
  // A time of another type is damage too: it reads as never, where a typed read would throw.
  auto ms = [&j](const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_number_unsigned() ? it->get<uint64_t>() : uint64_t(0);
  };
  s.fetchTimeMs = ms("fetch_time_ms");
  s.lastAttemptMs = ms("last_attempt_ms");
  if (j.contains("fetched")) s.fetched = ReadValueMap(j["fetched"]);
  if (j.contains("active")) s.active = ReadValueMap(j["active"]);
  // Lets Info() report the age of the cached values before any fetch in this run.
  s.info.fetchTimeMs = s.fetchTimeMs;
}

// Call with the mutex held. The path is passed in because the worker also saves and should not
// look up the current App. A failed write is only logged; the values in memory stay in use.
void SaveCache(const RemoteConfigStatics& s, const std::filesystem::path& file) {
  json j{{"fetch_time_ms", s.fetchTimeMs}, {"last_attempt_ms", s.lastAttemptMs}, {"fetched", s.fetched}, {"active", s.active}};
  std::string text = j.dump(1);
  std::string error;
  if (!WriteFileAtomically(file, text.data(), text.size(), &error)) Log::Warning("[RemoteConfig] cache not kept: " + error);
}

RemoteConfigStatics& S() {
  auto& s = App::Current().Statics<RemoteConfigStatics>();
  LoadCache(s);
  return s;
}

// The work is queued and not called in place: FetchAsync posts while holding the mutex, and a
// completion that called back into RemoteConfig there would lock it twice.
void PostDone(App& app, std::function<void()> work) { app.PostToMainThread(std::move(work)); }

// Defaults are stored as text like remote values, so the typed reads of ConfigValue work the same
// on both: true becomes "true", 20 becomes "20".
std::string DefaultText(const RemoteDefaultValue& v) {
  return std::visit(
      [](auto& x) -> std::string {
        using V = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<V, bool>) {
          return x ? "true" : "false";
        } else if constexpr (std::is_same_v<V, int64_t>) {
          return std::to_string(x);
        } else if constexpr (std::is_same_v<V, double>) {
          return ShortestText(x);
        } else {
          return x;
        }
      },
      v);
}

// Reads the template from the configured file or address. Runs on the worker.
bool LoadTemplate(const ServiceSettings& settings, std::string& body, std::string& error) {
  // A configured file wins over an address; the address is then not tried, even if the file cannot
  // be read.
  if (!settings.remoteConfigFile.empty()) {
    std::error_code ec;
    auto size = std::filesystem::file_size(settings.remoteConfigFile, ec);
    if (ec) {
      error = "cannot read " + settings.remoteConfigFile + ": " + ec.message();
      return false;
    }
    if (size > RemoteConfig::kMaxTemplateBytes) {
      error = "template larger than " + std::to_string(RemoteConfig::kMaxTemplateBytes) + " bytes";
      return false;
    }
    std::ifstream in(settings.remoteConfigFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    body = text.str();
    return true;
  }
  auto endpoint = settings.RemoteConfigEndpoint();
  if (!endpoint) {
    error = "no remote configuration address";
    return false;
  }
  HttpCall call;
  call.maxBody = RemoteConfig::kMaxTemplateBytes;
  HttpResult r = HttpGet(*endpoint, call);
  if (!r.ok()) {
    error = r.status ? "status " + std::to_string(r.status) : r.error;
    return false;
  }
  body = std::move(r.body);
  return true;
}

}  // namespace

// ---- values

int64_t ConfigValue::LongValue() const {
  int64_t v = 0;
  auto first = text.data(), last = text.data() + text.size();
  auto r = FromChars(first, last, v);
  // The whole text must be consumed. For "5.0" the integer read stops at the point, the decimal
  // read gives 5 and the result is 5; "5.5" and "12abc" throw. The limit of 9.2e18 lies just below
  // the largest int64_t, so the cast cannot overflow.
  if (r.ec != std::errc() || r.ptr != last || text.empty()) {
    // "5.0" is a whole number written as a decimal; anything else is not an integer.
    double d = DoubleValue();
    if (std::floor(d) != d || std::abs(d) > 9.2e18) throw std::invalid_argument("not an integer: " + text);
    return int64_t(d);
  }
  return v;
}

double ConfigValue::DoubleValue() const {
  double v = 0;
  auto first = text.data(), last = text.data() + text.size();
  auto r = FromChars(first, last, v);
  if (r.ec != std::errc() || r.ptr != last || text.empty()) throw std::invalid_argument("not a number: " + text);
  return v;
}

// Case is ignored, so "Yes" is true. An empty text is false, which makes an unknown key read as
// false here, while the number reads throw for it. Other words, and numbers such as "2", throw.
bool ConfigValue::BooleanValue() const {
  std::string t;
  for (char c : text) t += char(std::tolower(static_cast<unsigned char>(c)));
  if (t == "1" || t == "true" || t == "t" || t == "yes" || t == "y" || t == "on") return true;
  if (t == "0" || t == "false" || t == "f" || t == "no" || t == "n" || t == "off" || t.empty()) return false;
  throw std::invalid_argument("not a boolean: " + text);
}

// ---- the service

bool RemoteConfig::Available() {
  const auto& s = ServiceSettings::Current();
  return !s.remoteConfigFile.empty() || !s.remoteConfigUrl.empty();
}

bool RemoteConfig::IsLocalSource() {
  const auto& s = ServiceSettings::Current();
  if (!s.remoteConfigFile.empty()) return true;
  const std::string& u = s.remoteConfigUrl;
  // The position limit accepts a match only right after the scheme (4 for http, 5 for https), not
  // one inside a path or query.
  for (const char* host : {"://127.", "://localhost", "://[::1]"})
    if (u.find(host) != std::string::npos && u.find(host) < 8) return true;
  return false;
}

void RemoteConfig::SetDefaultsAsync(const std::map<std::string, RemoteDefaultValue>& defaults, std::function<void(TaskResult)> done) {
  auto& s = S();
  {
    std::lock_guard lock(s.mutex);
    // Merges into the earlier defaults: a repeated key is replaced, other keys stay.
    for (auto& [k, v] : defaults) s.defaults[k] = DefaultText(v);
  }
  if (done) PostDone(App::Current(), [done] { done(TaskResult{}); });
}

void RemoteConfig::SetThrottleSeconds(double seconds) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  s.throttleSeconds = seconds;
}

// Returns nullopt with an error when the template as a whole is unusable. A single bad parameter
// only adds a line to refused and the others are kept, so callers must look at both.
std::optional<std::map<std::string, std::string>> RemoteConfig::ParseTemplate(const std::string& body, std::string& error,
                                                                             std::vector<std::string>& refused) {
  auto j = json::parse(body, nullptr, false);
  if (j.is_discarded()) {
    error = "the template is not JSON";
    return std::nullopt;
  }
  if (!j.is_object() || !j.contains("parameters") || !j["parameters"].is_object()) {
    error = "the template has no parameters object";
    return std::nullopt;
  }
  std::map<std::string, std::string> values;
  for (auto& [key, p] : j["parameters"].items()) {
    // The name is left out of the line, as it may be very long or hold control characters.
    if (key.empty() || key.size() > 256 || !IsCleanValue(key)) {
      refused.push_back("a parameter with an unusable name");
      continue;
    }
    if (!p.is_object() || !p.contains("defaultValue") || !p["defaultValue"].is_object()) {
      refused.push_back(key + ": no defaultValue object");
      continue;
    }
    const json& dv = p["defaultValue"];
    // A field of the wrong type refuses its parameter; a typed read of it would throw.
    if (auto in = dv.find("useInAppDefault"); in != dv.end()) {
      if (!in->is_boolean()) {
        refused.push_back(key + ": useInAppDefault is not true or false");
        continue;
      }
      // Not a refusal: the template asks for the built-in value, so the key is left out and
      // GetValue falls back to the default.
      if (in->get<bool>()) continue;
    }
    if (!dv.contains("value") || !dv["value"].is_string()) {
      refused.push_back(key + ": the value is not a text");
      continue;
    }
    std::string value = dv["value"].get<std::string>();
    if (value.size() > kMaxValueBytes) {
      refused.push_back(key + ": value of " + std::to_string(value.size()) + " bytes");
      continue;
    }
    if (!IsCleanValue(value)) {
      refused.push_back(key + ": control characters in the value");
      continue;
    }
    // A parameter without a valueType counts as text and gets no further check.
    std::string type = "STRING";
    if (auto t = p.find("valueType"); t != p.end()) {
      if (!t->is_string()) {
        refused.push_back(key + ": the valueType is not a text");
        continue;
      }
      type = t->get<std::string>();
    }
    try {
      // NUMBER must parse completely, so "12x" is refused. BOOLEAN takes only the exact words, so
      // "yes" is refused here although BooleanValue would accept it. Other type names pass
      // unchecked.
      if (type == "NUMBER") (void)ConfigValue{value}.DoubleValue();
      if (type == "BOOLEAN" && value != "true" && value != "false") throw std::invalid_argument(value);
    } catch (const std::invalid_argument&) {
      refused.push_back(key + ": \"" + value + "\" is not a " + type);
      continue;
    }
    values[key] = std::move(value);
  }
  return values;
}

// Tries the exits in order: a fetch in flight, a fresh cache, the throttle, no source. Only past
// them is a fetch started. The completion gets a default TaskResult in each case, failures
// included, so the outcome must be read from Info().
void RemoteConfig::FetchAsync(double cacheExpirationSeconds, std::function<void(TaskResult)> done) {
  App& app = App::Current();
  auto& s = S();
  uint64_t now = UnixMs();
  std::unique_lock lock(s.mutex);
  auto finish = [&app, done] {
    if (done) PostDone(app, [done] { done(TaskResult{}); });
  };
  // This caller's completion does not wait for the running fetch; it is posted now with the status
  // Pending.
  if (s.fetching) {
    s.info.lastFetchStatus = LastFetchStatus::Pending;
    finish();
    return;
  }
  // With an expiration of 3600, values fetched 600000 ms ago are within 3600000 ms and count as
  // fresh. An expiration of 0 skips the cache. If the clock went back, the order check keeps the
  // unsigned difference from wrapping.
  if (s.fetchTimeMs > 0 && cacheExpirationSeconds > 0 && now >= s.fetchTimeMs &&
      double(now - s.fetchTimeMs) < cacheExpirationSeconds * 1000) {
    s.info.lastFetchStatus = LastFetchStatus::Success;
    s.info.fetchTimeMs = s.fetchTimeMs;
    finish();
    return;
  }
  // With the default of 60 seconds, an attempt 20 seconds after the last one is refused, and
  // throttledEndTimeMs lies 40 seconds ahead.
  uint64_t throttleMs = uint64_t(s.throttleSeconds * 1000);
  if (s.lastAttemptMs > 0 && now >= s.lastAttemptMs && now - s.lastAttemptMs < throttleMs) {
    s.info.lastFetchStatus = LastFetchStatus::Failure;
    s.info.lastFetchFailureReason = FetchFailureReason::Throttled;
    s.info.throttledEndTimeMs = s.lastAttemptMs + throttleMs;
    finish();
    return;
  }
  if (!Available()) {
    s.info.lastFetchStatus = LastFetchStatus::Failure;
    s.info.lastFetchFailureReason = FetchFailureReason::Invalid;
    s.info.failureDetail = "no remote configuration address";
    finish();
    return;
  }
  s.fetching = true;
  s.lastAttemptMs = now;
  s.info.lastFetchStatus = LastFetchStatus::Pending;
  // Assigning to a joinable std::thread ends the process. Joining under the mutex cannot deadlock:
  // the old worker clears fetching as its last act under the lock, and that flag was seen cleared.
  if (s.worker.joinable()) s.worker.join();
  // Settings and cache path are copied here, so the worker needs no lookup through the current
  // App.
  ServiceSettings settings = ServiceSettings::Current();
  auto cacheFile = CacheFile();
  RemoteConfigStatics* sp = &s;
  // What the worker (in the browser: the fetch's answer) does with the template it got.
  auto land = [sp, cacheFile, finish](bool loaded, std::string body, std::string error) {
    // Parsing and the log lines for refused parameters come before the lock, so readers are not
    // held up by a large template.
    std::vector<std::string> refused;
    std::optional<std::map<std::string, std::string>> values;
    if (loaded) values = ParseTemplate(body, error, refused);
    for (auto& r : refused) Log::Warning("[RemoteConfig] parameter refused, the default stays: " + r);
    {
      std::lock_guard wl(sp->mutex);
      if (values) {
        sp->fetched = std::move(*values);
        sp->fetchTimeMs = UnixMs();
        sp->info.fetchTimeMs = sp->fetchTimeMs;
        sp->info.lastFetchStatus = LastFetchStatus::Success;
      } else {
        // The earlier fetched values and their time are left alone, so a failed fetch loses
        // nothing.
        sp->info.lastFetchStatus = LastFetchStatus::Failure;
        sp->info.lastFetchFailureReason = FetchFailureReason::Error;
        sp->info.failureDetail = error;
        Log::Warning("[RemoteConfig] fetch failed: " + error);
      }
      // Saved after a failure too, so the throttle still knows the last attempt after a restart.
      SaveCache(*sp, cacheFile);
      // The completion is queued before the fetch stops counting as in flight, so whoever waits
      // for the worker finds the answer already on its way to the main thread.
      finish();
      sp->fetching = false;
    }
  };
#ifdef __EMSCRIPTEN__
  // land takes the mutex and may run inside this call, so it must be free by now.
  lock.unlock();
  auto endpoint = settings.RemoteConfigEndpoint();
  if (settings.remoteConfigFile.empty() && endpoint) {
    HttpCall call;
    call.maxBody = RemoteConfig::kMaxTemplateBytes;
    HttpGetAsync(*endpoint, [land](HttpResult r) {
      if (r.ok()) land(true, std::move(r.body), {});
      else land(false, {}, r.status ? "status " + std::to_string(r.status) : r.error);
    }, call);
  } else {
    std::string body, error;
    const bool loaded = LoadTemplate(settings, body, error);
    land(loaded, std::move(body), std::move(error));
  }
#else
  // The worker may finish loading before FetchAsync returns; land then waits for the mutex.
  s.worker = std::thread([settings, land] {
    std::string body, error;
    const bool loaded = LoadTemplate(settings, body, error);
    land(loaded, std::move(body), std::move(error));
  });
  if (app.config().lockstepWorkers) {
    // Its answer is then on the main-thread queue for the next frame, whatever the machine's speed.
    lock.unlock();
    // Joined with the mutex released, since land needs it to finish.
    s.worker.join();
  }
#endif
}

bool RemoteConfig::FetchInFlight() {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  return s.fetching;
}

ConfigInfo RemoteConfig::Info() {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  return s.info;
}

void RemoteConfig::ActivateAsync(std::function<void(TaskResult, bool)> done) {
  auto& s = S();
  bool changed;
  {
    std::lock_guard lock(s.mutex);
    // Compared before the copy. A second activation without a new fetch reports false; a key gone
    // from the new template leaves the active map and its default shows again.
    changed = s.active != s.fetched;
    s.active = s.fetched;
    SaveCache(s, CacheFile());
  }
  if (done) PostDone(App::Current(), [done, changed] { done(TaskResult{}, changed); });
}

std::vector<std::string> RemoteConfig::Keys() {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  std::vector<std::string> keys;
  for (auto& [k, v] : s.active) keys.push_back(k);
  for (auto& [k, v] : s.defaults)
    if (!s.active.count(k)) keys.push_back(k);
  // The defaults were appended after the active keys, so the joined list needs sorting.
  std::sort(keys.begin(), keys.end());
  return keys;
}

// A fetched value that is not yet active is not considered. An unknown key gives an empty text
// with the source StaticValue.
ConfigValue RemoteConfig::GetValue(const std::string& key) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  if (auto it = s.active.find(key); it != s.active.end()) return {it->second, ValueSource::RemoteValue};
  if (auto it = s.defaults.find(key); it != s.defaults.end()) return {it->second, ValueSource::DefaultValue};
  return {};
}

}  // namespace tt
