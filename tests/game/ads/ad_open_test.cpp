/*
 * Drives the app-open ad controller on the test network, from its set-up and first load to
 * showing, expiry and the return to the game. AdsTest supplies the app, the recorded statuses and
 * the frame stepping, and its constructor sets the app-open wait to 0, which keeps the controller
 * off at start-up. A test that wants the start-up ad therefore raises the wait before Start, while
 * StartQuiet leaves it at 0 and sets the controller up by hand.
 */
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "game/ads/ad_open.h"
#include "game/bus/event_dispatcher.h"
#include "tests/game/ads/ads_test_app.h"

namespace tt {
namespace {

using test::AdsTest;

class AdOpenTest : public AdsTest {
 protected:
  // A started ads stack whose app-open controller is ready but has shown nothing yet.
  void StartQuiet(const std::string& settings = R"({"openAndroidUnitIdTier1": " open-unit "})") {
    WriteSettings(settings);
    Start();
    // With the fixture's wait of 0, Start leaves the controller without its set-up, so it is run
    // here and polled until done.
    AdOpen::DOInit(nullptr);
    StepUntil([] { return AdOpen::IsInit(); }, "the app-open set-up");
  }
  int Loads() const { return StatusCount(AdType::AppOpen, AdEvent::Load); }
};

TEST_F(AdOpenTest, AtStartUpTheAdIsLoadedAndShownAsSoonAsItArrives) {
  WriteSettings(R"({"openAndroidUnitIdTier1": "open-unit"})");
  DataManager::GameConfig()->SetTimeToWaitOpenAd(5);
  Start(false);
  StepUntil([this] { return Overlay() != nullptr; }, "the app-open card");
  EXPECT_EQ(Overlay()->spec().format, sdk::AdFormat::AppOpen);
  EXPECT_EQ(Overlay()->spec().placement, "app_open");
  EXPECT_EQ(AdOpen::adUnitId(), "open-unit");
  EXPECT_EQ(Time::timeScale(), 0.f);
  DataManager::flags().adInterOrRewardClicked = true;
  CloseAd();
  app.RunFrames(3);
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_FALSE(DataManager::flags().adInterOrRewardClicked) << "closing it clears the ad-click flag";
  EXPECT_FALSE(AdsManager::IsTimeToShowAds()) << "closing it restarts the cool-down";
  EXPECT_EQ(StatusCount(AdType::AppOpen, AdEvent::ShowSuccess), 1);
  EXPECT_EQ(Loads(), 2) << "the next ad is asked for at once";
}

struct PlacementCase {
  const char* placement;
  bool shown;
};

class AdOpenPlacementTest : public AdOpenTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(AdOpenPlacementTest, OnlyTheStartUpAttemptWaitsForItsAd) {
  StartQuiet();
  AdOpen::ShowOpenAdIfAvailable(GetParam().placement);
  // Nothing is loaded yet, so the call above has to start the load. The wait ends when the ad is
  // either held ready or already on screen; the extra frames let a late card appear before the
  // check.
  StepUntil([] { return AdOpen::IsReady() || sdk::AdSdk::Current().overlay(); }, "the app-open ad");
  app.RunFrames(3);
  EXPECT_EQ(Overlay() != nullptr, GetParam().shown);
  EXPECT_EQ(Loads(), 1);
}

INSTANTIATE_TEST_SUITE_P(Placements, AdOpenPlacementTest,
                         ::testing::Values(PlacementCase{"app_open", true}, PlacementCase{"app_pause", false},
                                           PlacementCase{"back_from_store", false}));

TEST_F(AdOpenTest, ASecondLoadWhileOneIsRunningReturnsAtOnce) {
  StartQuiet();
  // Start-up has already requested other ads, so the test compares the difference, not the total.
  const int before = sdk::AdSdk::Current().loadsRequested();
  AdOpen::Load(true, nullptr);
  AdOpen::Load(true, nullptr);
  EXPECT_EQ(sdk::AdSdk::Current().loadsRequested(), before + 1);
  EXPECT_EQ(LogCount("Load: is loading --> return"), 1);
}

TEST_F(AdOpenTest, AnAdHeldForThreeAndAHalfHoursIsReplacedBeforeAnyShow) {
  StartQuiet();
  AdOpen::Load(true, nullptr);
  StepUntil([] { return AdOpen::IsReady(); }, "the app-open ad");
  // Ages the ad by moving its load time back 3.6 * 3600 = 12960 seconds, just past three and a
  // half hours (12600), instead of stepping the app that far.
  AdOpen::SetLastTimeLoaded(sdk::AdSdk::Current().Now() - 3.6 * 3600);
  AdOpen::ShowOpenAdIfAvailable("app_pause");
  EXPECT_EQ(LogCount("ShowAdIfAvailable: OutTime: 3.6"), 1);
  EXPECT_EQ(Overlay(), nullptr) << "the stale ad is never shown";
  StepUntil([] { return AdOpen::IsReady(); }, "a fresh app-open ad");
  EXPECT_EQ(Loads(), 2);
}

TEST_F(AdOpenTest, WithNoUnitConfiguredNothingIsEverLoaded) {
  StartQuiet("{}");
  AdOpen::ShowOpenAdIfAvailable("app_open");
  app.Advance(1);
  EXPECT_EQ(Loads(), 0);
  EXPECT_GE(LogCount("adUnitId NULL or EMPTY"), 1);
}

TEST_F(AdOpenTest, ATurnedOffSwitchKeepsAppOpenAdsAwayAtStartUp) {
  WriteSettings(R"({"openAndroidUnitIdTier1": "open-unit"})");
  // Zero is the off value: Start finishes without setting the controller up, and the time stepped
  // after it would expose a late load.
  DataManager::GameConfig()->SetTimeToWaitOpenAd(0);
  Start();
  app.Advance(2);
  EXPECT_FALSE(AdOpen::IsInit());
  EXPECT_EQ(Loads(), 0);
  EXPECT_EQ(Overlay(), nullptr);
}

TEST_F(AdOpenTest, ATappedAdPostsTheReturnFromTheStoreOncePerClose) {
  Start();
  int backs = 0;
  EventDispatcher::Instance()->RegisterListener(EventID::OnBackFromStore, Callback::Bind(nullptr, [&](const EventParam&) { ++backs; }));
  for (int round = 1; round <= 2; ++round) {
    // Force skips the cool-down restarted by the previous round; the wait closing the loop gives
    // the next round an ad to show.
    AdsManager::ShowInterstitial(Record(), "Next", "default", true);
    ASSERT_NE(Overlay(), nullptr);
    Overlay()->Click();
    app.RunFrames(2);
    EXPECT_TRUE(DataManager::flags().adInterOrRewardClicked);
    CloseAd();
    app.RunFrames(3);
    EXPECT_EQ(backs, round);
    StepUntil([] { return AdsManager::InterIsReady(); }, "the next interstitial");
  }
}

}  // namespace
}  // namespace tt

