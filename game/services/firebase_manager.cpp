/*
 * Puts analytics, remote configuration and push messaging behind one static interface whose state
 * lives in the current App. The boot coroutine DoCheckStatus has to get past its analytics step
 * before events are sent; until then the logging calls warn and return. DoFetchRemoteData waits
 * for the remote defaults, runs FetchAsync and turns its callback, a missing network or a time
 * limit into one status for the caller. The shared remote status doubles as a gate: a fetch result
 * counts only while it is Fetching. Coroutines hold the component through a weak reference, since
 * it can be destroyed while they wait.
 */
#include "game/services/firebase_manager.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/sdk/analytics.h"
#include "engine/sdk/attribution.h"
#include "engine/sdk/crash_reporter.h"
#include "engine/sdk/network_reachability.h"
#include "engine/sdk/remote_config.h"
#include "game/data/data_manager.h"

namespace tt {

namespace {

// State that has to outlast a single component: a facade can be destroyed and another can take its
// place while the statuses, the token, the last message and the subscription flag stay. The
// logging calls compare analyticStatus with Initialized, so the starting value Initialing holds
// events back until boot has switched analytics on.
struct FirebaseStatics {
  FirebaseManager* instance = nullptr;
  FirebaseStatus analyticStatus = FirebaseStatus::Initialing;
  FirebaseStatus remoteStatus = FirebaseStatus::Initialing;
  FirebaseStatus messageStatus = FirebaseStatus::Initialing;
  RemoteDefaults defaultRemoteConfig;
  std::string token;
  std::optional<MessagingMessage> message;
  bool isDebugMode = false;
  bool messagingSubscribed = false;
};

FirebaseStatics& S() { return App::Current().Statics<FirebaseStatics>(); }

std::string StatusName(FirebaseStatus s) { return EnumName(s); }

// UTF-8 aware lower-casing of ASCII, the dotless i replaced; other letters are kept as they are.
std::string LowerAscii(const std::string& s) {
  std::string out = s;
  // The cast matters: tolower is undefined for negative values other than EOF, and where char is
  // signed the bytes of a multi-byte letter are negative.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Changes s in place. The position moves past each replacement, so inserted text is not searched
// again, even if it contains the searched text. The searched text must not be empty, because an
// empty match is found at every position and the loop would not end.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size()) s.replace(pos, from.size(), to);
}

// The first n characters (code points, not bytes) of a UTF-8 text.
std::string FirstChars(const std::string& s, size_t n) {
  size_t count = 0, i = 0;
  while (i < s.size() && count < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length of the character: 110xxxxx starts two bytes, 1110xxxx three
    // and 11110xxx four. A stray byte counts as one character, so the loop always moves on. For an
    // "a" followed by a dotless i and n = 2, the cut falls after 1 + 2 = 3 bytes and the letter is
    // not split.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    i += len;
    ++count;
  }
  // A text that ends inside a multi-byte character pushes i past the end, hence the min.
  return s.substr(0, std::min(i, s.size()));
}

// Bytes from 0x80 up belong to multi-byte UTF-8 characters and count as word characters, so a
// capital after an accented letter is not taken for the start of a word.
bool IsWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

// Within LogEvent only a bool gets this far, since numbers and strings have branches of their own
// there. It therefore goes out as "True" or "False", with the capital kept.
std::string TextForm(const EventValue& v) {
  return std::visit(
      [](auto& x) -> std::string {
        using V = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<V, std::monostate>) {
          return "";
        } else if constexpr (std::is_same_v<V, bool>) {
          return x ? "True" : "False";
        } else if constexpr (std::is_same_v<V, std::string>) {
          return x;
        } else {
          return std::to_string(x);
        }
      },
      v);
}

// The guard for the methods that call the SDK directly instead of going through LogEvent. It
// returns true when the caller must stop: either there is no facade, or analytics is not
// Initialized. The optional text is added to the second warning only.
bool Warned(const char* what) {
  FirebaseStatics& s = S();
  if (!s.instance) {
    Log::Warning("[Firebase] NULL");
    return true;
  }
  if (s.analyticStatus != FirebaseStatus::Initialized) {
    Log::Warning(std::string("[Firebase] AnalyticStatus: ") + StatusName(s.analyticStatus) + (what ? std::string(" ") + what : ""));
    return true;
  }
  return false;
}

// Turns the end of an SDK task into a status and logs it. None of the three results is Initialing,
// so storing the returned value is what ends the wait loops in DoCheckStatus, after a failure as
// well as after a success.
FirebaseStatus LogTaskCompletion(const TaskResult& task, const std::string& operation) {
  switch (task.status) {
    case TaskStatus::Canceled:
      Log::Info(operation + " Canceled");
      return FirebaseStatus::Canceled;
    case TaskStatus::Faulted:
      Log::Error(operation + " Encounted an error");
      if (!task.error.empty()) Log::Error(task.error);
      return FirebaseStatus::Faulted;
    case TaskStatus::Completed:
      break;
  }
  Log::Info(operation + " Completed");
  return FirebaseStatus::Completed;
}

// Takes milliseconds since the Unix epoch and drops the fraction of a second, so 1500 becomes
// second 1. The text is in the local time zone and is used for log lines.
std::string FormatFetchTime(uint64_t ms) {
  time_t t = time_t(ms / 1000);
  tm local{};
  localtime_r(&t, &local);
  char buf[64];
  std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S", &local);
  return buf;
}

}  // namespace

