#pragma once
// The facade over analytics, remote configuration and messaging. Checks the services during boot
// with time limits, fetches the remote values and hands one status back to the boot loader, and
// normalises the names and values of every analytics event the game sends.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/component.h"
#include "engine/sdk/messaging.h"
#include "engine/sdk/remote_config.h"
#include "game/util/enum_names.h"

namespace tt {

enum class FirebaseStatus : int32_t {
  UnAvailable = 0,
  Checking = 1,
  Available = 2,
  Initialing = 3,
  Initialized = 4,
  Getting = 5,
  Completed = 6,
  Faulted = 7,
  Canceled = 8,
  TimeOut = 9,
  NoInternet = 10,
  UnkownError = 11,
  Success = 12,
  Fetching = 13,
  Pending = 14,
};

template <>
struct EnumNames<FirebaseStatus> {
  static constexpr std::string_view typeName = "FirebaseStatus";
  static constexpr std::array<EnumEntry<FirebaseStatus>, 15> entries{{
      {FirebaseStatus::UnAvailable, "UnAvailable"}, {FirebaseStatus::Checking, "Checking"},
      {FirebaseStatus::Available, "Available"},     {FirebaseStatus::Initialing, "Initialing"},
      {FirebaseStatus::Initialized, "Initialized"}, {FirebaseStatus::Getting, "Getting"},
      {FirebaseStatus::Completed, "Completed"},     {FirebaseStatus::Faulted, "Faulted"},
      {FirebaseStatus::Canceled, "Canceled"},       {FirebaseStatus::TimeOut, "TimeOut"},
      {FirebaseStatus::NoInternet, "NoInternet"},   {FirebaseStatus::UnkownError, "UnkownError"},
      {FirebaseStatus::Success, "Success"},         {FirebaseStatus::Fetching, "Fetching"},
      {FirebaseStatus::Pending, "Pending"},
  }};
};

// A parameter value as callers hand it over; monostate is a missing value (the entry is skipped).
using EventValue = std::variant<std::monostate, int32_t, int64_t, float, double, bool, std::string>;
// Parameters in the order given.
using EventParams = std::vector<std::pair<std::string, EventValue>>;
using RemoteDefaults = std::map<std::string, RemoteDefaultValue>;

class FirebaseManager : public Component {
 public:
  // Run the status check (without remote defaults) when the component starts.
  bool initAtStart = true;
  // Install the crash reporter's fatal-signal handler when the facade wakes (off in tests).
  bool catchCrashes = true;

  // SDK availability of this facade.
  FirebaseStatus Status() const { return _status; }

  // ---- class-wide state
  static FirebaseManager* instance();
  // The facade's Status; Faulted when there is no facade.
  static FirebaseStatus status();
  static FirebaseStatus AnalyticStatus();
  static FirebaseStatus RemoteStatus();
  static FirebaseStatus MessageStatus();
  static const RemoteDefaults& DefaultRemoteConfig();
  static const std::string& FirebaseToken();
  static const std::optional<MessagingMessage>& FirebaseMessage();
  // Set: events are dropped and fetches ignore the cache. Nothing in the game sets it.
  static bool isDebugMode();
  static void SetIsDebugMode(bool on);

  // ---- boot
  // SDK check, analytics, remote defaults (when given), messaging; each wait bounded by timeOut.
  static Sequence DoCheckStatus(RemoteDefaults remoteDefaultConfig, float timeOut);
  // Fetches and activates the remote values; `status` is called exactly once with the outcome.
  static Sequence DoFetchRemoteData(std::function<void(FirebaseStatus)> status, double cacheExpirationHours, float timeOut);
  static void FetchAsync(std::function<void(FirebaseStatus)> status, double cacheExpirationHours);

  // ---- remote values
  static std::string RemoteGetValueString(const std::string& title);
  static int32_t RemoteGetValueInt(const std::string& title);
  static bool RemoteGetValueBoolean(const std::string& title);
  static float RemoteGetValueFloat(const std::string& title);
  static std::optional<std::vector<uint8_t>> RemoteGetValueArray(const std::string& title);

  // ---- analytics
  static void LogEvent(const std::string& eventName, const EventParams& dictionary = {});
  static void SetUser(const std::string& title, const std::optional<std::string>& property);
  static void SetUserId();
  static void LogLevelStart(int index, const std::string& name);
  static void LogLevelEnd(int index, const std::string& name);
  static void LogLevelFalse(int index, const std::string& name);
  static void LogLevelUp(int level, const std::string& characterId);
  static void LogTutorial(int step, bool complete, int totalStep);
  static void LogEarnVirtualCurrency(double value, const std::string& name);
  static void LogSpendVirtualCurrency(double value, const std::string& name);
  static void LogIAP(const std::string& productId, const std::string& status);
  // Carrier data or a local network.
  static bool IsConnected();

  // ---- messaging
  static void OnTokenReceived(const std::string& token);
  static void OnMessageReceived(const MessagingMessage& message);

  // The normalised forms LogEvent sends (also used by the ad funnel's text parameters).
  static std::string NormaliseEventName(const std::string& name);
  static std::string NormaliseText(const std::string& text);
  // The en-US decimal parse of RemoteGetValueFloat: digits with one optional point; -1 otherwise.
  static float ParseRemoteFloat(const std::string& text);

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  FirebaseStatus _status = FirebaseStatus::Checking;
  double _inboxPoll = 0;
};

}  // namespace tt
