#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "game/ads/ads_manager.h"
#include "game/data/data_hooks.h"
#include "game/data/data_manager.h"
#include "tests/game/data/data_test_app.h"

namespace tt {
namespace {

using Outcome = std::pair<AdEvent, AdType>;

class AdsManagerTest : public test::DataTest {
 protected:
  AdsManagerTest() {
    auto* dm = GameObject::Create("DataManager")->AddComponent<DataManager>();
    dm->ConfigureFromContent();
    dm->StartSequence(DataManager::DoLoad());
    app.RunFrames(1);
  }
  AdsManager* MakeManager() { return GameObject::Create("AdsManager")->AddComponent<AdsManager>(); }
  AdsCallback Record() {
    return [this](AdEvent e, AdType t) { outcomes.emplace_back(e, t); };
  }
  std::vector<Outcome> outcomes;
};

TEST_F(AdsManagerTest, WithoutAManagerEveryRequestIsAnsweredNotAvailableOnce) {
  AdsManager::ShowInterstitial(Record(), "Next", "default");
  AdsManager::ShowVideoReward(Record(), "gameover_x_coin", "default");
  app.RunFrames(3);
  EXPECT_EQ(outcomes, (std::vector<Outcome>{{AdEvent::ShowNotAvailable, AdType::Inter},
                                            {AdEvent::ShowNotAvailable, AdType::Reward}}));
  EXPECT_EQ(LogCount("AdsManager object is NULL"), 2);
}

TEST_F(AdsManagerTest, RemoveAdsAndVipRefuseInterstitialsEvenForcedButNotRewardedVideos) {
  MakeManager();
  for (int which = 0; which < 2; ++which) {
    outcomes.clear();
    auto* user = DataManager::UserData();
    user->SetIsVIP(which == 0);
    user->SetIsRemovedAds(which == 1);
    AdsManager::ShowInterstitial(Record(), "Next", "default", true);
    AdsManager::ShowVideoReward(Record(), "option_Button", "default");
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0], Outcome(AdEvent::ShowNotTime, AdType::Inter));
    EXPECT_NE(outcomes[1].first, AdEvent::ShowNotTime) << "rewarded videos are never refused by the policy";
  }
}

TEST_F(AdsManagerTest, TheCoinManagersRewardedHookReachesTheManager) {
  MakeManager();
  auto& hooks = RewardedHooks::Current();
  ASSERT_TRUE(hooks.showRewarded);
  std::vector<std::pair<bool, int>> got;
  hooks.showRewarded("coin_button", "coin", [&](bool ok, int e) { got.emplace_back(ok, e); });
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].first);
  EXPECT_EQ(got[0].second, int(AdEvent::ShowNotAvailable));
}

}  // namespace
}  // namespace tt