// ---- lifecycle

void FirebaseManager::Awake() {
  try {
    FirebaseStatics& s = S();
    // The first facade keeps its place. A later one destroys its own game object and returns
    // before it can touch the shared instance or install the crash reporter again.
    if (s.instance && s.instance != this) {
      GameObject::Destroy(gameObject());
      return;
    }
    s.instance = this;
    // Crash reports are part of the suite: the reporter starts with the facade, and the previous
    // run's report is logged now.
    CrashReporter::Install(catchCrashes);
    // Only a root object is marked to survive scene loads; a facade placed under a parent shares
    // the fate of that parent.
    if (!gameObject()->transform()->parent()) GameObject::DontDestroyOnLoad(gameObject());
  } catch (const std::exception& e) {
    Log::Error(std::string("[FirebaseHelper] Exception: ") + e.what());
  }
}

void FirebaseManager::Start() {
  // The instance test keeps a duplicate that gave way in Awake from running a second check. The
  // empty defaults make DoCheckStatus skip its remote step, so remoteStatus is left as it was and
  // the two remaining waits take about 2 x 2.5 = 5 seconds at most.
  if (initAtStart && S().instance == this) StartSequence(DoCheckStatus({}, 2.5f));
}

void FirebaseManager::Update() {
  // Messages dropped into the inbox arrive about once a second.
  _inboxPoll += Time::unscaledDeltaTime();
  // The timer also runs before the subscription exists and is reset only by a poll. If a second
  // has already gathered by then, the first poll comes on the next Update after subscribing.
  // Unscaled time keeps the polling going while game time is slowed or stopped.
  if (_inboxPoll >= 1 && S().messagingSubscribed) {
    _inboxPoll = 0;
    Messaging::PollInbox();
  }
}

void FirebaseManager::OnDestroy() {
  FirebaseStatics& s = S();
  // A duplicate is destroyed too, and it must not clear the pointer to the facade that is still in
  // use.
  if (s.instance == this) s.instance = nullptr;
}

// ---- state

FirebaseManager* FirebaseManager::instance() { return S().instance; }
FirebaseStatus FirebaseManager::status() { return S().instance ? S().instance->_status : FirebaseStatus::Faulted; }
FirebaseStatus FirebaseManager::AnalyticStatus() { return S().analyticStatus; }
FirebaseStatus FirebaseManager::RemoteStatus() { return S().remoteStatus; }
FirebaseStatus FirebaseManager::MessageStatus() { return S().messageStatus; }
const RemoteDefaults& FirebaseManager::DefaultRemoteConfig() { return S().defaultRemoteConfig; }
const std::string& FirebaseManager::FirebaseToken() { return S().token; }
const std::optional<MessagingMessage>& FirebaseManager::FirebaseMessage() { return S().message; }
bool FirebaseManager::isDebugMode() { return S().isDebugMode; }
void FirebaseManager::SetIsDebugMode(bool on) { S().isDebugMode = on; }

