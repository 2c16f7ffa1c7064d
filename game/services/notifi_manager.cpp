/*
 * Schedules local reminders for the time the player is away and clears them on return. DOInit must
 * run first, since creating, cancelling and reading notifications only warn until it has set the
 * shared flag. On pause or quit, CreateAll refills the list from the content file if needed, picks
 * the texts and passes each item with its computed time to the notification service. Update then
 * polls that service for due reminders, and received ones go out through a shared event. The state
 * lives in the current App, so it survives the component.
 */
#include "game/services/notifi_manager.h"

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/stored_settings.h"
#include "engine/sdk/local_notifications.h"
#include "game/util/date_time_converter.h"
#include "game/util/file_extend.h"

namespace tt {

namespace {

// The newest component uses this state, including a poll timer started by an earlier one. An empty
// clock means the game's own wall clock.
struct NotifiStatics {
  NotifiManager* instance = nullptr;
  std::string channelId = "default";
  bool isInit = false;
  Event<const std::string&> onReceived;
  std::optional<NotiItem> lastNotiItem;
  std::function<std::time_t()> clock;
  double pollTimer = 0;
};

NotifiStatics& S() { return App::Current().Statics<NotifiStatics>(); }

std::string FormatTime(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%H:%M %d:%m:%Y", &local);
  return buf;
}

void OnReceived(const LocalNotification& n) {
  if (!S().isInit) {
    Log::Warning("NotifiManager NOT init");
    return;
  }
  Log::Info("Notification received : " + std::to_string(n.id) + " title: " + n.title + " body: " + n.text +
            " channel: " + n.channel + " data: " + n.intentData);
  S().onReceived.Raise(n.intentData);
}

}  // namespace

NotifiManager* NotifiManager::instance() { return S().instance; }
const std::string& NotifiManager::channelId() { return S().channelId; }
bool NotifiManager::IsInit() { return S().isInit; }
Event<const std::string&>& NotifiManager::OnNotificationReceived() { return S().onReceived; }
const std::optional<NotiItem>& NotifiManager::lastNotiItem() { return S().lastNotiItem; }

void NotifiManager::SetClock(std::function<std::time_t()> clock) { S().clock = std::move(clock); }

// Gives Unix seconds. Ticks are counted from an earlier origin, so the epoch offset is subtracted
// before dividing, and the integer division drops the fraction. SetClock replaces the whole
// calculation.
std::time_t NotifiManager::Now() {
  auto& c = S().clock;
  if (c) return c();
  // The game's one wall clock, so a replayed session schedules from the moments it recorded.
  return std::time_t((DateTime::UtcNow().ticks - DateTime::kUnixEpochTicks) / DateTime::kTicksPerSecond);
}

void NotifiManager::ConfigureFromContent() {
  // The language the player chose is kept under "localize"; the UI library writes it.
  std::string code = PlayerPrefs::GetString("localize", "en-UK");
  // Replaces the whole list. If the file cannot be used the list ends up empty, and no reminders
  // are created.
  notiItems = LoadReminders(FileExtend::ContentDir() / "notifications/reminders.json", code);
}

void NotifiManager::Awake() {
  S().instance = this;  // the newest one takes over
  // Decided once, while the list is still as it was set up. Items supplied beforehand are kept; an
  // empty list is read again at each CreateAll, which also picks up a changed language.
  _fromContent = useContentReminders && notiItems.empty();
}

void NotifiManager::OnDestroy() {
  if (S().instance == this) S().instance = nullptr;
}

void NotifiManager::Update() {
  // An older component that has been replaced stops polling here, so the service is not polled by
  // two at a time.
  if (!S().isInit || S().instance != this) return;
  // Due reminders are looked for a few times a second; the schedule is small.
  S().pollTimer += Time::unscaledDeltaTime();
  if (S().pollTimer < 0.25) return;
  S().pollTimer = 0;
  LocalNotifications::Poll(Now(), App::Current().isPaused());
}

// Reminders are pending only while the player is away: leaving schedules them, and coming back
// cancels them so that they do not appear during play.
void NotifiManager::OnApplicationPause(bool paused) {
  if (!IsAutoCreate) return;
  if (paused)
    CreateAll();
  else
    CancelAll();
}

void NotifiManager::OnApplicationQuit() {
  if (IsAutoCreate) CreateAll();
}

Sequence NotifiManager::DOInit() {
  NotificationChannel channel;
  channel.id = S().channelId;
  channel.name = "Default Channel";
  channel.description = "Generic notifications";
  channel.importance = 3;
  channel.canBypassDnd = false;
  channel.canShowBadge = true;
  channel.enableLights = true;
  channel.enableVibration = true;
  channel.vibrationPattern = {100, 200, 300, 400, 500};
  channel.lockScreenPublic = true;
  LocalNotifications::RegisterChannel(channel);
  // The flag is shared, so running the init again registers the channel once more but does not add
  // a second handler, which would raise each event twice.
  if (!S().isInit) LocalNotifications::SubscribeReceived(OnReceived);
  // Has to be set before CancelAll, which otherwise only warns and returns. Reminders left by an
  // earlier run are removed one frame later.
  S().isInit = true;
  co_await WaitFrame{};
  CancelAll();
}

void NotifiManager::CreateAll() {
  if (_fromContent) ConfigureFromContent();
  for (auto& item : notiItems) {
    // The first title is always used, while the description is drawn anew on each call, so
    // repeated reminders can differ in their text. Items without lists keep the single texts they
    // were given.
    if (!item.titles.empty()) item.title = item.titles.front();
    if (!item.descriptions.empty())
      item.description = item.descriptions[size_t(App::Current().random().Range(0, int(item.descriptions.size())))];
    CreateNoti(item);
  }
}

void NotifiManager::CreateNoti(const NotiItem& item) {
  // The time is computed at the moment of scheduling. With fireInMinute = 30 it is now + 1800
  // seconds; with addHour = 9 alone it is 09:00 today, or tomorrow if that has passed. The item's
  // own id is not passed on.
  CreateNoti(item.title, item.description, item.FireTime(Now()), item.data, item.iconSmall, item.iconLarge);
}

void NotifiManager::CreateNoti(const std::string& title, const std::string& text, std::time_t fireTime, const std::string& data,
                               const std::string& iconSmall, const std::string& iconLarge) {
  if (!S().isInit) {
    Log::Warning("NotifiManager NOT init");
    return;
  }
  try {
    LocalNotification n;
    n.title = title;
    n.text = text;
    n.fireTime = fireTime;
    n.smallIcon = iconSmall.empty() ? "icon_small" : iconSmall;
    n.largeIcon = iconLarge.empty() ? "icon_large" : iconLarge;
    if (!data.empty()) n.intentData = data;
    LocalNotifications::SendNotification(std::move(n), S().channelId);
    Log::Info("Create Noti " + FormatTime(fireTime) + " " + title);
  } catch (const std::exception& e) {
    Log::Error(std::string("[NotifiManager] CreateNoti ") + e.what());
  }
}

// Reads the notification that opened the game. Without a new one it returns the item remembered
// from an earlier call, or nothing if there was none. The item is copied into the shared state
// before anything is cancelled, so CancelAll does not affect the result.
std::optional<NotiItem> NotifiManager::GetLastNotification(bool onDoneCancelAll) {
  if (!S().isInit) {
    Log::Warning("NotifiManager NOT init");
    return std::nullopt;
  }
  if (auto n = LocalNotifications::GetLastIntent()) {
    NotiItem item;
    item.id = std::to_string(n->id);
    item.title = n->title;
    item.description = n->text;
    item.data = n->intentData;
    S().lastNotiItem = item;
    LocalNotifications::CancelDisplayed(n->id);
    Log::Info("GetLastNotification : id " + item.id + " title " + item.title + " text " + item.description + " data " + item.data);
  }
  if (onDoneCancelAll) CancelAll();
  return S().lastNotiItem;
}

void NotifiManager::Cancel(const std::string& id) {
  int n = 0;
  try {
    size_t used = 0;
    n = std::stoi(id, &used);
    // stoi stops at the first character it cannot use. "12" is fully consumed and accepted, but
    // "12a" uses 2 of 3 characters and is ignored, so a partly numeric id does not cancel
    // notification 12.
    if (used != id.size()) return;
  } catch (const std::exception&) {
    return;  // not a number
  }
  LocalNotifications::CancelScheduled(n);
}

void NotifiManager::CancelAll() {
  if (!S().isInit) {
    Log::Warning("NotifiManager NOT init");
    return;
  }
  LocalNotifications::CancelAll();
}

std::vector<NotiItem> NotifiManager::LoadReminders(const std::filesystem::path& file, const std::string& languageCode) {
  std::vector<NotiItem> out;
  std::error_code ec;
  // The size is checked before the file is read into memory; the limit is 262144 bytes. A missing
  // file sets the error code and takes the same exit.
  if (std::filesystem::file_size(file, ec) > 256 * 1024 || ec) {
    Log::Error("[NotifiManager] reminders " + file.string() + " missing or too large");
    return out;
  }
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, malformed JSON comes back as a discarded value and is handled by
  // the next test together with a wrong top-level shape.
  auto j = nlohmann::json::parse(text.str(), nullptr, false);
  if (j.is_discarded() || !j.contains("reminders") || !j["reminders"].is_array()) {
    Log::Error("[NotifiManager] reminders " + file.string() + " is not a reminder list");
    return out;
  }
  auto texts = [&](const nlohmann::json& r, const char* key) {
    std::vector<std::string> list;
    if (!r.contains(key) || !r[key].is_object()) return list;
    const auto& byLang = r[key];
    // The player's language is tried first, then "en-UK". The fallback depends on the key being
    // absent: a language that is present with an empty list gives no texts.
    const nlohmann::json* pick = byLang.contains(languageCode) ? &byLang[languageCode]
                                 : byLang.contains("en-UK")    ? &byLang["en-UK"]
                                                               : nullptr;
    if (pick && pick->is_array())
      for (auto& t : *pick)
        if (t.is_string()) list.push_back(t.get<std::string>());
    return list;
  };
  // Anything but a JSON integer counts as 0, so 1.5 or "2" is treated like a missing field.
  auto number = [](const nlohmann::json& r, const char* key) { return r.contains(key) && r[key].is_number_integer() ? r[key].get<int>() : 0; };
  for (auto& r : j["reminders"]) {
    if (!r.is_object()) continue;
    NotiItem item;
    item.id = r.value("id", std::string());
    item.titles = texts(r, "titles");
    item.descriptions = texts(r, "descriptions");
    // Both lists must have an entry, which also makes the front() calls below valid. A skipped
    // reminder does not affect the others.
    if (item.titles.empty() || item.descriptions.empty()) {
      Log::Warning("[NotifiManager] reminder " + item.id + " has no text; skipped");
      continue;
    }
    item.title = item.titles.front();
    item.description = item.descriptions.front();
    item.data = r.value("data", std::string());
    item.addDay = number(r, "addDay");
    item.addHour = number(r, "addHour");
    item.addMinute = number(r, "addMinute");
    item.fireInMinute = number(r, "fireInMinute");
    item.fireInSecond = number(r, "fireInSecond");
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace tt
