/*
 * Keeps a schedule of local notifications on disk and, when one falls due, either shows it on the
 * desktop or hands it to the game's handlers. SendNotification adds to the scheduled list, and
 * Poll, which has to be called regularly, moves due entries to the delivered list, where
 * GetLastIntent can find them after a later start. The state belongs to the running App, is loaded
 * on first use through S() and has no lock, so its callers must share one thread; the sender
 * threads work on their own copies.
 */
#include "engine/sdk/local_notifications.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <dbus/dbus.h>
#endif

#include <algorithm>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/data_folder.h"

namespace tt {

namespace {

using json = nlohmann::json;

// The launch id lives outside the App's state and has its own lock, so it can be set without a
// running App.
std::mutex gLaunchMutex;
std::optional<int> gLaunchId;

struct NotificationStatics {
  bool loaded = false;
  int nextId = 1;
  std::vector<LocalNotification> scheduled;
  std::vector<LocalNotification> delivered;  // kept so a later start from one of them finds it
  std::vector<LocalNotification> shown;
  std::vector<NotificationChannel> channels;
  std::vector<LocalNotifications::ReceivedHandler> handlers;
  std::vector<std::thread> senders;
  bool serviceMissingLogged = false;

  // Destroying a thread that is still joinable ends the program, so teardown waits for the
  // senders.
  ~NotificationStatics() {
    for (auto& t : senders)
      if (t.joinable()) t.join();
  }
};

std::filesystem::path ScheduleFile() { return App::Current().dataDir() / "notifications.json"; }

std::string Clip(std::string s) {
  if (s.size() > LocalNotifications::kMaxTextBytes) s.resize(LocalNotifications::kMaxTextBytes);
  return s;
}

json ToJson(const LocalNotification& n) {
  return {{"id", n.id},           {"title", n.title},         {"text", n.text},       {"small_icon", n.smallIcon},
          {"large_icon", n.largeIcon}, {"data", n.intentData}, {"channel", n.channel}, {"fire_time", n.fireTime}};
}

// An entry without a whole-number id and fire time is refused, as it could be neither found nor
// fired. Other fields that are missing or of the wrong type become empty, and long texts are
// clipped again, since the file may have been changed.
std::optional<LocalNotification> FromJson(const json& j) {
  if (!j.is_object() || !j.contains("id") || !j["id"].is_number_integer() || !j.contains("fire_time") ||
      !j["fire_time"].is_number_integer())
    return std::nullopt;
  auto text = [&](const char* k) { return j.contains(k) && j[k].is_string() ? Clip(j[k].get<std::string>()) : std::string(); };
  return LocalNotification{j["id"].get<int>(), text("title"), text("text"), text("small_icon"), text("large_icon"),
                           text("data"),       text("channel"), j["fire_time"].get<int64_t>()};
}

// Shown notifications, channels and handlers are not written, so they have to be set up anew in
// each run.
void Save(const NotificationStatics& s) {
  json j{{"next_id", s.nextId}, {"scheduled", json::array()}, {"delivered", json::array()}};
  for (auto& n : s.scheduled) j["scheduled"].push_back(ToJson(n));
  for (auto& n : s.delivered) j["delivered"].push_back(ToJson(n));
  std::string text = j.dump(1);
  std::string error;
  if (!WriteFileAtomically(ScheduleFile(), text.data(), text.size(), &error))
    Log::Warning("[Notifications] schedule not kept: " + error);
}

void Load(NotificationStatics& s) {
  // Set before reading, so a damaged file is reported once and not on every S() call.
  s.loaded = true;
  auto file = ScheduleFile();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  // A file over 1 MiB is not read and leaves this value in place, so it is handled like a damaged
  // one.
  json j = json::value_t::discarded;
  if (std::filesystem::file_size(file, ec) <= 1 << 20) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    j = json::parse(text.str(), nullptr, false);
  }
  if (j.is_discarded() || !j.is_object()) {
    Log::Error("[Notifications] schedule file " + file.string() + " is damaged; starting with none scheduled");
    return;
  }
  size_t bad = 0;
  auto read = [&](const char* key, std::vector<LocalNotification>& into) {
    if (!j.contains(key) || !j[key].is_array()) return;
    for (auto& e : j[key]) {
      if (auto n = FromJson(e); n && into.size() < LocalNotifications::kMaxScheduled)
        into.push_back(*n);
      else
        ++bad;
    }
  };
  read("scheduled", s.scheduled);
  read("delivered", s.delivered);
  if (bad) Log::Warning("[Notifications] " + std::to_string(bad) + " damaged entries of the schedule skipped");
  int maxId = 0;
  for (auto& n : s.scheduled) maxId = std::max(maxId, n.id);
  for (auto& n : s.delivered) maxId = std::max(maxId, n.id);
  // Ids must stay unique across both lists, because GetLastIntent looks them up by id alone. If
  // the file says next_id 5 but holds an entry with id 9, the next one is 10.
  s.nextId = std::max(j.value("next_id", 1), maxId + 1);
  if (s.nextId <= 0) s.nextId = maxId + 1;
}

NotificationStatics& S() {
  auto& s = App::Current().Statics<NotificationStatics>();
  if (!s.loaded) Load(s);
  return s;
}

#ifdef __EMSCRIPTEN__
// Through the browser's own notifications, when the player has allowed them for the page.
bool ShowOnDesktop(const LocalNotification& n, std::string& error) {
  const int shown = EM_ASM_INT({
    try {
      // Permission is checked here but not requested; the catch is needed because some browsers
      // throw from this constructor.
      if (typeof Notification === 'undefined' || Notification.permission !== 'granted') return 0;
      new Notification(UTF8ToString($0), {body: UTF8ToString($1)});
      return 1;
    } catch (e) {
      return 0;
    }
  }, n.title.c_str(), n.text.c_str());
  if (!shown) error = "notifications not allowed for the page";
  return shown != 0;
}
#else
void AppendString(DBusMessageIter* it, const std::string& v) {
  // libdbus wants the address of the char pointer, not the pointer itself.
  const char* c = v.c_str();
  dbus_message_iter_append_basic(it, DBUS_TYPE_STRING, &c);
}

// Shows one notification through the session bus; false when there is no notification service.
bool ShowOnDesktop(const LocalNotification& n, std::string& error) {
  DBusError err;
  dbus_error_init(&err);
  // A private connection lets each sender thread open and close its own; a shared one must not be
  // closed by its users.
  DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, &err);
  if (!bus) {
    error = err.message ? err.message : "no session bus";
    dbus_error_free(&err);
    return false;
  }
  // Connections from dbus_bus_get_private end the whole process by default when the bus goes away.
  dbus_connection_set_exit_on_disconnect(bus, false);
  DBusMessage* msg = dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                  "org.freedesktop.Notifications", "Notify");
  DBusMessageIter args, sub, dict;
  // The arguments must follow the order and types of Notify, so the action list and hint
  // dictionary are written even though they are empty. A replaces value of 0 asks for a new
  // notification, and a timeout of -1 leaves the duration to the service.
  dbus_message_iter_init_append(msg, &args);
  AppendString(&args, "Tale Tap");
  dbus_uint32_t replaces = 0;
  dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces);
  AppendString(&args, n.largeIcon);
  AppendString(&args, n.title);
  AppendString(&args, n.text);
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &sub);
  dbus_message_iter_close_container(&args, &sub);
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
  dbus_message_iter_close_container(&args, &dict);
  dbus_int32_t timeout = -1;
  dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &timeout);
  // Waits up to 2000 ms for the answer, which is why Poll runs this on a thread of its own.
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, msg, 2000, &err);
  bool ok = reply != nullptr;
  if (!ok) error = err.message ? err.message : "no answer";
  if (reply) dbus_message_unref(reply);
  dbus_message_unref(msg);
  dbus_error_free(&err);
  // A private connection has to be closed before its last reference is released.
  dbus_connection_close(bus);
  dbus_connection_unref(bus);
  return ok;
}
#endif

}  // namespace