bool FirebaseManager::IsConnected() { return NetworkReachability::IsConnected(); }

// ---- boot

Sequence FirebaseManager::DoCheckStatus(RemoteDefaults remoteDefaultConfig, float timeOut) {
  // The defaults are taken by value because a coroutine can outlive the argument of its caller.
  // The steps run in a fixed order: availability, analytics, remote defaults, messaging. Only a
  // failed availability check ends the sequence early; a failure in a later step is stored in that
  // service's own status and the next step still runs.
  FirebaseStatics& s = S();
  if (!s.instance) {
    Log::Info("[Firebase] NULL");
    co_return;
  }
  WeakRef<FirebaseManager> self = s.instance;
  self->_status = FirebaseStatus::Checking;
  Log::Info("[Firebase] CheckDependencies: Checking");
  // The desktop services need nothing installed: the check passes on the next frame.
  App::Current().PostToMainThread([self] {
    if (!self) return;
    self->_status = FirebaseStatus::Available;
    Log::Info("[Firebase] CheckDependencies: Available");
  });
  double elapsed = 0;
  // The loop ends when the posted task sets Available, when the facade is destroyed or when the
  // time is up. A status still at Checking after that counts as a failure, and no service is
  // started.
  while (self && self->_status == FirebaseStatus::Checking && elapsed < timeOut) {
    co_await WaitFrame{};
    elapsed += Time::unscaledDeltaTime();
  }
  if (!self || self->_status != FirebaseStatus::Available) co_return;

  s.analyticStatus = FirebaseStatus::Initialing;
  Log::Info("[Firebase] Analytics Initialing");
  try {
    Analytics::SetAnalyticsCollectionEnabled(true);
    s.analyticStatus = FirebaseStatus::Initialized;
    Log::Info("[Firebase] Analytics Initialized");
  } catch (const std::exception& e) {
    Log::Error(std::string("[Firebase] Analytics Initialized ") + e.what() + "\n");
    s.analyticStatus = FirebaseStatus::UnkownError;
  }

  // Without defaults this step is skipped and remoteStatus never becomes Completed here, which is
  // the value DoFetchRemoteData waits for.
  if (!remoteDefaultConfig.empty()) {
    s.defaultRemoteConfig = remoteDefaultConfig;
    // Set before the call, so that a callback that runs at once is not overwritten and the loop
    // below sees its result.
    s.remoteStatus = FirebaseStatus::Initialing;
    Log::Info("[Firebase] RemoteConfig Initialing");
    try {
      RemoteConfig::SetDefaultsAsync(remoteDefaultConfig, [](TaskResult task) {
        S().remoteStatus = LogTaskCompletion(task, "[Firebase] RemoteConfig SetDefaultsAsync");
      });
    } catch (const std::exception& e) {
      s.remoteStatus = FirebaseStatus::Faulted;
      Log::Error(std::string("[Firebase] RemoteConfig Initialized ") + e.what());
    }
    // The clock starts again for each wait, so timeOut limits one step and not the whole boot.
    // When it runs out, the status stays Initialing and boot goes on; the callback can still store
    // its result later.
    elapsed = 0;
    while (S().remoteStatus == FirebaseStatus::Initialing && elapsed < timeOut) {
      co_await WaitFrame{};
      elapsed += Time::unscaledDeltaTime();
    }
  }

  s.messageStatus = FirebaseStatus::Initialing;
  Log::Info("[Firebase] Messaging Initialing");
  try {
    // The flag is shared and not kept per component, so running the check again does not register
    // the handlers twice and deliver each token or message double.
    if (!s.messagingSubscribed) {
      s.messagingSubscribed = true;
      Messaging::SubscribeTokenReceived(&FirebaseManager::OnTokenReceived);
      Messaging::SubscribeMessageReceived(&FirebaseManager::OnMessageReceived);
    }
    Messaging::RequestPermissionAsync([](bool granted) {
      TaskResult task;
      // A refused permission is expressed as a canceled task, so that it takes the same path
      // through LogTaskCompletion as the other results and messageStatus ends as Canceled.
      if (!granted) task = {TaskStatus::Canceled, {}};
      S().messageStatus = LogTaskCompletion(task, "[Firebase] Messaging RequestPermissionAsync");
    });
    Log::Info("[Firebase] Messaging Initialized");
  } catch (const std::exception& e) {
    s.messageStatus = FirebaseStatus::Faulted;
    Log::Error(std::string("[Firebase] Messaging Initialized ") + e.what());
  }
  elapsed = 0;
  while (S().messageStatus == FirebaseStatus::Initialing && elapsed < timeOut) {
    co_await WaitFrame{};
    elapsed += Time::unscaledDeltaTime();
  }
}

