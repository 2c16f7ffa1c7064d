/*
 * Tests the analytics wrapper in three parts: cleaning names and texts, gating events on
 * initialisation, and fetching remote values. The first part calls static functions and needs no
 * app. The rest create the manager with Make and, where it must be ready, run Check, then read the
 * journal and the log. The order matters: events sent before analytics is initialised are dropped,
 * not queued.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/sdk/analytics.h"
#include "game/services/firebase_manager.h"
#include "tests/game/services/services_test_app.h"

namespace tt {
namespace {


using FirebaseManagerTest = test::ServicesTest;

TEST(FirebaseNormalise, EventNamesAndTexts) {
  struct Case {
    std::string in, name, text;
  };
  // Event names are lower-cased, get underscores for dots and are cut to 32 characters, so the
  // 40-character input ends at 5. Texts keep their dots and full length, and gain an underscore at
  // an inner capital: AdUnit becomes ad_unit. A text such as ad_unit_Name comes back unchanged.
  // The dotless i becomes a plain i in both.
  const Case cases[] = {
      {"Level.Done", "level_done", "level.done"},
      {"AdUnit", "adunit", "ad_unit"},
      {"ad_unit_Name", "ad_unit_name", "ad_unit_Name"},
      {"abcdefghijklmnopqrstuvwxyz0123456789ABCD", "abcdefghijklmnopqrstuvwxyz012345", "abcdefghijklmnopqrstuvwxyz0123456789_a_b_c_d"},
      {"Kayıt", "kayit", "kayit"},
      {"Banner Show", "banner show", "banner show"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(FirebaseManager::NormaliseEventName(c.in), c.name) << c.in;
    EXPECT_EQ(FirebaseManager::NormaliseText(c.in), c.text) << c.in;
  }
}

TEST(FirebaseNormalise, RemoteFloatAcceptsOnlyPlainDecimals) {
  // The value -1 marks a rejected text. As negative input is rejected too, -1 cannot be mistaken
  // for a parsed value. Exponents, thousands separators, a second point and a leading space are
  // refused as well.
  const std::pair<const char*, float> cases[] = {{"4.5", 4.5f}, {"0", 0.f}, {"12", 12.f}, {"-2", -1.f}, {"abc", -1.f},
                                                 {"1e3", -1.f}, {"1,000", -1.f}, {"", -1.f}, {"1.2.3", -1.f}, {" 3", -1.f}};
  for (auto& [text, want] : cases) EXPECT_EQ(FirebaseManager::ParseRemoteFloat(text), want) << text;
}

TEST_F(FirebaseManagerTest, EventsBeforeAnalyticsIsInitialisedAreDropped) {
  // No manager exists yet, which gives the NULL warning. After Make and a single step it exists
  // but is still initialising, which gives the other one.
  FirebaseManager::LogEvent("early_event");
  EXPECT_EQ(LogCount("[Firebase] NULL", LogLevel::Warning), 1);
  Make();
  app.Step();
  FirebaseManager::LogEvent("early_event");
  FirebaseManager::LogLevelStart(1, "level_1");
  EXPECT_EQ(LogCount("[Firebase] AnalyticStatus: Initialing early_event", LogLevel::Warning), 1);
  EXPECT_TRUE(AnalyticsLines().empty());
}

TEST_F(FirebaseManagerTest, InitialisedEventsReachTheJournalNormalised) {
  Make();
  Check();
  EXPECT_EQ(FirebaseManager::status(), FirebaseStatus::Available);
  EXPECT_EQ(FirebaseManager::AnalyticStatus(), FirebaseStatus::Initialized);
  EXPECT_EQ(FirebaseManager::MessageStatus(), FirebaseStatus::Completed);
  FirebaseManager::SetUser("Type", std::string("New"));
  FirebaseManager::LogEvent("Ad.Reward.ShowSuccess", {{"Placement", std::string("AdUnit")},
                                                      {"item", std::string("coin_x2")},
                                                      {"count", 3},
                                                      {"value", 1.5},
                                                      {"missing", std::monostate{}},
                                                      {"flag", true}});
  // An empty name yields a warning and no journal line, so it does not count towards the four
  // lines below.
  FirebaseManager::LogEvent("");
  FirebaseManager::LogLevelStart(4, "level_4");
  EXPECT_EQ(LogCount("eventName IsNullOrEmpty", LogLevel::Warning), 1);
  auto lines = AnalyticsLines();
  // The user property, the reward event, and two lines from the one LogLevelStart call:
  // level_start with parameters and level_start_4 with the number in its name.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["kind"], "user_property");
  auto& e = lines[1];
  EXPECT_EQ(e["name"], "ad_reward_showsuccess");
  EXPECT_EQ(e["user_properties"]["Type"], "New");
  // Six parameters went in. The one holding monostate is left out, which moves flag to index 4.
  ASSERT_EQ(e["params"].size(), 5u);
  // The parameter's name is lower-cased like an event name, while its value goes through the text
  // rules.
  EXPECT_EQ(e["params"][0], (nlohmann::json{{"name", "placement"}, {"type", "string"}, {"value", "ad_unit"}}));
  EXPECT_EQ(e["params"][1]["value"], "coin_x2");
  EXPECT_EQ(e["params"][2], (nlohmann::json{{"name", "count"}, {"type", "int"}, {"value", 3}}));
  EXPECT_EQ(e["params"][3]["type"], "double");
  EXPECT_EQ(e["params"][4]["value"], "True");
  EXPECT_EQ(lines[2]["name"], "level_start");
  EXPECT_EQ(lines[2]["params"][0], (nlohmann::json{{"name", "level"}, {"type", "int"}, {"value", 4}}));
  EXPECT_EQ(lines[2]["params"][1]["value"], "level_4");
  EXPECT_EQ(lines[3]["name"], "level_start_4");
}

TEST_F(FirebaseManagerTest, FetchWithoutAddressIsUnavailableAtOnce) {
  Make();
  Check({{"timePlayToShowAd", int64_t(15)}});
  EXPECT_EQ(FirebaseManager::RemoteStatus(), FirebaseStatus::Completed);
  std::vector<FirebaseStatus> got;
  auto h = FirebaseManager::instance()->StartSequence(
      FirebaseManager::DoFetchRemoteData([&](FirebaseStatus s) { got.push_back(s); }, 12, 2.5f));
  // One step must be enough: the sequence ends without waiting and calls back exactly once.
  app.Step();
  EXPECT_FALSE(h.IsRunning());
  ASSERT_EQ(got.size(), 1u);
  // Without a network the answer is NoInternet, with one it is the missing service.
  EXPECT_TRUE(got[0] == FirebaseStatus::UnAvailable || got[0] == FirebaseStatus::NoInternet) << EnumName(got[0]);
  // The default handed to Check survives the failed fetch.
  EXPECT_EQ(FirebaseManager::RemoteGetValueInt("timePlayToShowAd"), 15);
}

}  // namespace
}  // namespace tt
