/*
 * Tests local reminders from working out a fire time to delivering them. The fixture replaces the
 * manager's clock with its own variable, so tests move time by changing it and then run frames.
 * The usual order is Make, Init, then pause and resume: pausing schedules the configured items and
 * resuming clears them. Later tests cover delivery while running or paused, a damaged schedule
 * file and the translated reminder texts.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/stored_settings.h"
#include "engine/sdk/local_notifications.h"
#include "game/services/notifi_manager.h"
#include "tests/game/services/services_test_app.h"

namespace tt {
namespace {

using test::DataTest;

// Local time today at h:m.
std::time_t Today(int h, int m, int addDays = 0) {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // A day beyond the end of the month is fine, because mktime carries it into the next month.
  t.tm_mday += addDays;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = 0;
  // Lets mktime work out whether daylight saving applies on that day, so the wall-clock hour stays
  // as asked.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

TEST(NotiItemFireTime, Schedule) {
  struct Case {
    const char* what;
    NotiItem item;
    std::time_t now, want;
  };
  NotiItem tenAm;
  tenAm.addHour = 10;
  NotiItem tomorrowEvening;
  tomorrowEvening.addDay = 1;
  tomorrowEvening.addHour = 20;
  NotiItem ninetyMinutes;
  ninetyMinutes.fireInMinute = 90;
  ninetyMinutes.addHour = 3;  // ignored: fireIn wins
  NotiItem seconds;
  seconds.fireInSecond = 30;
  // A time of day that has already passed moves to the next day: 10:00 asked for at 11:00 fires
  // tomorrow, at 9:00 still today. Delays in minutes or seconds are simply added to now.
  const Case cases[] = {
      {"10:00 at 11:00 is tomorrow", tenAm, Today(11, 0), Today(10, 0, 1)},
      {"10:00 at 9:00 is today", tenAm, Today(9, 0), Today(10, 0)},
      {"+1 day 20:00", tomorrowEvening, Today(11, 0), Today(20, 0, 1)},
      {"90 minutes from now", ninetyMinutes, Today(11, 0), Today(11, 0) + 90 * 60},
      {"30 seconds from now", seconds, Today(23, 59), Today(23, 59) + 30},
  };
  for (auto& c : cases) EXPECT_EQ(c.item.FireTime(c.now), c.want) << c.what;
}

// Holds the simulated time, which starts at 11:00 today, and builds a manager with two reminders:
// one at a fixed hour and one after a delay.
class NotifiManagerTest : public DataTest {
 protected:
  // The quit at the end schedules too; it must not read this fixture's clock once it is gone.
  ~NotifiManagerTest() override { NotifiManager::SetClock({}); }
  NotifiManager* Make(bool autoCreate = true) {
    // The clock reads the member at each call, so a later change to now takes effect without
    // setting the clock again.
    NotifiManager::SetClock([this] { return now; });
    // The batch stays open until Make returns, by which time IsAutoCreate and the items have been
    // filled in.
    ActivationBatch batch(app);
    auto* m = GameObject::Create("NotifiManager")->AddComponent<NotifiManager>();
    m->IsAutoCreate = autoCreate;
    NotiItem a;
    a.titles = {"Story time!"};
    // With two descriptions either may be chosen when scheduling, so tests have to accept both.
    a.descriptions = {"One", "Two"};
    a.addHour = 10;
    a.data = "morning";
    NotiItem b;
    b.title = "Come back";
    b.description = "Soon";
    b.fireInMinute = 90;
    m->notiItems = {a, b};
    return m;
  }
  // A failed assertion here leaves just this helper, not the calling test.
  void Init() {
    auto h = NotifiManager::instance()->StartSequence(NotifiManager::DOInit());
    app.RunFrames(2);
    ASSERT_FALSE(h.IsRunning());
  }
  std::time_t now = Today(11, 0);
};

TEST_F(NotifiManagerTest, PauseSchedulesResumeClearsPauseSchedulesAgain) {
  Make();
  // Before Init the request is refused with a warning. It must not turn up in the schedule either,
  // which holds exactly two entries after the pause.
  NotifiManager::CreateNoti("early", "x", now, "", "", "");
  EXPECT_EQ(LogCount("NotifiManager NOT init", LogLevel::Warning), 1);
  Init();
  ASSERT_TRUE(NotifiManager::IsInit());
  app.SendPause(true);
  auto first = LocalNotifications::Scheduled();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].title, "Story time!");
  EXPECT_TRUE(first[0].text == "One" || first[0].text == "Two");
  // It is 11:00, so the 10:00 reminder falls on tomorrow, while the 90-minute one is due at 12:30.
  EXPECT_EQ(first[0].fireTime, Today(10, 0, 1));
  EXPECT_EQ(first[0].intentData, "morning");
  EXPECT_EQ(first[0].smallIcon, "icon_small");
  EXPECT_EQ(first[0].channel, "default");
  EXPECT_EQ(first[1].fireTime, now + 90 * 60);
  EXPECT_EQ(LogCount("Create Noti "), 2);
  app.SendPause(false);
  EXPECT_TRUE(LocalNotifications::Scheduled().empty());
  // An hour later the delay counts from the new pause, giving 13:30. Entries kept from the first
  // pause would make the size four.
  now += 3600;
  app.SendPause(true);
  auto second = LocalNotifications::Scheduled();
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[1].fireTime, now + 90 * 60);
  // Kept in the data folder.
  auto j = nlohmann::json::parse(std::ifstream(dir / "notifications.json"));
  EXPECT_EQ(j["scheduled"].size(), 2u);
}

TEST_F(NotifiManagerTest, WithoutAutoCreateNothingHappensByItself) {
  Make(false);
  Init();
  app.SendPause(true);
  EXPECT_TRUE(LocalNotifications::Scheduled().empty());
  // Scheduling by hand still works, and with automatic creation off the resume leaves these
  // entries alone.
  NotifiManager::instance()->CreateAll();
  app.SendPause(false);
  EXPECT_EQ(LocalNotifications::Scheduled().size(), 2u);
}

TEST_F(NotifiManagerTest, DueWhileRunningIsReceivedAndAStartFromOneIsFound) {
  Make();
  Init();
  std::vector<std::string> received;
  NotifiManager::OnNotificationReceived().Subscribe([&](const std::string& d) { received.push_back(d); });
  NotifiManager::CreateNoti("Hi", "there", now + 10, "gift", "", "");
  // The id is read before the reminder comes due, while it is still in the schedule.
  int id = LocalNotifications::Scheduled().at(0).id;
  now += 11;
  // Changing now does nothing by itself; frames have to run for the due reminder to be noticed.
  app.RunFrames(30);
  EXPECT_EQ(received, std::vector<std::string>{"gift"});
  EXPECT_EQ(LogCount("Notification received : "), 1);
  // The next start comes from a tap on it.
  LocalNotifications::SetLaunchNotificationId(id);
  auto last = NotifiManager::GetLastNotification(true);
  // Cleared before the assertions, as a failing one would end the test and leave the id set.
  LocalNotifications::SetLaunchNotificationId(std::nullopt);
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->id, std::to_string(id));
  EXPECT_EQ(last->data, "gift");
  EXPECT_EQ(last->title, "Hi");
}

TEST_F(NotifiManagerTest, DueInTheBackgroundGoesToTheDesktopOrTheLog) {
  // No notification service on this bus: the reminder is logged instead.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/taletap-bus", 1);
  Make();
  Init();
  std::vector<std::string> received;
  NotifiManager::OnNotificationReceived().Subscribe([&](const std::string& d) { received.push_back(d); });
  app.SendPause(true);
  // At 91 minutes the 90-minute reminder is due and the one for tomorrow at 10:00 is not, hence
  // one shown entry. While paused, the received callback stays silent.
  now += 91 * 60;
  app.RunFrames(30);
  ASSERT_EQ(LocalNotifications::Shown().size(), 1u);
  EXPECT_EQ(LocalNotifications::Shown()[0].title, "Come back");
  EXPECT_TRUE(received.empty());
  // The desktop's answer may come later than the frames above, so the log is polled. Either
  // outcome counts, since what matters is that delivery was attempted.
  ASSERT_TRUE(test::WaitFor([&] {
    return LogCount("[Notifications] no notification service") + LogCount("[Notifications] shown ") > 0;
  })) << "the desktop was never told";
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST_F(NotifiManagerTest, ADamagedScheduleFileIsALogLineAndAnEmptySchedule) {
  // The text breaks off inside the list, so it cannot be parsed. Init must still finish.
  std::ofstream(dir / "notifications.json") << "{\"scheduled\": [ {\"id\": \"x\"}, 5";
  Make();
  Init();
  EXPECT_TRUE(LocalNotifications::Scheduled().empty());
  EXPECT_EQ(LogCount("schedule file", LogLevel::Error), 1);
}

TEST_F(NotifiManagerTest, UnconfiguredTheGamesRemindersGoOutInThePlayersLanguage) {
  NotifiManager::SetClock([this] { return now; });
  // No items are set, which makes the manager fall back on the game's own reminders.
  GameObject::Create("NotifiManager")->AddComponent<NotifiManager>();
  Init();
  // Set after Init, so the language has to be looked up when scheduling, not at start.
  PlayerPrefs::SetString("localize", "de-DE");
  app.SendPause(true);
  auto scheduled = LocalNotifications::Scheduled();
  ASSERT_GE(scheduled.size(), 3u);
  EXPECT_EQ(scheduled[0].title, "Deine Geschichte wartet!");
}

TEST(NotifiReminders, EveryLanguageHasTheReminders) {
  const char* source = std::getenv("TALETAP_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "run through ctest, which names the source folder";
  auto file = std::filesystem::path(source) / "content/notifications/reminders.json";
  AppConfig c;
  c.dataDir = test::DataTestFolder();
  c.logToStderr = false;
  App app(c);
  // English is the yardstick: each language file found must give the same number of reminders.
  auto english = NotifiManager::LoadReminders(file, "en-UK");
  ASSERT_GE(english.size(), 3u);
  // The language code comes from the file name, so de-DE.json is checked as de-DE and a newly
  // added language is covered without touching the test.
  for (auto& entry : std::filesystem::directory_iterator(file.parent_path().parent_path() / "lang")) {
    if (entry.path().extension() != ".json") continue;
    std::string code = entry.path().stem().string();
    auto items = NotifiManager::LoadReminders(file, code);
    ASSERT_EQ(items.size(), english.size()) << code;
    if (code != "en-UK") {
      // A language lacking its own texts would get the English ones, which the count alone would
      // not reveal.
      EXPECT_NE(items[0].title, english[0].title) << code << " falls back to English";
    }
  }
}

}  // namespace
}  // namespace tt