// Works in two stages, each with its own timeOut: first a wait for the defaults, then the fetch.
// With a limit of 5 seconds the caller may thus wait about 10. The callback may be empty, and its
// result is also kept in remoteStatus.
Sequence FirebaseManager::DoFetchRemoteData(std::function<void(FirebaseStatus)> status, double cacheExpirationHours, float timeOut) {
  Log::Info("[Firebase] DoFetchRemoteData");
  FirebaseStatics& s = S();
  if (!s.instance) {
    Log::Info("[Firebase] NULL");
    if (status) status(FirebaseStatus::Faulted);
    co_return;
  }
  WeakRef<FirebaseManager> self = s.instance;
  LogEvent("DoFetchRemoteData_Checking");
  double elapsed = 0;
  // Completed is the result of setting the defaults. Any other status, Faulted for example, uses
  // up the full time and then the fetch is tried all the same.
  while (S().remoteStatus != FirebaseStatus::Completed && elapsed < timeOut) {
    co_await WaitFrame{};
    elapsed += Time::unscaledDeltaTime();
  }
  auto report = [status](FirebaseStatus st) {
    if (status) status(st);
  };
  // A file or loopback template needs no network.
  if (!IsConnected() && !RemoteConfig::IsLocalSource()) {
    Log::Info("[Firebase] DoFetchRemoteData NoInternet");
    S().remoteStatus = FirebaseStatus::NoInternet;
    report(FirebaseStatus::NoInternet);
  } else if (self && self->_status == FirebaseStatus::Available && RemoteConfig::Available()) {
    // Fetching has to be set before FetchAsync is called. Both the callback below and the success
    // branch of FetchAsync test for it, and a result that finds another status is not reported.
    S().remoteStatus = FirebaseStatus::Fetching;
    LogEvent("DoFetchRemoteData_Fetching");
    FetchAsync(
        [report](FirebaseStatus result) {
          // After a timeout the status is TimeOut, so a late result neither replaces it nor
          // reaches the caller a second time.
          if (S().remoteStatus == FirebaseStatus::Fetching) {
            S().remoteStatus = result;
            report(result);
          }
          LogEvent("DoFetchRemoteData_" + StatusName(S().remoteStatus));
        },
        cacheExpirationHours);
    elapsed = 0;
    while (S().remoteStatus == FirebaseStatus::Fetching && elapsed < timeOut) {
      co_await WaitFrame{};
      elapsed += Time::unscaledDeltaTime();
    }
    // The callback has already reported and logged the outcome. Returning here keeps the final
    // LogEvent from sending it again.
    if (S().remoteStatus != FirebaseStatus::Fetching) co_return;
    char secs[32];
    std::snprintf(secs, sizeof secs, "%.1f", elapsed);
    Log::Info(std::string("[Firebase] DoFetchRemoteData TimeOut ") + secs);
    // This closes the gate for late results. If the fetch had already succeeded and activation was
    // running, activation still finishes, but its report is dropped by the Fetching test.
    S().remoteStatus = FirebaseStatus::TimeOut;
    report(FirebaseStatus::TimeOut);
  } else {
    Log::Info("[Firebase] FirebaseRemoteConfig.DefaultInstance is null");
    S().remoteStatus = FirebaseStatus::UnAvailable;
    report(FirebaseStatus::UnAvailable);
  }
  // Reached by the outcomes that the fetch callback did not handle: NoInternet, UnAvailable and
  // TimeOut.
  LogEvent("DoFetchRemoteData_" + StatusName(S().remoteStatus));
}

