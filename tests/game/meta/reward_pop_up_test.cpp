/*
 * Posts rewards to the popup and checks what the player ends up with: coins, an item that is owned
 * and in use, or nothing. Gifts reach the popup either straight from a test or through
 * GetRandomGift, which asks for a video first. The reward is handed over by the claim or video
 * button, so each test posts, waits for the card and then presses. Videos are answered at once
 * with the outcome the test has set.
 */
#include "game/meta/reward_pop_up.h"

#include <climits>
#include <cstdlib>
#include <set>

#include "engine/render/screenshot_recorder.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/meta/get_random_gift.h"
#include "game/meta/meta_ads.h"
#include "tests/game/screens/screens_fixture.h"

namespace tt {
namespace {

class RewardTest : public test::ScreensTest {
 protected:
  explicit RewardTest(bool withDisplay = false) : ScreensTest(withDisplay) {
    MetaAds::Current().showVideoReward = [this](MetaAds::Done done, const std::string& p, const std::string&) {
      videos.push_back(p);
      if (done) done(videoOutcome);
    };
    MetaAds::Current().showNotice = [this](int e) { notices.push_back(e); };
    popup = RewardPopUp::Create(*canvas->transform());
    gifts = GameObject::Create("GetRandomGift", canvas->transform())->AddComponent<GetRandomGift>();
    app.RunFrames(1);
  }
  // Half a second lets the card open before the test looks at it or presses a button.
  void Post(const RandomGift& gift) {
    EventDispatcher::Instance()->PostEvent(EventID::OnShowRewardPopup, gift);
    Run(0.5);
  }
  // Leaves the reward's kind at its default, which the popup treats as coins.
  static RandomGift Coins(int32_t amount) {
    RandomGift g;
    g.rewardAmount = amount;
    g.rewardSpriteIcon = "icons/coin";
    return g;
  }

  RewardPopUp* popup = nullptr;
  GetRandomGift* gifts = nullptr;
  std::vector<std::string> videos;
  std::vector<int> notices;
  int videoOutcome = MetaAds::kShowSuccess;
};

TEST_F(RewardTest, TheFreeGiftIsAnItemOfAKindOrFiftyToFourHundredFiftyCoins) {
  std::set<int> amounts;
  int items = 0;
  // With nine equal kinds, 900 draws bring about 100 coin gifts, some eleven for each of the nine
  // amounts, so a missing amount is very unlikely.
  for (int i = 0; i < 900; ++i) {
    std::optional<RandomGift> g = gifts->Draw();
    ASSERT_TRUE(g);
    if (g->rewardsTypes == LuckyRewardsTypes::Coins) {
      EXPECT_EQ(g->rewardAmount % 50, 0);
      amounts.insert(g->rewardAmount);
      EXPECT_EQ(g->item, nullptr);
    } else {
      ++items;
      DecorKind kind{};
      // Fails for a kind that has no decor catalog, and fills in kind otherwise.
      ASSERT_TRUE(DecorKindOf(g->rewardsTypes, &kind));
      ASSERT_TRUE(g->item);
      EXPECT_NE(g->item, decor::Items(kind).front()) << "the no-decoration item is never a gift";
    }
  }
  EXPECT_EQ(*amounts.begin(), 50);
  EXPECT_EQ(*amounts.rbegin(), 450);
  EXPECT_EQ(amounts.size(), 9u);
  // About 800 are expected with a spread of roughly 9, so 700 leaves plenty of room for chance.
  EXPECT_GT(items, 700);  // eight kinds in nine
}

TEST_F(RewardTest, AFreeGiftComesOnlyAfterAWatchedVideo) {
  // The unwatched outcomes come first, while the popup has not yet held a gift. After a success,
  // one left over could hide a mistake.
  for (int outcome : {11, 13, MetaAds::kShowSuccess}) {
    SCOPED_TRACE(outcome);
    videoOutcome = outcome;
    EventDispatcher::Instance()->PostEvent(EventID::OnGetRandomGift);
    Run(0.5);
    EXPECT_EQ(videos.back(), "free_gift");
    EXPECT_EQ(popup->randomGift().has_value(), outcome == MetaAds::kShowSuccess);
    if (outcome != MetaAds::kShowSuccess) EXPECT_EQ(notices.back(), outcome);
  }
}

TEST_F(RewardTest, CoinsAreTripledOnlyOnAWatchedVideo) {
  // The last case: three times a billion stops at the int32 limit instead of wrapping negative.
  struct Case {
    int outcome;
    int32_t start, amount, expected;
  };
  for (Case c : {Case{MetaAds::kShowSuccess, 0, 100, 300}, {11, 0, 100, 100}, {13, 0, 100, 100},
                 {MetaAds::kShowSuccess, 0, 1000000000, INT32_MAX}}) {
    SCOPED_TRACE(c.outcome);
    user().coin = c.start;
    videoOutcome = c.outcome;
    Post(Coins(c.amount));
    ASSERT_TRUE(Shown("Canvas/RewardPopup/Card/BtnX3"));
    // This pays out in every case: three times the amount for a watched video and the plain amount
    // otherwise.
    popup->Ins_BtnX2Click();
    Run(1.2);
    EXPECT_EQ(videos.back(), "x2_lucky_coin");
    EXPECT_EQ(user().coin, c.expected);
    popup->HandleClaimRandomGift();  // the reward was taken with the video
    EXPECT_EQ(user().coin, c.expected);
  }
}

TEST_F(RewardTest, AClaimedItemIsOwnedInTheRoomAndSavedAndAClaimCountsOnce) {
  // Not the first item, which stands for no decoration.
  ItemData* table = decor::Items(DecorKind::Table).at(3);
  table->isUnlocked = false;
  RandomGift g;
  g.rewardsTypes = LuckyRewardsTypes::Table;
  g.item = table;
  g.rewardSpriteIcon = table->main;
  Post(g);
  EXPECT_FALSE(Shown("Canvas/RewardPopup/Card/BtnX3")) << "only coins can be tripled";
  popup->HandleClaimRandomGift();
  EXPECT_TRUE(table->isUnlocked);
  EXPECT_EQ(DataManager::CurrentTable(), table);

  Run(0.5);
  user().coin = 10;
  Post(Coins(200));
  popup->HandleClaimRandomGift();
  // A second press must add nothing: 10 + 200 is 210, not 410.
  popup->HandleClaimRandomGift();
  Run(1.2);
  EXPECT_EQ(user().coin, 210);
}

}  // namespace
}  // namespace tt

