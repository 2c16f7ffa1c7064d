/*
 * Takes test ads through loading, showing and closing in an App stepped by hand, and checks which
 * reports reach their listeners. The fixture sets short timings and hands out ads that are already
 * loaded; a test then shows one, works on the card it gets from overlay() and advances the app
 * until the reports are due. Rewards and closes are counted apart, because a card can close
 * without granting anything. Waits for loading are loops with a step limit, so a missing report
 * fails the test instead of hanging it. The last test builds its own App with a display and UI to
 * check what can be tapped.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/sdk/ads/ad_sdk.h"
#include "engine/sdk/ads/test_ad_overlay.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_test_driver.h"
#include "tests/engine/core/test_app.h"

namespace tt::sdk {
namespace {

// Removes a test's data folder once its App (declared after it) is gone.
struct RemoveOnExit {
  std::filesystem::path dir;
  ~RemoveOnExit() {
    // The error code overload reports failure without throwing, which matters because an exception
    // leaving a destructor would end the program.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// The constructor body runs after the members are built, so the App already exists when sdk() is
// first asked for its settings.
class AdSdkTest : public ::testing::Test {
 protected:
  AdSdkTest() {
    auto& t = sdk().testConfig();
    t.latencySeconds = 0.1;
    t.interCloseAfter = 1;
    // A rewarded card runs for 2 s and may be closed from 0.5 s on. The tests work in the three
    // spans this makes: too early to close, closable without a reward, and rewarded.
    t.rewardedSeconds = 2;
    t.rewardedSkipAfter = 0.5;
  }
  AdSdk& sdk() { return AdSdk::Current(); }
  // Creates an ad and steps the app until it is ready, for at most 600 steps. The check does not
  // stop the caller, so after a failed load the test goes on with an ad that is not ready. A test
  // that sets its own listeners does so on the returned ad.
  std::shared_ptr<FullScreenAd> Loaded(AdFormat format, AdThreading threading = {}) {
    auto ad = sdk().CreateFullScreenAd("IRON", format, "unit", threading);
    ad->listener.onLoaded = [this] { ++loads; };
    ad->Load();
    for (int i = 0; i < 600 && !ad->IsReady(); ++i) app.Step();
    EXPECT_TRUE(ad->IsReady()) << "the test network did not fill";
    app.RunFrames(2);
    return ad;
  }

  AppConfig config = test::TestConfig("AdSdk");
  // Members are destroyed in reverse order, so the App goes first and the folder is deleted after
  // it. Moving this below the App would delete the folder while the App still uses it.
  RemoveOnExit cleanup{config.dataDir};
  App app{config};
  int loads = 0;
};

TEST_F(AdSdkTest, ARewardedCardGrantsOnlyWhenItsCountDownRunsOut) {
  auto ad = Loaded(AdFormat::Rewarded);
  int rewarded = 0, closed = 0;
  // The placement name given to Show comes back with the reward, so a game can tell which button
  // earned it.
  ad->listener.onRewarded = [&](const std::string& p) { ++rewarded; EXPECT_EQ(p, "option_Button"); };
  ad->listener.onClosed = [&] { ++closed; };
  ad->Show("option_Button");
  TestAdOverlay* card = sdk().overlay();
  ASSERT_NE(card, nullptr);
  EXPECT_FALSE(card->canClose()) << "no close button at the start";
  EXPECT_EQ(card->countdownText(), "Reward in 2 s");
  // One second is past the 0.5 s needed to close but short of the 2 s needed for the reward, so
  // the card is closable and nothing has been granted.
  app.Advance(1);
  EXPECT_TRUE(card->canClose()) << "a rewarded ad may be closed early";
  EXPECT_EQ(rewarded, 0);
  // This brings the total to 2.2 s, past the end of the count-down. The reward arrives while the
  // card is still open, and closing it later must not grant a second one.
  app.Advance(1.2);
  EXPECT_EQ(rewarded, 1);
  EXPECT_EQ(card->countdownText(), "Reward granted");
  card->Close();
  app.RunFrames(3);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(rewarded, 1);
  EXPECT_FALSE(ad->IsReady()) << "an ad is shown once";
}

TEST_F(AdSdkTest, ClosingARewardedCardEarlyGrantsNothing) {
  auto ad = Loaded(AdFormat::Rewarded);
  int rewarded = 0, closed = 0;
  ad->listener.onRewarded = [&](const std::string&) { ++rewarded; };
  ad->listener.onClosed = [&] { ++closed; };
  ad->Show("x");
  sdk().overlay()->Close();  // refused: the close button is not there yet
  EXPECT_NE(sdk().overlay(), nullptr);
  app.Advance(0.6);
  sdk().overlay()->Close();
  // With the 0.6 s before it, this goes well past the 2 s mark. A count-down still running after
  // the close would grant the reward here.
  app.Advance(3);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(rewarded, 0);
  EXPECT_EQ(sdk().overlay(), nullptr);
}

TEST_F(AdSdkTest, SkippingClosesARewardedCardAsSoonAsItAllowsForNothing) {
  sdk().testConfig().skipRewarded = true;
  auto ad = Loaded(AdFormat::Rewarded);
  int rewarded = 0, closed = 0;
  ad->listener.onRewarded = [&](const std::string&) { ++rewarded; };
  ad->listener.onClosed = [&] { ++closed; };
  ad->Show("x");
  // The card is checked on both sides of the 0.5 s limit: still open at 0.4 s, closed by itself at
  // 0.7 s.
  app.Advance(0.4);
  EXPECT_NE(sdk().overlay(), nullptr) << "not before it may be closed";
  app.Advance(0.3);
  EXPECT_EQ(sdk().overlay(), nullptr);
  app.Advance(3);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(rewarded, 0);
}

TEST_F(AdSdkTest, LoadsFailWithTheConfiguredCodeOrNoInternet) {
  // An empty failCode leaves the code to the other settings. A fill rate of 0 gives NoFill, a set
  // code of 77 replaces it, and being offline gives NoInternet even with a fill rate of 1.
  struct Case {
    double fill;
    bool offline;
    std::optional<int> failCode;
    int expected;
  } cases[] = {{0, false, std::nullopt, AdErrorCode::NoFill}, {0, false, 77, 77}, {1, true, std::nullopt, AdErrorCode::NoInternet}};
  for (const Case& c : cases) {
    auto& t = sdk().testConfig();
    t.fillRate = c.fill;
    t.offline = c.offline;
    t.failCode = c.failCode;
    auto ad = sdk().CreateFullScreenAd("IRON", AdFormat::Interstitial, "unit");
    std::optional<int> code;
    ad->listener.onLoadFailed = [&](const AdError& e) { code = e.code; };
    ad->Load();
    for (int i = 0; i < 600 && !code; ++i) app.Step();
    ASSERT_TRUE(code) << "no load report";
    EXPECT_EQ(*code, c.expected);
    EXPECT_FALSE(ad->IsReady());
  }
}

TEST_F(AdSdkTest, PaidReportsArriveOnTheWorkerThreadWhenTheNetworkSaysSo) {
  auto ad = Loaded(AdFormat::Interstitial, {.paidOffMain = true, .paidAsValue = true});
  // These are atomic because the paid report runs on another thread while the test loop reads
  // them. The flags for the opened report are plain, since that one is expected on the main
  // thread.
  std::atomic<bool> paid{false};
  std::atomic<bool> offMain{false};
  const auto mainThread = std::this_thread::get_id();
  std::atomic<double> value{0};
  ad->listener.onPaid = [&](const AdImpression& v) {
    offMain = std::this_thread::get_id() != mainThread;
    value = v.value;
    // Set last on purpose of order: once the loop sees paid, the thread check and the value are
    // already stored.
    paid = true;
  };
  bool opened = false, openedOnMain = false;
  ad->listener.onOpened = [&] {
    opened = true;
    openedOnMain = std::this_thread::get_id() == mainThread;
  };
  ad->Show("Next");
  for (int i = 0; i < 2000 && !(paid && opened); ++i) {
    app.Step();
    // The worker runs in real time, not in app steps, so the loop sleeps to give it a chance. With
    // 2000 rounds it waits about two seconds or more before giving up.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(paid) << "the worker never delivered the paid report";
  ASSERT_TRUE(opened);
  EXPECT_TRUE(offMain);
  EXPECT_GT(value, 0);
  EXPECT_TRUE(openedOnMain);
}

TEST_F(AdSdkTest, ADestroyedAdReportsNothingMore) {
  auto ad = sdk().CreateFullScreenAd("IRON", AdFormat::Interstitial, "unit");
  int reports = 0;
  ad->listener.onLoaded = [&] { ++reports; };
  ad->listener.onLoadFailed = [&](const AdError&) { ++reports; };
  ad->Load();
  // Destroyed before the 0.1 s latency has passed, so the load is still under way. Both outcomes
  // are counted, because a late failure report would be as wrong as a late success.
  ad->Destroy();
  app.Advance(1);
  EXPECT_EQ(reports, 0);
}

TEST(AdSdkDisplay, TheCardReadsAsAnAdAndTheBannerNeverCoversItsCloseButton) {
  const AppConfig config = test::TestConfig("AdSdkDisplay");
  RemoveOnExit cleanup{config.dataDir};
  App app(config);
  Display& display = app.AddModule<Display>(DisplayOptions{});
  ASSERT_TRUE(display.ok()) << display.error();
  app.AddModule<InputSystem>();
  app.AddModule<UISystem>(app);
  AdSdk& sdk = AdSdk::Current();
  sdk.testConfig().latencySeconds = 0;
  sdk.testConfig().rewardedSeconds = 4;
  // Equal to the full length, so the close button appears only when the count-down ends. The
  // checks at 1 s and at 4.1 s depend on this.
  sdk.testConfig().rewardedSkipAfter = 4;
  // The banner is placed at the top, where it could compete with the card's close button for taps.
  auto banner = sdk.CreateBanner("IRON", AdFormat::Banner, "banner", BannerPosition::Top);
  banner->Load();
  auto ad = sdk.CreateFullScreenAd("IRON", AdFormat::Rewarded, "unit");
  ad->Load();
  for (int i = 0; i < 60 && !(ad->IsReady() && banner->IsVisible()); ++i) app.Step();
  ASSERT_TRUE(ad->IsReady() && banner->IsVisible());
  ad->Show("option_Button");
  app.Advance(1);
  UITestDriver ui(app);
  EXPECT_EQ(ui.GetText("TestAdCanvas/TestAd/Card/Badge/Text"), "Test ad");
  EXPECT_EQ(ui.GetText("TestAdCanvas/TestAd/Card/Countdown"), "Reward in 3 s");
  EXPECT_FALSE(ui.IsTappable("TestAdCanvas/TestAd/Card/BtnClose"));
  app.Advance(3.1);
  EXPECT_TRUE(ui.IsTappable("TestAdCanvas/TestAd/Card/BtnClose")) << "the close button is on top of the banner";
  EXPECT_FALSE(ui.IsTappable("TestBannerCanvas/TestBanner")) << "the card covers the game and its banner";
  // Saves a picture of the open card only when the variable names an output path. It has to happen
  // before the tap below, which closes the card.
  if (const char* out = std::getenv("TALETAP_AD_SCREENSHOT")) display.renderer()->ReadPixels().SavePng(out);
  ASSERT_TRUE(ui.TapAndStep("TestAdCanvas/TestAd/Card/BtnClose"));
  app.RunFrames(2);
  EXPECT_EQ(sdk.overlay(), nullptr);
  EXPECT_TRUE(ui.IsTappable("TestBannerCanvas/TestBanner")) << "the banner stays once the card is gone";
}

}  // namespace
}  // namespace tt::sdk