// Starts one fetch and translates its result into a FirebaseStatus. remoteStatus must be Fetching
// beforehand, as DoFetchRemoteData arranges; otherwise a successful fetch is logged as late and
// the callback is not called.
void FirebaseManager::FetchAsync(std::function<void(FirebaseStatus)> status, double cacheExpirationHours) {
  auto report = [status](FirebaseStatus st) {
    if (status) status(st);
  };
  // Hours become seconds, so 12 gives 43200. Debug mode passes 0 so that cached values do not
  // stand in for a new fetch.
  double expiry = S().isDebugMode ? 0 : cacheExpirationHours * 3600;
  RemoteConfig::FetchAsync(expiry, [report](TaskResult task) {
    try {
      // Canceled and faulted tasks differ in the log only; the caller gets Faulted for both.
      if (task.status != TaskStatus::Completed) {
        if (!task.error.empty()) Log::Error(task.error);
        Log::Error(std::string("[Firebase] DoFetchRemoteData Fetch ") + (task.status == TaskStatus::Canceled ? "Canceled" : "Faulted") +
                   " " + task.error);
        report(FirebaseStatus::Faulted);
        return;
      }
      Log::Info("[Firebase] DoFetchRemoteData Fetch completed successfully!");
      // A completed task does not yet mean new values. The fetch info tells whether the last fetch
      // succeeded, failed or is still pending.
      ConfigInfo info = RemoteConfig::Info();
      switch (info.lastFetchStatus) {
        case LastFetchStatus::Success:
          if (S().remoteStatus != FirebaseStatus::Fetching) {
            // Too late: the boot went on without it, so nothing is activated now.
            Log::Info("[Firebase] DoFetchRemoteData late result not applied (status " + StatusName(S().remoteStatus) + ")");
            return;
          }
          // Success is reported from inside the activation callback, so a caller that reads values
          // on Success does so after activation has ended. The info is captured by value because
          // this scope may be gone by then.
          RemoteConfig::ActivateAsync([report, info](TaskResult, bool) {
            std::string text = "[Firebase] DoFetchRemoteData Remote data loaded and ready (last fetch time " +
                               FormatFetchTime(info.fetchTimeMs) + ").";
            for (auto& key : RemoteConfig::Keys()) text += "\n" + key + ": " + RemoteConfig::GetValue(key).text;
            Log::Info(text);
            report(FirebaseStatus::Success);
          });
          break;
        case LastFetchStatus::Failure:
          switch (info.lastFetchFailureReason) {
            case FetchFailureReason::Throttled:
              Log::Info("[Firebase] DoFetchRemoteData LastFetchStatus.Failure: Throttled -> until " +
                        FormatFetchTime(info.throttledEndTimeMs));
              // Throttling shares TimeOut with the time limit in DoFetchRemoteData; the two can be
              // told apart by the log line with the end time.
              report(FirebaseStatus::TimeOut);
              break;
            case FetchFailureReason::Error:
              Log::Info("[Firebase] DoFetchRemoteData LastFetchStatus.Failure:  Error -> Unknown reason");
              report(FirebaseStatus::UnkownError);
              break;
            default:
              Log::Info("[Firebase] DoFetchRemoteData LastFetchStatus.Failure: Invalid");
              report(FirebaseStatus::UnAvailable);
              break;
          }
          break;
        case LastFetchStatus::Pending:
          Log::Info("[Firebase] DoFetchRemoteData Latest Fetch call still pending.");
          report(FirebaseStatus::Pending);
          break;
      }
    } catch (const std::exception& e) {
      Log::Error(std::string("[Firebase] DoFetchRemoteData Exception: ") + e.what());
      report(FirebaseStatus::UnkownError);
    }
  });
}

