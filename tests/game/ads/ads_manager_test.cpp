/*
 * Checks how AdsManager and its network helpers decide, play and report ads, by asking for one on
 * the test network and comparing what comes back. Each request carries the Record() callback,
 * which appends to outcomes, while the manager's state changes collect in statuses; comparing the
 * whole outcomes list proves that a caller is answered once, not merely that it is answered. Test
 * network faults such as no fill go in before Start when loading must fail, and after it when a
 * loaded ad must fail to show. Further tests cover the settings, the banners, the frozen game time
 * and the attribution journal.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_listener.h"
#include "engine/core/time.h"
#include "engine/sdk/attribution.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_factory.h"
#include "game/ads/admob_helper.h"
#include "game/ads/ads_banner_area.h"
#include "game/ads/iron_helper.h"
#include "game/data/data_hooks.h"
#include "game/data/user_data.h"
#include "tests/game/ads/ads_test_app.h"

namespace tt {
namespace {

using test::AdsTest;
using test::Outcome;

class AdsManagerTest : public AdsTest {};

// Start is not called here, so no manager exists. The extra frames would reveal a second answer to
// either request.
TEST_F(AdsManagerTest, WithoutAManagerEveryRequestIsAnsweredNotAvailableOnce) {
  AdsManager::ShowInterstitial(Record(), "Next", "default");
  AdsManager::ShowVideoReward(Record(), "gameover_x_coin", "default");
  app.RunFrames(3);
  EXPECT_EQ(outcomes, (std::vector<Outcome>{{AdEvent::ShowNotAvailable, AdType::Inter},
                                            {AdEvent::ShowNotAvailable, AdType::Reward}}));
  EXPECT_EQ(LogCount("AdsManager object is NULL"), 2);
}

// ---- the interstitial policy

struct PolicyCase {
  // Becomes the suffix of the test's name through the generator passed at instantiation, so it
  // must be unique and made of letters and digits.
  const char* name;
  double secondsSinceLastAd;  // < 0: nothing shown yet this run
  bool force;
  bool vip;
  bool removedAds;
  AdEvent expected;           // ShowSuccess: the request reached the network and played
};

class InterstitialPolicyTest : public AdsTest, public ::testing::WithParamInterface<PolicyCase> {};

TEST_P(InterstitialPolicyTest, AnswersOnceAsThePolicySays) {
  const PolicyCase& c = GetParam();
  Start();
  // Sets the cool-down the cases are built around: a last ad 5 seconds ago is inside the 15 and is
  // refused unless forced, one 16 seconds ago is past it. A negative value leaves the last-show
  // time as Start left it.
  DataManager::GameConfig()->SetTimePlayToShowAd(15);
  if (c.secondsSinceLastAd >= 0) AdsManager::SetLastTimeShowAd(Time::realtimeSinceStartup() - c.secondsSinceLastAd);
  DataManager::UserData()->SetIsVIP(c.vip);
  DataManager::UserData()->SetIsRemovedAds(c.removedAds);
  AdsManager::ShowInterstitial(Record(), "Next", "default", c.force);
  if (c.expected == AdEvent::ShowSuccess) {
    ASSERT_NE(Overlay(), nullptr) << "the interstitial was not put on screen";
    CloseAd();
  }
  // Leaves room for a repeated callback, so the exact list below fails if the caller is told
  // twice.
  app.RunFrames(10);
  EXPECT_EQ(outcomes, (std::vector<Outcome>{{c.expected, AdType::Inter}}));
  EXPECT_EQ(Time::timeScale(), 1.f);
}

INSTANTIATE_TEST_SUITE_P(Cases, InterstitialPolicyTest,
                         ::testing::Values(PolicyCase{"FirstOfTheRun", -1, false, false, false, AdEvent::ShowSuccess},
                                           PolicyCase{"InsideTheCoolDown", 5, false, false, false, AdEvent::ShowNotTime},
                                           PolicyCase{"InsideTheCoolDownForced", 5, true, false, false, AdEvent::ShowSuccess},
                                           PolicyCase{"AfterTheCoolDown", 16, false, false, false, AdEvent::ShowSuccess},
                                           PolicyCase{"VipEvenForced", -1, true, true, false, AdEvent::ShowNotTime},
                                           PolicyCase{"RemovedAdsEvenForced", -1, true, false, true, AdEvent::ShowNotTime}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsManagerTest, RewardedVideosIgnoreTheCoolDownAndRemoveAds) {
  Start();
  // The last ad is stamped as shown this instant and ads are removed, two states that each stop an
  // unforced interstitial, yet the video must still open.
  AdsManager::SetLastTimeShowAd(Time::realtimeSinceStartup());
  DataManager::UserData()->SetIsRemovedAds(true);
  AdsManager::ShowVideoReward(Record(), "option_Button", "default");
  ASSERT_NE(Overlay(), nullptr);
  EXPECT_EQ(Overlay()->spec().format, sdk::AdFormat::Rewarded);
}

TEST_F(AdsManagerTest, TheCapTurnsTheFourthInterstitialIntoARewardedOffer) {
  Start();
  // The default ratioInterPerReward is 3, so interstitials 0, 1 and 2 play as asked and use up the
  // cap with no rewarded video in between. Force gets them past the cool-down; the wait for the
  // next load keeps a missing ad from being mistaken for the cap.
  for (int i = 0; i < 3; ++i) {
    AdsManager::ShowInterstitial(Record(), "Next", "default", true);
    ASSERT_NE(Overlay(), nullptr) << "interstitial " << i;
    ASSERT_EQ(Overlay()->spec().format, sdk::AdFormat::Interstitial);
    CloseAd();
    StepUntil([] { return AdsManager::InterIsReady(); }, "the next interstitial");
  }
  EXPECT_EQ(AdsManager::totalInterSuccess(), 3);
  // Force lifts the cool-down but not the cap: the request is still for an interstitial, and the
  // card that opens is a rewarded one.
  AdsManager::ShowInterstitial(Record(), "Next", "default", true);
  ASSERT_NE(Overlay(), nullptr);
  EXPECT_EQ(Overlay()->spec().format, sdk::AdFormat::Rewarded);
  EXPECT_EQ(LogCount("ShowInterstitial RatioInterPerReward 3/0"), 1);
}

TEST_F(AdsManagerTest, AnEmptyPlacementIsReportedAsGivenButDispatchedAsDefault) {
  Start();
  // Drops the load events recorded during start-up, so that index 0 is the first event of this
  // request.
  statuses.clear();
  AdsManager::ShowInterstitial(Record(), "", "");
  ASSERT_GE(statuses.size(), 2u);
  EXPECT_EQ(statuses[0].event, AdEvent::Show);
  EXPECT_EQ(statuses[0].placement, "");
  EXPECT_EQ(statuses[1].event, AdEvent::ShowStart);
  EXPECT_EQ(statuses[1].placement, "default");
  EXPECT_EQ(statuses[1].item, "default");
}

// ---- the funnel

TEST_F(AdsManagerTest, ASuccessCountsInTheRunAndTheSaveFileAndRestartsTheCoolDown) {
  Start();
  AdsManager::ShowVideoReward(Record(), "gameover_x_coin", "default");
  // Waits for the success before closing: the reward is answered while the card is still up. The
  // exact list after the close then shows that closing adds no second answer.
  StepUntil([this] { return !outcomes.empty(); }, "the reward");
  CloseAd();
  app.RunFrames(5);
  EXPECT_EQ(outcomes, (std::vector<Outcome>{{AdEvent::ShowSuccess, AdType::Reward}}));
  EXPECT_EQ(AdsManager::totalRewardSuccess(), 1);
  EXPECT_EQ(AdsManager::totalSuccess(), 1);
  EXPECT_EQ(DataManager::UserData()->TotalAdRewarded(), 1);
  EXPECT_EQ(StatusCount(AdType::Reward, AdEvent::ShowSuccess), 1);
  EXPECT_FALSE(AdsManager::IsTimeToShowAds()) << "the rewarded video restarts the interstitial cool-down";
  EXPECT_TRUE(std::filesystem::exists(dir / "GameData.gd")) << "a counted ad saves the game";
}

TEST_F(AdsManagerTest, ARewardedVideoClosedEarlyGrantsNothingAndTellsTheCallerOnce) {
  Start();
  AdsManager::ShowVideoReward(Record(), "option_Button", "default");
  CloseAd();  // as soon as it may be closed, before the video ends
  // The fixture lets a video be closed after 0.25 seconds and grants its reward at 1 second.
  // Running 3 seconds on goes well past that moment, so a reward granted after the close would be
  // caught.
  app.Advance(3);
  EXPECT_EQ(outcomes, (std::vector<Outcome>{{AdEvent::Cancel, AdType::Reward}}));
  EXPECT_EQ(DataManager::UserData()->TotalAdRewarded(), 0);
  EXPECT_EQ(AdsManager::totalRewardSuccess(), 0);
  EXPECT_EQ(Time::timeScale(), 1.f);
}

TEST_F(AdsManagerTest, ARewardedRequestWithNothingLoadedIsRefusedWithItsNotice) {
  // Must precede Start, which begins the loads. Start(false) is needed as well, because waiting
  // for ads that never fill would fail the test.
  sdk::AdSdk::Current().testConfig().fillRate = 0;
  Start(false);
  AdsManager::ShowVideoReward(Record(), "lucky_spin", "default");
  EXPECT_EQ(outcomes, (std::vector<Outcome>{{AdEvent::ShowNotAvailable, AdType::Reward}}));
  EXPECT_EQ(LogCount("Video not ready, please try again...!"), 1);
}

TEST_F(AdsManagerTest, GoingOfflineWithAVideoLoadedRefusesTheShowAsNoInternet) {
  Start();
  // Set after Start, so the video is already loaded and the refusal can come only from the
  // connection.
  sdk::AdSdk::Current().testConfig().offline = true;
  AdsManager::ShowVideoReward(Record(), "lucky_spin", "default");
  app.RunFrames(5);
  EXPECT_EQ(outcomes, (std::vector<Outcome>{{AdEvent::ShowNoInternet, AdType::Reward}}));
  EXPECT_EQ(Overlay(), nullptr);
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_EQ(AdsManager::InternetStatus(), "None");
}

// ---- the game frozen around a full-screen ad

struct FreezeCase {
  const char* name;
  AdType type;
  // How the ad ends: played through, closed as soon as it allows, refused by the network at the
  // show, or closed without the close being reported.
  enum { Watch, CloseEarly, ShowFails, CloseIsLost } how;
  AdEvent expected;
};

class FreezeTest : public AdsTest, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(FreezeTest, TimeAndVolumeComeBackAfterEveryOutcome) {
  const FreezeCase& c = GetParam();
  Start();
  auto& t = sdk::AdSdk::Current().testConfig();
  // Applied once the ads are loaded, so the code fails the show and not the load.
  if (c.how == FreezeCase::ShowFails) t.failCode = 42;
  if (c.how == FreezeCase::CloseIsLost) t.loseClose = true;
  if (c.type == AdType::Inter) AdsManager::ShowInterstitial(Record(), "Restart", "default");
  else AdsManager::ShowVideoReward(Record(), "gameover_x_coin", "default");
  // Read before a frame is stepped: the freeze belongs to the request itself and holds even in the
  // cases where the show is about to fail.
  EXPECT_EQ(Time::timeScale(), 0.f) << "the game is frozen from the show on";
  if (c.how != FreezeCase::ShowFails) {
    ASSERT_NE(Overlay(), nullptr);
    // The fade has to advance while the time scale is 0, so it cannot depend on scaled game time.
    app.Advance(0.3);
    EXPECT_LT(AudioListener::volume(), 0.05f) << "the sound fades out under the ad";
    EXPECT_EQ(Time::timeScale(), 0.f);
    // Only a rewarded video that is watched waits for its reward. The other cases close at the
    // first chance, which is why a rewarded video whose close is lost is expected to end as
    // Cancel.
    if (c.how == FreezeCase::Watch && c.type == AdType::Reward)
      StepUntil([this] { return Overlay()->rewardEarned(); }, "the end of the video");
    CloseAd();
  }
  // With the close event lost, the game has to be restored without it, which is given 5 seconds
  // instead of 2.
  app.Advance(c.how == FreezeCase::CloseIsLost ? 5 : 2);
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_NEAR(AudioListener::volume(), 1.f, 1e-3f);
  EXPECT_EQ(outcomes, (std::vector<Outcome>{{c.expected, c.type}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FreezeTest,
    ::testing::Values(FreezeCase{"InterstitialWatched", AdType::Inter, FreezeCase::Watch, AdEvent::ShowSuccess},
                      FreezeCase{"InterstitialShowFails", AdType::Inter, FreezeCase::ShowFails, AdEvent::ShowFailed},
                      FreezeCase{"InterstitialCloseLost", AdType::Inter, FreezeCase::CloseIsLost, AdEvent::ShowSuccess},
                      FreezeCase{"RewardedWatched", AdType::Reward, FreezeCase::Watch, AdEvent::ShowSuccess},
                      FreezeCase{"RewardedClosedEarly", AdType::Reward, FreezeCase::CloseEarly, AdEvent::Cancel},
                      FreezeCase{"RewardedShowFails", AdType::Reward, FreezeCase::ShowFails, AdEvent::ShowFailed},
                      FreezeCase{"RewardedCloseLostBeforeTheReward", AdType::Reward, FreezeCase::CloseIsLost, AdEvent::Cancel}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- loading

struct RetryCase {
  // Counts the retries after the first attempt, so loadsExpected is one more: a budget of 3 gives
  // 4 loads, and 0 still gives 1.
  int autoRetryMax;
  int loadsExpected;
};

class RetryBudgetTest : public AdsTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(RetryBudgetTest, FailedLoadsAreRetriedWithinTheBudget) {
  WriteSettings(R"({"autoRetryMax": )" + std::to_string(GetParam().autoRetryMax) + "}");
  sdk::AdSdk::Current().testConfig().fillRate = 0;
  Start(false);
  // 96 seconds of failing loads, enough for the largest budget to run out; a retry beyond the
  // budget would raise the count. Both formats are checked, as each has its own budget.
  app.Advance(16 * 6);
  EXPECT_EQ(StatusCount(AdType::Inter, AdEvent::Load), GetParam().loadsExpected);
  EXPECT_EQ(StatusCount(AdType::Reward, AdEvent::Load), GetParam().loadsExpected);
}

INSTANTIATE_TEST_SUITE_P(Budgets, RetryBudgetTest, ::testing::Values(RetryCase{3, 4}, RetryCase{0, 1}, RetryCase{1, 2}));

struct LoadFailCase {
  bool offline;
  AdEvent expected;
};

class AdmobLoadFailureTest : public AdsTest, public ::testing::WithParamInterface<LoadFailCase> {};

TEST_P(AdmobLoadFailureTest, TheFailureIsReportedAsItsEvent) {
  // The shipped settings leave this unit id empty, so the test supplies one before asking the
  // helper to load.
  WriteSettings(R"({"admobAndroidInterUnitId": "inter-unit"})");
  auto& t = sdk::AdSdk::Current().testConfig();
  t.fillRate = 0;
  t.failCode = 3;
  // Both cases carry the same failCode, so the connection alone decides between the two expected
  // events.
  t.offline = GetParam().offline;
  Start(false);
  AdmobHelper::InitInter();
  StepUntil([this] { return StatusCount(AdType::Inter, GetParam().expected) > 0; }, "the load failure");
  EXPECT_EQ(AdmobHelper::StatusAdInter(), GetParam().expected);
  // The helper was started directly, and its report still has to reach the manager as the latest
  // network heard from.
  EXPECT_EQ(AdsManager::LastMediation(), AdMediation::ADMOD);
}

INSTANTIATE_TEST_SUITE_P(Connectivity, AdmobLoadFailureTest,
                         ::testing::Values(LoadFailCase{false, AdEvent::LoadNotAvaiable}, LoadFailCase{true, AdEvent::LoadNoInternet}));

TEST_F(AdsManagerTest, TheDefaultNetworksLoadFailureIsLoggedWithItsCode) {
  auto& t = sdk::AdSdk::Current().testConfig();
  t.fillRate = 0;
  t.failCode = 777;
  Start(false);
  // Waiting for the log line proves the failure has happened; without it the zero count below
  // would hold simply because nothing had occurred yet.
  StepUntil([this] { return LogCount("InterOnLoadFailed Error: 777") > 0; }, "the load failure");
  // The default network reports load failures to analytics only, never through the funnel.
  EXPECT_EQ(StatusCount(AdType::Inter, AdEvent::LoadNotAvaiable), 0);
}

// Each network words a show with nothing loaded its own way; the log readers match these lines.
TEST_F(AdsManagerTest, EachNetworkWordsAShowWithNothingLoadedItsOwnWay) {
  sdk::AdSdk::Current().testConfig().fillRate = 0;
  Start(false);
  using Show = void (*)(AdsCallback, const std::string&, const std::string&);
  // The helpers are called directly, past the manager's policy. Their show functions share one
  // signature, so a table of pointers covers both networks and both formats.
  const struct {
    Show show;
    AdType type;
    const char* line;
  } cases[] = {
      {&AdmobHelper::ShowInterstitial, AdType::Inter, "ADMOB ShowInterstitial -> Not Ready"},
      {&AdmobHelper::ShowRewarded, AdType::Reward, "ADMOB ShowRewarded -> NotAvailable"},
      {&IronHelper::ShowInterstitial, AdType::Inter, "IRON ShowInterstitial -> NotAvailable"},
      {&IronHelper::ShowRewarded, AdType::Reward, "IRON ShowRewarded -> NotAvailable"},
  };
  for (const auto& c : cases) {
    // Each case compares the full list, so answers from the previous one must go. The log is not
    // cleared, which works because the four lines differ.
    outcomes.clear();
    c.show(Record(), "Next", "default");
    EXPECT_EQ(LogCount(c.line), 1) << c.line;
    EXPECT_EQ(outcomes, (std::vector<Outcome>{{AdEvent::ShowNotAvailable, c.type}})) << c.line;
  }
}

// ---- settings

TEST_F(AdsManagerTest, SettingsOfTheWrongTypeFallBackToTheirDefaultsByName) {
  // Four fields are unusable in different ways: text for a number, a fraction for a whole number,
  // an unknown network name and a number for text. Each keeps its default and is logged once. The
  // valid bannerPosition beside them is still applied, so one bad field does not discard the rest.
  AdsSettings s;
  s.Apply(nlohmann::json::parse(R"({"ratioInterPerReward": "lots", "autoRetryMax": 2.5, "useBanner": "NOPE",
                                    "bannerPosition": "BOTTOM", "ironAndroidAppKey": 12})"),
          "test");
  EXPECT_EQ(s.ratioInterPerReward, 3.f);
  EXPECT_EQ(s.autoRetryMax, 3);
  EXPECT_EQ(s.useBanner, AdMediation::MAX);
  EXPECT_EQ(s.bannerPosition, BannerPos::BOTTOM);
  EXPECT_EQ(s.ironAndroidAppKey, "");
  for (const char* field : {"ratioInterPerReward", "autoRetryMax", "useBanner", "ironAndroidAppKey"})
    EXPECT_EQ(LogCount(std::string("\"") + field + "\" has a value of the wrong type"), 1) << field;
  EXPECT_EQ(LogCount("\"bannerPosition\""), 0);
}

TEST_F(AdsManagerTest, TheShippedSettingsHoldNoKeysAndTheDataFolderMayFillThem) {
  bool found = false;
  AdsSettings shipped = AdsSettings::Load(&found);
  ASSERT_TRUE(found);
  EXPECT_EQ(LogCount("is missing"), 0) << LogText();
  EXPECT_TRUE(shipped.ironAndroidAppKey.empty());
  EXPECT_TRUE(shipped.admobAndroidInterUnitId.empty());
  EXPECT_TRUE(shipped.openAndroidUnitIdTier1.empty());
  // The data folder's file names just two fields. Those replace the shipped values, while
  // ratioInterPerReward, which it leaves out, stays at 3.
  WriteSettings(R"({"ironAndroidAppKey": "key-from-deployment", "useBanner": "IRON"})");
  EXPECT_EQ(AdsSettings::Instance().ironAndroidAppKey, "key-from-deployment");
  EXPECT_EQ(AdsSettings::Instance().useBanner, AdMediation::IRON);
  EXPECT_EQ(AdsSettings::Instance().ratioInterPerReward, 3.f);
}

// Needs no app, as the function only maps text to text. An underscore goes before each capital
// except a leading one, so "AdUnit" becomes "ad_unit", and text without capitals comes back
// unchanged.
TEST(AdsManagerNames, RegexStringSplitsCapitalsAndLowersThem) {
  EXPECT_EQ(AdsManager::RegexString("IRON"), "i_r_o_n");
  EXPECT_EQ(AdsManager::RegexString("AdUnit"), "ad_unit");
  EXPECT_EQ(AdsManager::RegexString("rewarded_video"), "rewarded_video");
  EXPECT_EQ(AdsManager::RegexString(""), "");
}

// ---- hooks and banners

TEST_F(AdsManagerTest, TheCoinManagersRewardedHookReachesTheManager) {
  // With nothing to show, the hook answers inside the call, so the result can be checked without
  // stepping a frame.
  sdk::AdSdk::Current().testConfig().fillRate = 0;
  Start(false);
  auto& hooks = RewardedHooks::Current();
  ASSERT_TRUE(hooks.showRewarded);
  std::vector<std::pair<bool, int>> got;
  hooks.showRewarded("coin_button", "coin", [&](bool ok, int e) { got.emplace_back(ok, e); });
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].first);
  // The hook passes the event as a plain int, so the callback's reader has to compare it with the
  // enum's numeric value.
  EXPECT_EQ(got[0].second, int(AdEvent::ShowNotAvailable));
}

TEST_F(AdsManagerTest, TheBannerNetworkShowsAStripAndRemoveAdsTakesItAway) {
  WriteSettings(R"({"useBanner": "IRON", "bannerPosition": "BOTTOM"})");
  Start();
  StepUntil([] { return IronHelper::BannerIsVisible(); }, "the banner");
  EXPECT_EQ(StatusCount(AdType::Banner, AdEvent::ShowSuccess), 1);
  DataManager::UserData()->SetIsRemovedAds(true);
  // The strip is checked after two frames, not at once, to give the removal time to take effect.
  app.RunFrames(2);
  EXPECT_FALSE(IronHelper::BannerIsVisible());
}

}  // namespace
}  // namespace tt

namespace tt {
namespace {

TEST_F(AdsManagerTest, BannerAreasGiveWayToTheBannerAndComeBackWhenAdsAreOff) {
  WriteSettings(R"({"useBanner": "IRON", "bannerPosition": "TOP"})");
  GameObject* canvas = CreateCanvas("Screens");
  auto* root = RectOf(canvas);
  root->SetSizeDelta({1080, 1920});
  RectTransform* screen = CreateUIObject("Screen", canvas->transform());
  // Stretched over the whole canvas, the anchors start at 0 and 1, so a change in them is exactly
  // the share given up to the banner.
  screen->SetAnchors({0, 0}, {1, 1});
  auto* area = screen->gameObject()->AddComponent<AdsBannerArea>();
  Start();
  AdsManager::UpdateBannerArea();
  // The banner's height as a fraction of the canvas: at a height of 1920, 68 / 1920 is about
  // 0.035, which puts the top anchor near 0.965.
  const float share = 68.f / root->rect().height;
  EXPECT_NEAR(screen->anchorMax().y, 1 - share, 1e-4f);
  EXPECT_EQ(screen->anchorMin(), Vec2(0, 0));
  // Moving the share to the bottom must also give the top back; the area is set from the full
  // screen each time, not shrunk further.
  area->SetArea(share, BannerPos::BOTTOM);
  EXPECT_NEAR(screen->anchorMin().y, share, 1e-4f);
  EXPECT_EQ(screen->anchorMax(), Vec2(1, 1));
  DataManager::UserData()->SetIsVIP(true);  // VIP: no banner, the full screen again
  EXPECT_EQ(screen->anchorMin(), Vec2(0, 0));
  EXPECT_EQ(screen->anchorMax(), Vec2(1, 1));
}

TEST_F(AdsManagerTest, AMediumRectangleWithoutAUnitCreatesNothing) {
  Start();
  AdsManager::ShowBannerMediumRectangle("shop");
  app.Advance(1);
  EXPECT_EQ(LogCount("ShowBannerMediumRectangle: adRectangleUnitId IsNullOrEmpty!"), 1);
  EXPECT_FALSE(AdmobHelper::BannerMediumRectangleIsVisible());
  // The manager is already running, so the second request succeeds only if the unit id is looked
  // up when asked for and not kept from start-up.
  WriteSettings(R"({"admobAndroidBannerRectangleUnitId": "rect-unit"})");
  AdsManager::ShowBannerMediumRectangle("shop");
  StepUntil([] { return AdmobHelper::BannerMediumRectangleIsVisible(); }, "the medium rectangle");
  AdsManager::HideBannerMediumRectangle();
  EXPECT_FALSE(AdmobHelper::BannerMediumRectangleIsVisible());
}

}  // namespace
}  // namespace tt

namespace tt {
namespace {

TEST_F(AdsManagerTest, ASecondAdRefusedWhileOneIsOnScreenKeepsTheGameFrozenUnderIt) {
  Start();
  AdsManager::ShowVideoReward(Record(), "option_Button", "default");
  ASSERT_NE(Overlay(), nullptr);
  // Force takes the request past the cool-down to the network, which refuses it because the video
  // holds the screen. That failure must not run the usual unfreezing, or the game would move under
  // the video.
  AdsManager::ShowInterstitial(Record(), "Next", "default", true);
  app.RunFrames(3);
  ASSERT_EQ(outcomes, (std::vector<Outcome>{{AdEvent::ShowFailed, AdType::Inter}}));
  EXPECT_EQ(Time::timeScale(), 0.f) << "the rewarded video is still on screen";
  StepUntil([this] { return Overlay()->rewardEarned(); }, "the end of the video");
  CloseAd();
  app.Advance(2);
  EXPECT_EQ(Time::timeScale(), 1.f);
  // The first entry is the refused interstitial, so the video's own answer is the last one.
  EXPECT_EQ(outcomes.back(), Outcome(AdEvent::ShowSuccess, AdType::Reward));
}

}  // namespace
}  // namespace tt

namespace tt {
namespace {

TEST_F(AdsManagerTest, AShownAdsRevenueAndFunnelEventsReachAttribution) {
  Start();
  AdsManager::ShowInterstitial(Record(), "Next", "default", true);
  CloseAd();
  app.RunFrames(5);
  // Pushes the recorded events out to the journal before the file is opened and read whole.
  Attribution::Flush();
  std::ifstream in(dir / "attribution.jsonl");
  const std::string journal((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(journal.find("af_inters_ad_eligible"), std::string::npos) << journal;
  EXPECT_NE(journal.find("af_inters_displayed"), std::string::npos);
  EXPECT_NE(journal.find("test_network"), std::string::npos) << "the impression's revenue, by its network";
}

}  // namespace
}  // namespace tt

namespace tt {
namespace {

TEST_F(AdsManagerTest, WithTheEmptyMaxSlotAsDefaultNothingIsEverShown) {
  AdsManager* m = Start(false);
  // Replaces the network list after start-up, leaving MAX as the sole choice, so ads held by
  // another network cannot answer the requests.
  m->adsNetWork = {AdMediation::MAX};
  app.Advance(1);
  AdsManager::ShowInterstitial(Record(), "Next", "default");
  AdsManager::ShowVideoReward(Record(), "lucky_spin", "default");
  app.RunFrames(3);
  EXPECT_EQ(outcomes, (std::vector<Outcome>{{AdEvent::ShowNotAvailable, AdType::Inter},
                                            {AdEvent::ShowNotAvailable, AdType::Reward}}));
  // Two requests are refused but one notice appears: the player is told about the missing video,
  // while the interstitial is skipped silently.
  EXPECT_EQ(LogCount("notice: Video not ready, please try again...!"), 1);
  EXPECT_EQ(Overlay(), nullptr);
  EXPECT_EQ(Time::timeScale(), 1.f);
}

}  // namespace
}  // namespace tt
