#pragma once
// Local notifications on the desktop. The schedule is kept in notifications.json in the data
// folder; a notification that falls due while the game is in the background is shown through the
// desktop's notification service (org.freedesktop.Notifications over D-Bus), or logged when there
// is none; one due while the game is in front is reported to the game as received.
// `taletap --from-notification ID` starts the game as a tap on notification ID would.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tt {

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  int importance = 3;  // default
  bool canBypassDnd = false;
  bool canShowBadge = true;
  bool enableLights = true;
  bool enableVibration = true;
  std::vector<int64_t> vibrationPattern;
  bool lockScreenPublic = true;
};

struct LocalNotification {
  int id = 0;
  std::string title;
  std::string text;
  std::string smallIcon;
  std::string largeIcon;
  std::string intentData;
  std::string channel;
  int64_t fireTime = 0;  // unix seconds
};

class LocalNotifications {
 public:
  static constexpr size_t kMaxScheduled = 64;
  static constexpr size_t kMaxTextBytes = 1024;

  static void RegisterChannel(const NotificationChannel& channel);
  // Schedules it; the id the service gave it.
  static int SendNotification(LocalNotification notification, const std::string& channel);
  static void CancelScheduled(int id);
  static void CancelDisplayed(int id);
  static void CancelAll();
  static std::vector<LocalNotification> Scheduled();

  // The notification that opened the game, when it was opened from one.
  static std::optional<LocalNotification> GetLastIntent();
  // Set from the command line before the game runs.
  static void SetLaunchNotificationId(std::optional<int> id);

  using ReceivedHandler = std::function<void(const LocalNotification&)>;
  static void SubscribeReceived(ReceivedHandler handler);
  // Delivers what is due at `now`: shown on the desktop while backgrounded, reported as received
  // otherwise. Main thread, once per frame or so.
  static void Poll(int64_t now, bool backgrounded);
  // Notifications shown on the desktop so far (for tests and the debug panel).
  static std::vector<LocalNotification> Shown();
};

}  // namespace tt