// ---- remote values

namespace {
// The shared path of the typed getters. The key list is searched first, so an unknown key gives
// the fallback chosen by the getter and not a default of the SDK. An exception during reading or
// converting gives the same fallback.
template <class T, class F>
T RemoteRead(const std::string& title, T fallback, F&& read) {
  try {
    auto keys = RemoteConfig::Keys();
    if (std::find(keys.begin(), keys.end(), title) == keys.end()) return fallback;
    return read(RemoteConfig::GetValue(title));
  } catch (const std::exception&) {
    return fallback;
  }
}
}  // namespace

std::string FirebaseManager::RemoteGetValueString(const std::string& title) {
  return RemoteRead<std::string>(title, "", [](const ConfigValue& v) { return v.StringValue(); });
}

int32_t FirebaseManager::RemoteGetValueInt(const std::string& title) {
  // A missing key and a stored 0 look the same to the caller.
  return RemoteRead<int32_t>(title, 0, [](const ConfigValue& v) { return int32_t(v.LongValue()); });
}

bool FirebaseManager::RemoteGetValueBoolean(const std::string& title) {
  return RemoteRead<bool>(title, false, [](const ConfigValue& v) { return v.BooleanValue(); });
}

float FirebaseManager::RemoteGetValueFloat(const std::string& title) {
  // The value is read as text and parsed here. A missing key and a malformed number both give -1,
  // which cannot be a real value because the parser accepts no sign.
  return RemoteRead<float>(title, -1.f, [](const ConfigValue& v) { return ParseRemoteFloat(v.StringValue()); });
}

std::optional<std::vector<uint8_t>> FirebaseManager::RemoteGetValueArray(const std::string& title) {
  return RemoteRead<std::optional<std::vector<uint8_t>>>(title, std::nullopt,
                                                         [](const ConfigValue& v) { return v.ByteArrayValue(); });
}

// "1.5" gives 1.5 and ".5" gives 0.5, while "1.2.3" fails at the second point and "-2" at the
// sign.
float FirebaseManager::ParseRemoteFloat(const std::string& text) {
  // Digits with at most one decimal point: no sign, exponent, spaces or thousands separators.
  bool digit = false, point = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return -1;
    }
  }
  // Catches the empty text and a lone point, which pass the loop without a digit.
  if (!digit) return -1;
  try {
    return std::stof(text);
  } catch (const std::exception&) {
    return -1;  // out of range
  }
}

// ---- analytics

std::string FirebaseManager::NormaliseEventName(const std::string& name) {
  // The cut to 32 characters comes first. The replacements swap one character for one, so the
  // result stays within that length. "Shop.Open" becomes "shop_open".
  std::string out = LowerAscii(FirstChars(name, 32));
  ReplaceAll(out, "\xC4\xB1", "i");  // dotless i
  ReplaceAll(out, ".", "_");
  return out;
}

std::string FirebaseManager::NormaliseText(const std::string& text) {
  std::string out;
  // Text that already has an underscore is taken as formatted and keeps its capitals: "Level_Up"
  // stays as it is, while "LevelUp" becomes "level_up".
  if (text.find('_') == std::string::npos) {
    // An underscore before every capital that does not start a word (\B[A-Z]), then lower case.
    for (size_t i = 0; i < text.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      bool capital = c >= 'A' && c <= 'Z';
      // Digits count as word characters, so "Level2Boss" becomes "level2_boss". In "Main Menu" the
      // M follows a space and gets no underscore, which gives "main menu".
      if (capital && i > 0 && IsWordChar(static_cast<unsigned char>(text[i - 1]))) out += '_';
      out += char(std::tolower(c));
    }
  } else {
    out = text;
  }
  ReplaceAll(out, "\xC4\xB1", "i");
  return out;
}

