#pragma once
// Remote configuration: defaults registered with their types, a template fetched over HTTP(S)
// from the configured address (or read from a local file), cached in the data folder with its
// fetch time. A fetch inside the cache window is answered from the cache; network fetches closer
// together than the throttle interval are refused as throttled. Fetched values only count once
// activated. Completions run on the main thread.
//
// The template is the common remote-config shape:
//   {"parameters": {"timePlayToShowAd": {"defaultValue": {"value": "20"}, "valueType": "NUMBER"}}}
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tt {

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };
enum class ValueSource { StaticValue, RemoteValue, DefaultValue };
enum class TaskStatus { Completed, Faulted, Canceled };

struct TaskResult {
  TaskStatus status = TaskStatus::Completed;
  std::string error;  // the inner error of a faulted task
};

struct ConfigInfo {
  uint64_t fetchTimeMs = 0;          // unix milliseconds of the values in the cache; 0: never
  LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
  FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
  uint64_t throttledEndTimeMs = 0;   // unix milliseconds
  std::string failureDetail;         // why the last fetch failed, for the log
};

// A remote value: its text and where it came from. The typed reads throw std::invalid_argument
// when the text is not of that type, as the service's own values do.
struct ConfigValue {
  std::string text;
  ValueSource source = ValueSource::StaticValue;

  std::string StringValue() const { return text; }
  int64_t LongValue() const;
  double DoubleValue() const;
  bool BooleanValue() const;
  std::vector<uint8_t> ByteArrayValue() const { return {text.begin(), text.end()}; }
};

using RemoteDefaultValue = std::variant<int64_t, double, bool, std::string>;

class RemoteConfig {
 public:
  static constexpr double kDefaultThrottleSeconds = 60;
  static constexpr size_t kMaxTemplateBytes = 1 << 20;
  static constexpr size_t kMaxValueBytes = 4096;

  // An address or a template file is configured.
  static bool Available();
  // The template comes from a file or a loopback address, which needs no network.
  static bool IsLocalSource();

  static void SetDefaultsAsync(const std::map<std::string, RemoteDefaultValue>& defaults, std::function<void(TaskResult)> done);
  static void FetchAsync(double cacheExpirationSeconds, std::function<void(TaskResult)> done);
  static ConfigInfo Info();
  // A network fetch is on its way.
  static bool FetchInFlight();
  // Makes the fetched values the active ones; the argument says whether anything changed.
  static void ActivateAsync(std::function<void(TaskResult, bool)> done);

  // Every key with an active or default value.
  static std::vector<std::string> Keys();
  static ConfigValue GetValue(const std::string& key);

  // Network fetches closer together than this are throttled (tests shorten or lengthen it).
  static void SetThrottleSeconds(double seconds);
  // Parses a template; the values it gives, with a line for each parameter it refuses.
  static std::optional<std::map<std::string, std::string>> ParseTemplate(const std::string& body, std::string& error,
                                                                        std::vector<std::string>& refused);
};

}  // namespace tt
