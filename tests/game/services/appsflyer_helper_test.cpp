/*
 * Checks which attribution events the helper writes, by reading back the journal in the test's
 * data folder. The journal holds one JSON object per line, and both tests flush before opening it.
 * Counts live in the stored settings, so they carry on from earlier runs.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/stored_settings.h"
#include "engine/sdk/attribution.h"
#include "game/services/appsflyer_helper.h"
#include "tests/game/data/data_test_app.h"

namespace tt {
namespace {

using test::DataTest;
using E = AppsflyerHelper::eventId;

class AppsflyerHelperTest : public DataTest {
 protected:
  std::vector<std::string> EventNames() {
    Attribution::Flush();
    std::vector<std::string> out;
    std::ifstream in(dir / "attribution.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line)["name"]);
    return out;
  }
};

TEST_F(AppsflyerHelperTest, MilestonesThinOutAndCountsAreStored) {
  GameObject::Create("AppsFlyer")->AddComponent<AppsflyerHelper>();
  // The stored count has to be in place before LoadEvent, so that the banner count continues at 9
  // rather than 1.
  PlayerPrefs::SetInt("ad_banner_show", 8);
  AppsflyerHelper::LoadEvent();
  for (int i = 0; i < 12; ++i) AppsflyerHelper::Log(E::ad_interstitial_show);
  for (int i = 0; i < 3; ++i) AppsflyerHelper::Log(E::ad_banner_show);  // 9, 10, 11
  AppsflyerHelper::Log(E::session);
  std::vector<std::string> milestones;
  // Plain event names are filtered out, leaving the numbered milestones and the session event in
  // journal order.
  for (auto& n : EventNames())
    if (n != "ad_interstitial_show" && n != "ad_banner_show") milestones.push_back(n);
  // Of 12 interstitials, 1 to 5 and 10 are milestones, while 6 to 9, 11 and 12 are not. Banner
  // counts 9 and 10 are reported and 11 is not, though all are stored. The session event gets no
  // number.
  EXPECT_EQ(milestones, (std::vector<std::string>{"ad_interstitial_show_1", "ad_interstitial_show_2", "ad_interstitial_show_3",
                                                  "ad_interstitial_show_4", "ad_interstitial_show_5", "ad_interstitial_show_10",
                                                  "ad_banner_show_9", "ad_banner_show_10", "session"}));
  EXPECT_EQ(PlayerPrefs::GetInt("ad_interstitial_show"), 12);
  EXPECT_EQ(PlayerPrefs::GetInt("ad_banner_show"), 11);
}

TEST_F(AppsflyerHelperTest, AdRevenueReportsAreJournalled) {
  AppsflyerHelper::LogAdRevenue("ironSource", MediationNetwork::IronSource, 0.0125, "USD", {{"country", "DE"}});
  Attribution::Flush();
  std::ifstream in(dir / "attribution.jsonl");
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  auto j = nlohmann::json::parse(line);
  EXPECT_EQ(j["kind"], "ad_revenue");
  EXPECT_EQ(j["monetization_network"], "ironSource");
  EXPECT_DOUBLE_EQ(j["revenue"].get<double>(), 0.0125);
  EXPECT_EQ(j["values"]["country"], "DE");
}

}  // namespace
}  // namespace tt