// The normalising route to analytics. The name, the keys and the text values are each brought into
// their sent form, and parameters keep their order. Exceptions are logged and go no further, so a
// failed event does not stop the game code that sent it.
void FirebaseManager::LogEvent(const std::string& eventName, const EventParams& dictionary) {
  FirebaseStatics& s = S();
  if (!s.instance) {
    Log::Warning("[Firebase] NULL");
    return;
  }
  if (s.analyticStatus != FirebaseStatus::Initialized) {
    Log::Warning("[Firebase] AnalyticStatus: " + StatusName(s.analyticStatus) + " " + eventName);
    return;
  }
  if (eventName.empty()) {
    Log::Warning("eventName IsNullOrEmpty");
    return;
  }
  if (s.isDebugMode) return;
  try {
    std::string name = NormaliseEventName(eventName);
    std::vector<AnalyticsParameter> params;
    params.reserve(dictionary.size());
    // Named references, not a structured binding: the lambda below captures the value, which
    // clang before 16 refuses for a binding.
    for (auto& entry : dictionary) {
      const auto& key = entry.first;
      const auto& value = entry.second;
      // An entry without a key or value is left out, and the rest of the event is still sent.
      if (key.empty() || std::holds_alternative<std::monostate>(value)) continue;
      std::string k = LowerAscii(key);
      std::visit(
          [&](auto& x) {
            using V = std::decay_t<decltype(x)>;
            // The number types are widened to the two that are sent: float to double and int32_t
            // to int64_t.
            if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>) {
              params.push_back({k, double(x)});
            } else if constexpr (std::is_same_v<V, int32_t> || std::is_same_v<V, int64_t>) {
              params.push_back({k, int64_t(x)});
            } else if constexpr (std::is_same_v<V, std::string>) {
              params.push_back({k, NormaliseText(x)});
            } else if constexpr (!std::is_same_v<V, std::monostate>) {
              params.push_back({k, TextForm(value)});
            }
          },
          value);
    }
    Analytics::LogEvent(name, std::move(params));
    Log::Info("[Firebase] LogEvent: " + name);
  } catch (const std::exception& e) {
    Log::Error(std::string("[Firebase] LogEvent ") + e.what());
  }
}

void FirebaseManager::SetUser(const std::string& title, const std::optional<std::string>& property) {
  FirebaseStatics& s = S();
  // A missing property stops here with the same warning as a missing facade; an empty string
  // counts as present.
  if (!s.instance || !property) {
    Log::Warning("[Firebase] NULL");
    return;
  }
  if (s.analyticStatus != FirebaseStatus::Initialized) {
    Log::Warning("[Firebase] AnalyticStatus: " + StatusName(s.analyticStatus));
    return;
  }
  Analytics::SetUserProperty(title, *property);
  Log::Info("[Firebase] SetUser: " + title + " property: " + *property);
}

// The install id serves as both user_id and ironSource_id. The user properties receive the ids
// unchanged, while the event passes them through LogEvent and so through NormaliseText.
void FirebaseManager::SetUserId() {
  if (Warned(nullptr)) return;
  // Ids of this install only; the desktop has no advertising id to hand over.
  std::string userId = Analytics::AppInstanceId();
  std::string appsflyerId = Attribution::GetAppsFlyerId();
  Analytics::SetUserProperty("user_id", userId);
  Analytics::SetUserProperty("appsflyer_id", appsflyerId);
  Analytics::SetUserProperty("ironSource_id", userId);
  LogEvent("set_user_property",
           {{"user_id", userId}, {"appsflyer_id", appsflyerId}, {"ironSource_id", userId}, {"advertising_id", std::string()}});
}