void LocalNotifications::RegisterChannel(const NotificationChannel& channel) {
  auto& s = S();
  std::erase_if(s.channels, [&](auto& c) { return c.id == channel.id; });
  s.channels.push_back(channel);
}

int LocalNotifications::SendNotification(LocalNotification n, const std::string& channel) {
  auto& s = S();
  // Any id set by the caller is overwritten; the one assigned here is returned and is what the
  // cancel calls expect.
  n.id = s.nextId++;
  n.channel = channel;
  n.title = Clip(n.title);
  n.text = Clip(n.text);
  n.intentData = Clip(n.intentData);
  s.scheduled.push_back(std::move(n));
  // A bounded schedule: the earliest-made go first.
  while (s.scheduled.size() > kMaxScheduled) s.scheduled.erase(s.scheduled.begin());
  Save(s);
  // Trimming takes from the front, so the last entry is still the one just added.
  return s.scheduled.empty() ? 0 : s.scheduled.back().id;
}

void LocalNotifications::CancelScheduled(int id) {
  auto& s = S();
  if (std::erase_if(s.scheduled, [id](auto& n) { return n.id == id; })) Save(s);
}

void LocalNotifications::CancelDisplayed(int id) {
  auto& s = S();
  // The shown list is not part of the file, so there is nothing to save.
  std::erase_if(s.shown, [id](auto& n) { return n.id == id; });
}