namespace tt {
namespace {

TEST_F(AdOpenTest, ReturningToTheGameShowsAnAppOpenAdUnlessTheReturnIsFromATappedAd) {
  WriteSettings(R"({"openAndroidUnitIdTier1": "open-unit"})");
  DataManager::GameConfig()->SetTimeToWaitOpenAd(5);
  Start(false);
  StepUntil([this] { return Overlay() != nullptr; }, "the start-up card");
  CloseAd();
  StepUntil([] { return AdOpen::IsReady(); }, "the next app-open ad");
  // Closing the start-up card restarted the cool-down; moving the last show 60 seconds back rules
  // that out as the reason for no card below.
  AdsManager::SetLastTimeShowAd(Time::realtimeSinceStartup() - 60);
  // Back from a tapped ad: the store return shows it, not the foreground.
  DataManager::flags().adInterOrRewardClicked = true;
  app.SendPause(true);
  app.SendPause(false);
  app.RunFrames(2);
  EXPECT_EQ(Overlay(), nullptr);
  EXPECT_EQ(LogCount("check back in App State Change change appstate and back from store"), 1);
  // The same pause and resume with the flag down does bring the card, so the flag is what held it
  // back before.
  DataManager::flags().adInterOrRewardClicked = false;
  app.SendPause(true);
  app.SendPause(false);
  app.RunFrames(2);
  ASSERT_NE(Overlay(), nullptr);
  EXPECT_EQ(Overlay()->spec().placement, "app_pause");
}

}  // namespace
}  // namespace tt
