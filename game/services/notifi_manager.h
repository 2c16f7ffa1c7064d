#pragma once
// Reminder notifications while the game is in the background: the whole list is scheduled when the
// game pauses or quits and removed when the player comes back.
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/services/noti_item.h"

namespace tt {

class NotifiManager : public Component {
 public:
  bool IsAutoCreate = true;
  std::vector<NotiItem> notiItems;
  // Without a configured list, the game's own reminders are used, in the language of the moment.
  bool useContentReminders = true;

  static NotifiManager* instance();
  static const std::string& channelId();
  static bool IsInit();
  // Raised with the data of a notification that arrives while the game runs.
  static Event<const std::string&>& OnNotificationReceived();
  static const std::optional<NotiItem>& lastNotiItem();

  // Run by the start-up: registers the channel, then clears what an earlier run left.
  static Sequence DOInit();
  void CreateAll();
  static void CreateNoti(const NotiItem& item);
  static void CreateNoti(const std::string& title, const std::string& text, std::time_t fireTime, const std::string& data,
                         const std::string& iconSmall, const std::string& iconLarge);
  static std::optional<NotiItem> GetLastNotification(bool onDoneCancelAll);
  static std::optional<NotiItem> GetLast() { return GetLastNotification(true); }
  static void Cancel(const std::string& id);
  static void CancelAll();

  // The game's reminders in a language ("de-DE"), from content/notifications/reminders.json;
  // English where a language has no text.
  static std::vector<NotiItem> LoadReminders(const std::filesystem::path& file, const std::string& languageCode);
  // notiItems from the game's reminder list in the player's stored language.
  void ConfigureFromContent();
  // The wall clock the schedule is computed from (tests step their own).
  static void SetClock(std::function<std::time_t()> clock);
  static std::time_t Now();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  bool _fromContent = false;
};

}  // namespace tt