namespace tt {
namespace {

TEST_F(RewardTest, AWallOfferedForAVideoIsOwnedAndPutUpOnlyWhenWatched) {
  ItemData* wall = decor::Items(DecorKind::Wall).at(4);
  for (int outcome : {13, MetaAds::kShowSuccess}) {
    SCOPED_TRACE(outcome);
    // Locked again for each outcome, so ownership afterwards comes from this pass.
    wall->isUnlocked = false;
    videoOutcome = outcome;
    EventDispatcher::Instance()->PostEvent(EventID::OnShowRewardPopup, RewardPopUp::WinRewardDatum{0, wall});
    Run(0.5);
    EXPECT_EQ(popup->luckyType, 0);
    EXPECT_TRUE(Shown("Canvas/RewardPopup/Card/VideoGroup/BtnClaimVideo"));
    EXPECT_FALSE(Shown("Canvas/RewardPopup/Card/BtnClaim")) << "a win reward is not free";
    EXPECT_FALSE(Shown("Canvas/RewardPopup/Card/BtnX3"));
    Tap("Canvas/RewardPopup/Card/VideoGroup/BtnClaimVideo");
    Run(0.5);
    EXPECT_EQ(videos.back(), "win_claim_reward");
    EXPECT_EQ(wall->isUnlocked, outcome == MetaAds::kShowSuccess);
    // For walls the current item is the current skin. It has to change together with the
    // ownership, or not at all.
    EXPECT_EQ(DataManager::CurrentSkin() == wall, outcome == MetaAds::kShowSuccess);
    // Here a success is passed to showNotice as well, not just a failure.
    EXPECT_EQ(notices.back(), outcome);
  }
  // Left with "no thanks": nothing is asked for.
  EventDispatcher::Instance()->PostEvent(EventID::OnShowRewardPopup, RewardPopUp::WinRewardDatum{0, wall});
  Run(0.5);
  // Counted before the tap, so that a request made by the refusal would show.
  const size_t asked = videos.size();
  Tap("Canvas/RewardPopup/Card/VideoGroup/BtnNoThanks");
  Run(0.5);
  EXPECT_EQ(videos.size(), asked);
  EXPECT_FALSE(Shown("Canvas/RewardPopup/Card"));
  // The next wheel reward has its free claim again.
  EventDispatcher::Instance()->PostEvent(EventID::OnShowRewardPopup, RandomGift{LuckyRewardsTypes::Coins, 50, "icons/coin", nullptr});
  Run(0.5);
  EXPECT_TRUE(Shown("Canvas/RewardPopup/Card/BtnClaim"));
  EXPECT_FALSE(Shown("Canvas/RewardPopup/Card/VideoGroup/BtnClaimVideo"));
}

}  // namespace
}  // namespace tt