// The delivered list stays, so GetLastIntent still works after a cancel.
void LocalNotifications::CancelAll() {
  auto& s = S();
  bool changed = !s.scheduled.empty();
  s.scheduled.clear();
  s.shown.clear();
  if (changed) Save(s);
}

std::vector<LocalNotification> LocalNotifications::Scheduled() { return S().scheduled; }
std::vector<LocalNotification> LocalNotifications::Shown() { return S().shown; }

void LocalNotifications::SetLaunchNotificationId(std::optional<int> id) {
  std::lock_guard lock(gLaunchMutex);
  gLaunchId = id;
}

std::optional<LocalNotification> LocalNotifications::GetLastIntent() {
  std::optional<int> id;
  {
    std::lock_guard lock(gLaunchMutex);
    id = gLaunchId;
  }
  if (!id) return std::nullopt;
  auto& s = S();
  // Delivered entries come first; the scheduled list covers a notification that no Poll has moved
  // yet.
  for (auto* list : {&s.delivered, &s.scheduled})
    for (auto& n : *list)
      if (n.id == *id) return n;
  Log::Warning("[Notifications] started from notification " + std::to_string(*id) + ", which is not in the schedule");
  return std::nullopt;
}

void LocalNotifications::SubscribeReceived(ReceivedHandler handler) {
  // Calling an empty std::function throws, so an empty handler is not stored.
  if (handler) S().handlers.push_back(std::move(handler));
}

void LocalNotifications::Poll(int64_t now, bool backgrounded) {
  auto& s = S();
  std::vector<LocalNotification> due;
  for (auto it = s.scheduled.begin(); it != s.scheduled.end();) {
    if (it->fireTime <= now) {
      // Due entries are copied out before anything is sent, so a handler may schedule or cancel
      // without disturbing this walk. With now = 100 and fire times 100, 250 and 90, the first and
      // third go out in that order and 250 stays.
      due.push_back(*it);
      it = s.scheduled.erase(it);
    } else {
      ++it;
    }
  }
  if (due.empty()) return;
  for (auto& n : due) {
    s.delivered.push_back(n);
    if (backgrounded) {
      s.shown.push_back(n);
      // Captures n by value, because the thread can outlive the due list.
      auto send = [n] {
        std::string error;
        if (ShowOnDesktop(n, error))
          Log::Info("[Notifications] shown " + std::to_string(n.id) + " " + n.title);
        else
          Log::Info("[Notifications] no notification service (" + error + "); due " + std::to_string(n.id) + ": " + n.title +
                    " - " + n.text);
      };
#ifdef __EMSCRIPTEN__
      send();  // the browser's call returns at once
#else
      // The bus call can take a moment; it never holds the frame.
      s.senders.emplace_back(send);
#endif
    } else {
      // A handler must not subscribe another one from here, since that can move the vector being
      // walked.
      for (auto& h : s.handlers) h(n);
    }
  }
  while (s.delivered.size() > kMaxScheduled) s.delivered.erase(s.delivered.begin());
  Save(s);
}

}  // namespace tt
