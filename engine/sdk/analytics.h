#pragma once
// Analytics: every event and user property is appended to analytics.jsonl in the data folder (one
// JSON object a line: time, name, typed parameters, the user properties at that moment) and, when
// a collector is configured, sent in batches in the measurement-protocol shape. Calls cost a copy
// and a queue push; the file and network work run on a worker thread.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace tt {

using AnalyticsValue = std::variant<int64_t, double, std::string>;

struct AnalyticsParameter {
  std::string name;
  AnalyticsValue value;
};

class Analytics {
 public:
  // The service's standard events and parameters.
  static constexpr const char* kEventLevelStart = "level_start";
  static constexpr const char* kEventLevelEnd = "level_end";
  static constexpr const char* kEventLevelUp = "level_up";
  static constexpr const char* kEventTutorialBegin = "tutorial_begin";
  static constexpr const char* kEventTutorialComplete = "tutorial_complete";
  static constexpr const char* kEventEarnVirtualCurrency = "earn_virtual_currency";
  static constexpr const char* kEventSpendVirtualCurrency = "spend_virtual_currency";
  static constexpr const char* kParameterLevel = "level";
  static constexpr const char* kParameterLevelName = "level_name";
  static constexpr const char* kParameterCharacter = "character";
  static constexpr const char* kParameterValue = "value";
  static constexpr const char* kParameterVirtualCurrencyName = "virtual_currency_name";

  // Nothing is recorded until collection is enabled.
  static void SetAnalyticsCollectionEnabled(bool enabled);
  static bool collectionEnabled();
  static void LogEvent(const std::string& name, std::vector<AnalyticsParameter> parameters = {});
  static void SetUserProperty(const std::string& name, const std::string& value);
  // This install's client id (made on first use, kept in the data folder).
  static std::string AppInstanceId();
  // Waits until every event recorded so far is in the file (and, when online, handed to the uploader).
  static void Flush();
};

}  // namespace tt