// Sends two events: the standard one with level and name as parameters, and one with the level in
// its name, "level_start_12" for index 12. Both go straight to the SDK without the name rules of
// LogEvent.
void FirebaseManager::LogLevelStart(int index, const std::string& name) {
  if (Warned(nullptr)) return;
  Analytics::LogEvent(Analytics::kEventLevelStart,
                      {{Analytics::kParameterLevel, int64_t(index)}, {Analytics::kParameterLevelName, name}});
  Analytics::LogEvent("level_start_" + std::to_string(index));
}

void FirebaseManager::LogLevelEnd(int index, const std::string& name) {
  if (Warned(nullptr)) return;
  Analytics::LogEvent(Analytics::kEventLevelEnd,
                      {{Analytics::kParameterLevel, int64_t(index)}, {Analytics::kParameterLevelName, name}});
  Analytics::LogEvent("level_end_" + std::to_string(index));
}

void FirebaseManager::LogLevelFalse(int index, const std::string& name) {
  if (Warned(nullptr)) return;
  // The SDK constants used for start and end are replaced here by a custom name, which is sent
  // with its capitals because LogEvent is bypassed.
  Analytics::LogEvent("EventLevelFalse", {{Analytics::kParameterLevel, int64_t(index)}, {Analytics::kParameterLevelName, name}});
  Analytics::LogEvent("level_false_" + std::to_string(index));
}

void FirebaseManager::LogLevelUp(int level, const std::string& characterId) {
  if (Warned(nullptr)) return;
  Analytics::LogEvent(Analytics::kEventLevelUp, {{Analytics::kParameterCharacter, characterId}, {Analytics::kParameterLevel, int64_t(level)}});
}

// Step 0 sends the begin event unless it is also the completing step. The numbered event follows
// in each case: step 0 of 5 sends begin and then "tutotial_0_5".
void FirebaseManager::LogTutorial(int step, bool complete, int totalStep) {
  if (Warned(nullptr)) return;
  if (step == 0 && !complete) Analytics::LogEvent(Analytics::kEventTutorialBegin);
  if (complete) Analytics::LogEvent(Analytics::kEventTutorialComplete);
  Analytics::LogEvent("tutotial_" + std::to_string(step) + "_" + std::to_string(totalStep));
}

void FirebaseManager::LogEarnVirtualCurrency(double value, const std::string& name) {
  if (Warned(nullptr)) return;
  Analytics::LogEvent(Analytics::kEventEarnVirtualCurrency,
                      {{Analytics::kParameterValue, value}, {Analytics::kParameterVirtualCurrencyName, name}});
}

void FirebaseManager::LogSpendVirtualCurrency(double value, const std::string& name) {
  if (Warned(nullptr)) return;
  Analytics::LogEvent(Analytics::kEventSpendVirtualCurrency,
                      {{Analytics::kParameterValue, value}, {Analytics::kParameterVirtualCurrencyName, name}});
}

void FirebaseManager::LogIAP(const std::string& productId, const std::string& status) {
  EventParams params;
  // Without user data the purchase is still logged, just without the totals.
  if (tt::UserData* user = DataManager::UserData())
    params = {{"totalPlay", user->TotalPlay()},
              {"totalComplete", user->TotalWin()},
              {"totalSoftCurrency", user->totalCoin()},
              {"totalHardCurrency", user->totalStar()}};
  // The joined name passes through NormaliseEventName, so "gems.pack1" with "Success" is sent as
  // "gems_pack1_success". The limit of 32 characters covers the id and the status together.
  LogEvent(productId + "_" + status, params);
}

// ---- messaging

void FirebaseManager::OnTokenReceived(const std::string& token) {
  // The token is kept for later readers and also handed to attribution for uninstall tracking. The
  // log line leaves its value out.
  S().token = token;
  Attribution::UpdateServerUninstallToken(token);
  Log::Info("[Firebase] On Token Received:\n");
}

// Keeps the latest message only; a new one replaces it whether or not it was read.
void FirebaseManager::OnMessageReceived(const MessagingMessage& message) { S().message = message; }

}  // namespace tt
