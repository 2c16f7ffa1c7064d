/*
 * Checks the rules the saved user records apply to themselves: their defaults, what the setters
 * book and announce, and which stored values are corrected when read. Most tests build a bare
 * UserData or UserAnalysic, call setters and watch the fields, the static change events and the
 * replaceable functions in DataHooks. Writing a public field directly skips the setter's checks
 * and events, which is how the tests plant near-limit or out-of-range values. The events belong to
 * the class, not to one record, so a subscriber is not tied to the object under test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "game/data/data_hooks.h"
#include "game/data/game_data.h"
#include "tests/game/data/data_test_app.h"

namespace tt {
namespace {

using test::DataTest;
using ::testing::ElementsAre;
using ::testing::Pair;

class UserDataTest : public DataTest {};

TEST_F(UserDataTest, NewRecordHasTheDocumentedDefaults) {
  GameData g;
  ASSERT_TRUE(g.user);
  const UserData& u = *g.user;
  // -1 stands for no selection, because 0 is a usable index.
  EXPECT_EQ(u.selectedLevel, -1);
  EXPECT_EQ(u.currentStory, -1);
  EXPECT_EQ(u.selectedStory, -1);
  EXPECT_EQ(u.selectedPremiumLevel, -1);
  EXPECT_EQ(u.selectedDopLevel, -1);
  EXPECT_EQ(u._scaleCoin, 1.f);
  EXPECT_EQ(u.isGiftOpenedString, std::string());
  EXPECT_EQ(u.isStoryUnlocked.size(), 5u);
  EXPECT_EQ(u.premiumLevels.size(), 5u);
  EXPECT_EQ(u.lastTimeUpdate, "1/1/1999 12:00:00 AM");
  // The default text above and the fallback moment have to agree; changing one without the other
  // breaks this.
  EXPECT_EQ(u.LastTimeUpdate(), DateTimeConverter::Fallback());
  // The first-open text is the moment the record was made, and reads back as that moment.
  EXPECT_LT(std::abs(DateTime::Now().SecondsSince(u.FistTimeOpen())), 5.0);
  EXPECT_EQ(u.timeOnQuitSpinner, DateTime::MinValue());
  for (auto* list : g.lists()) EXPECT_TRUE(list->empty());
}

// The event carries the size of the change without a sign, then the new balance. Spending from 100
// to 70 gives (30, 70), so a listener cannot tell a gain from a loss by the first number.
TEST_F(UserDataTest, CoinChangesBookTheSizeOfTheChange) {
  UserData u;
  std::vector<std::pair<int, int>> events;
  UserData::OnCoinChanged().Subscribe([&](int change, int current) { events.emplace_back(change, current); });
  u.SetTotalCoin(100);
  u.SetTotalCoin(70);   // spend 30
  u.SetTotalCoin(100);  // gain 30
  u.SetTotalCoin(100);  // no change, no event
  EXPECT_THAT(events, ElementsAre(Pair(100, 100), Pair(30, 70), Pair(30, 100)));
  // Gains of 100 and 30 make 130 earned. The spend of 30 is booked separately and does not lower
  // it.
  EXPECT_EQ(u.totalCoinEarn, 130);
  EXPECT_EQ(u.totalCoinSpend, 30);

  std::vector<std::pair<int, int>> diamonds;
  UserData::OnDiamondChanged().Subscribe([&](int change, int current) { diamonds.emplace_back(change, current); });
  u.SetTotalDiamond(5);
  u.SetTotalDiamond(2);
  EXPECT_THAT(diamonds, ElementsAre(Pair(5, 5), Pair(3, 2)));
  EXPECT_EQ(u.totalDiamondEarn, 5);
  EXPECT_EQ(u.totalDiamondSpend, 3);
  u.SetTotalStar(9);
  EXPECT_EQ(u.totalStarEarn, 9);
  // A long-lived purse saturates its totals instead of wrapping them negative.
  u.totalCoinEarn = INT32_MAX - 5;
  // Just 5 fit below the limit, so a gain of 100 fills the total to INT32_MAX and the rest is
  // lost.
  u.SetTotalCoin(u.coin + 100);
  EXPECT_EQ(u.totalCoinEarn, INT32_MAX);
}

TEST_F(UserDataTest, ABalanceAtTheGuardIsResetWithAToast) {
  std::vector<std::string> toasts;
  DataHooks::Current().showErrorToast = [&](const std::string& t) { toasts.push_back(t); };
  UserData u;
  int events = 0;
  UserData::OnCoinChanged().Subscribe([&](int, int) { ++events; });
  u.coin = UserData::kCoinGuard;
  u.totalCoinEarn = 5;
  u.totalCoinSpend = 7;
  // The guard looks at the balance held before the set, not at the one asked for. The requested
  // value is discarded, the purse goes to 100, both totals are cleared and no change event is
  // raised.
  u.SetTotalCoin(UserData::kCoinGuard + 50);
  EXPECT_EQ(u.coin, 100);
  EXPECT_EQ(u.totalCoinEarn, 0);
  EXPECT_EQ(u.totalCoinSpend, 0);
  EXPECT_EQ(events, 0);
  EXPECT_THAT(toasts, ElementsAre("Don't do that!"));
  // Just below the guard a set still works normally.
  u.coin = UserData::kCoinGuard - 1;
  // The old balance is one below the guard, so reaching the guard itself is accepted and
  // announced.
  u.SetTotalCoin(UserData::kCoinGuard);
  EXPECT_EQ(u.coin, UserData::kCoinGuard);
  EXPECT_EQ(events, 1);
}

TEST_F(UserDataTest, TotalsIgnoreSetsThatAreNotPositive) {
  UserAnalysic a;
  // The 3 has to survive the 0 and the -4 that follow: a rejected set leaves the old value, it
  // does not clear it.
  a.SetSession(3);
  a.SetSession(0);
  a.SetSession(-4);
  a.SetTotalPlay(-1);
  a.SetTotalWin(0);
  a.SetTotalTimePlay(0);
  a.SetTotalAdInterstitial(-2);
  a.SetTotalAdRewarded(7);
  EXPECT_EQ(a.Session(), 3);
  EXPECT_EQ(a.TotalPlay(), 0);
  EXPECT_EQ(a.TotalWin(), 0);
  EXPECT_EQ(a.TotalTimePlay(), 0);
  EXPECT_EQ(a.TotalAdInterstitial(), 0);
  EXPECT_EQ(a.TotalAdRewarded(), 7);
  // The streaks and versions take any value.
  a.SetWinStreak(0);
  a.SetLoseStreak(-1);
  EXPECT_EQ(a.LoseStreak(), -1);
  UserData u;
  u.SetTotalPurchased(0);
  u.SetTotalPurchased(2);
  EXPECT_EQ(u.TotalPurchased(), 2);
}

TEST_F(UserDataTest, TestGroupIsDrawnOnceAndThenFixed) {
  UserAnalysic a;
  const std::string first = a.ABTesting();
  EXPECT_THAT(first, ::testing::AnyOf("A", "B", "C"));
  EXPECT_EQ(a.ABTesting(), first);
  // Picks a group other than the drawn one, so a set that wrongly got through would show.
  a.SetABTesting(first == "A" ? "B" : "A");
  EXPECT_EQ(a.ABTesting(), first);
  UserAnalysic b;
  b.SetABTesting("");
  EXPECT_FALSE(b.abTesting.has_value());
  // Nothing has been drawn for this record yet, so the set is accepted and the read returns it
  // instead of drawing.
  b.SetABTesting("C");
  EXPECT_EQ(b.ABTesting(), "C");
  b.SetSource("");
  EXPECT_FALSE(b.source.has_value());
  b.SetSource("store");
  EXPECT_EQ(b.Source(), "store");
}

TEST_F(UserDataTest, GiftFlagsTravelAsThreeWordsJoinedByUnderscores) {
  UserAnalysic a;
  EXPECT_FALSE(a.GetLuckyWheelOpenedGiftState(0));
  // Box indexes run from 0 to 2, so 5 lands on 2. The boxes not yet written come out as False.
  a.SetLuckyWheelOpenedGiftState(5, true);  // clamped to the last box
  EXPECT_EQ(a.isGiftOpenedString, "False_False_True");
  a.SetLuckyWheelOpenedGiftState(-3, true);  // clamped to the first
  EXPECT_EQ(a.isGiftOpenedString, "True_False_True");
  EXPECT_TRUE(a.GetLuckyWheelOpenedGiftState(-1));
  EXPECT_FALSE(a.GetLuckyWheelOpenedGiftState(1));
  EXPECT_TRUE(a.GetLuckyWheelOpenedGiftState(9));
  // Unparsable words read as false and are rewritten cleanly on the next set.
  a.isGiftOpenedString = "yes_True";
  // Two words for three boxes: the first is no boolean and the third is missing, so both read
  // false. The set below writes all three words again and keeps the True in the middle.
  EXPECT_FALSE(a.GetLuckyWheelOpenedGiftState(0));
  EXPECT_TRUE(a.GetLuckyWheelOpenedGiftState(1));
  EXPECT_FALSE(a.GetLuckyWheelOpenedGiftState(2));
  a.SetLuckyWheelOpenedGiftState(2, false);
  EXPECT_EQ(a.isGiftOpenedString, "False_True_False");
}

TEST_F(UserDataTest, VipAndRemovedAdsRaiseTheirEventsAndUserProperties) {
  std::vector<std::pair<std::string, std::string>> props;
  DataHooks::Current().setUserProperty = [&](const std::string& k, const std::string& v) { props.emplace_back(k, v); };
  int banners = 0;
  DataHooks::Current().updateBannerArea = [&] { ++banners; };
  UserData u;
  std::vector<bool> vip, removed;
  UserData::OnVIPChanged().Subscribe([&](bool v) { vip.push_back(v); });
  UserData::OnRemovedAdsChanged().Subscribe([&](bool v) { removed.push_back(v); });
  u.SetIsVIP(true);
  u.SetIsVIP(true);
  u.SetIsRemovedAds(true);
  u.SetIsRemovedAds(false);
  EXPECT_THAT(vip, ElementsAre(true));
  EXPECT_THAT(removed, ElementsAre(true, false));
  // One hour ahead stays inside the 30-day limit on reads, so the value comes back unchanged at
  // the end.
  const int64_t end = DateTime::Now().ticks + DateTime::kTicksPerHour;
  u.SetLimitedDateTime(0);
  u.SetLimitedDateTime(end);
  u.SetLimitedDateTime(end);
  // Repeated values send nothing, and neither does the 0. Flags travel as True or False, the limit
  // as its raw tick count.
  EXPECT_THAT(props, ElementsAre(Pair("is_vip", "True"), Pair("is_removed_ads", "True"), Pair("is_removed_ads", "False"),
                                 Pair("Limited", std::to_string(end))));
  // Seven sets were made above, yet the banner area is updated once.
  EXPECT_EQ(banners, 1);
  EXPECT_EQ(u.limitedDateTime(), end);
}

TEST_F(UserDataTest, OutOfRangeStoredValuesAreRepairedOnRead) {
  UserData u;
  for (float bad : {0.5f, 2.f, 7.f, -1.f}) {
    u._scaleCoin = bad;
    EXPECT_EQ(u.scaleCoin(), 1.f) << bad;
    // The read also writes the correction back, so the bad value does not linger in the record.
    EXPECT_EQ(u._scaleCoin, 1.f);
  }
  u._scaleCoin = 1.5f;
  EXPECT_EQ(u.scaleCoin(), 1.5f);
  // A moment more than 30 days ahead reads as a minute from now.
  u._limitedDateTime = DateTime::Now().ticks + 40 * DateTime::kTicksPerDay;
  const int64_t read = u.limitedDateTime();
  const double ahead = double(read - DateTime::Now().ticks) / DateTime::kTicksPerSecond;
  // The minute was counted from the moment of the read and the clock has moved on since, so the
  // gap is at most 60 seconds. The lower bound leaves a slow machine 5 seconds.
  EXPECT_GT(ahead, 55);
  EXPECT_LE(ahead, 60);
  const int64_t soon = DateTime::Now().ticks + 29 * DateTime::kTicksPerDay;
  u._limitedDateTime = soon;
  EXPECT_EQ(u.limitedDateTime(), soon);
}

}  // namespace
}  // namespace tt
