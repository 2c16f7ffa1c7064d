/*
 * Drives the lucky wheel, its reward popup and its gift boxes through spins, waits, claims and a
 * quit, with ads and the wall clock replaced by hooks the tests control. A spin goes from a button
 * press through a weighted draw and a turn to the popup, where the reward is credited when
 * claimed. Tests therefore open the wheel, spin, wait for the popup and claim before they spin
 * again. The drawing and settling arithmetic and the mending of faulty wheel files are checked on
 * their own, without a screen.
 */
#include "game/meta/lucky_spin.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/time.h"
#include "engine/render/screenshot_recorder.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/data/game_data.h"
#include "game/data/game_data_codec.h"
#include "game/meta/gift_box_content.h"
#include "game/meta/meta_ads.h"
#include "game/meta/reward_pop_up.h"
#include "game/meta/spin_content.h"
#include "game/ui/localization/localized_manager.h"
#include "game/ui/ui_toast.h"
#include "game/util/date_time_converter.h"
#include "game/util/file_extend.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/kept_shot.h"

namespace tt {
namespace {

// A canvas with a wheel and a popup on it, left in the Idle state with the wheel closed. The hooks
// write down each ad request, so a test can compare what was asked for with what was paid out.
class WheelTest : public test::ScreensTest {
 protected:
  explicit WheelTest(bool withDisplay = false, std::shared_ptr<LuckySpinAsset> asset = nullptr)
      : ScreensTest(withDisplay) {
    // The answer comes back inside the call itself, so videoOutcome has to be set before the
    // button is pressed.
    MetaAds::Current().showVideoReward = [this](MetaAds::Done done, const std::string& p, const std::string&) {
      videos.push_back(p);
      if (done) done(videoOutcome);
    };
    // Interstitials are just written down; their callback is not run.
    MetaAds::Current().showInterstitial = [this](MetaAds::Done, const std::string& p, const std::string&, bool) {
      inters.push_back(p);
    };
    MetaAds::Current().showNotice = [this](int e) { notices.push_back(e); };
    // The calendar is stepped by hand; shared, as the game reads it again when it saves on quit.
    DateTime::SetWallClock([clock = now] { return *clock; });
    wheel = LuckySpin::Create(*canvas->transform(), asset);
    popup = RewardPopUp::Create(*canvas->transform());
    GameStateManager::Idle();
    app.RunFrames(2);
  }
  // The state has to be LuckySpin before the wheel is shown. A failed ASSERT in here ends this
  // helper but not the test that called it.
  void Open() {
    GameStateManager::LuckyWheel();
    wheel->Show();
    Run(0.5);
    ASSERT_TRUE(wheel->built());
  }
  void Leave() {
    wheel->Hide();
    Run(0.5);
  }
  // The clock counts microseconds, so 600 seconds add 600,000,000. A negative argument sets the
  // clock back.
  void MoveClock(double seconds) { *now += static_cast<int64_t>(seconds * 1e6); }
  std::string Timer() const { return wheel->timerTxt ? wheel->timerTxt->text : "<no timer>"; }
  // The free-spin button's face reads greyed while the count-down runs.
  bool FreeSpinGreyed() const {
    Transform* face = wheel->btnSpin ? wheel->btnSpin->transform()->Find("Face") : nullptr;
    auto* img = face ? face->gameObject()->GetComponent<Image>() : nullptr;
    EXPECT_TRUE(img) << "no face on the free-spin button";
    // A red channel under 0.9 counts as grey. Without an image the result is false, but the check
    // above has already failed the test.
    return img && img->color.r < 0.9f;
  }
  std::string Toast() const {
    UIToast* t = UIToast::instance();
    return t && t->message ? t->message->PlainText() : "";
  }
  // Spins by video (the free spin keeps its count-down) and waits for the popup.
  void VideoSpin() {
    wheel->Ins_BtnAdsSpinClick();
    ASSERT_TRUE(wheel->isSpinning());
    // The time past the turn lets the wheel come to rest and the popup open.
    Run(wheel->timeSpin + 1.6);
    ASSERT_FALSE(wheel->isSpinning());
  }
  // The wedge under the pointer: the one whose face points straight up.
  int WedgeUnderPointer() const {
    // Three rotations add up: the wheel's, the wedge's on the wheel and the face's within the
    // wedge. The remainder brings the sum to between -180 and 180, so 719.5 becomes -0.5 and
    // counts as upright, where a plain modulo would give 359.5. The result is the reward's own
    // index, or -1 when no face is within a degree of the top.
    for (size_t i = 0; i < wheel->wedges().size(); ++i) {
      Transform* w = wheel->wedges()[i]->transform();
      const float turn = wheel->wheelAngle() + w->localEulerAngles().z + w->Find("Face")->localEulerAngles().z;
      const float off = std::remainder(turn, 360.f);
      if (std::abs(off) < 1) return wheel->wedges()[i]->reward().index;
    }
    return -1;
  }

  // In microseconds. Member initialisers run before the constructor's body, so the clock hook set
  // there can already copy this pointer.
  std::shared_ptr<int64_t> now = std::make_shared<int64_t>(1'700'000'000'000'000);
  LuckySpin* wheel = nullptr;
  RewardPopUp* popup = nullptr;
  std::vector<std::string> videos, inters;
  std::vector<int> notices;
  // Handed to the video callback. Values other than kShowSuccess, such as 11 and 13 in these
  // tests, stand for a video that was not watched.
  int videoOutcome = MetaAds::kShowSuccess;
};

TEST(LuckySpinDraw, TheRunningTotalPicksTheWedgeAndADrawPastItStillLands) {
  const auto& w = LuckySpin::kProbabilities;
  // A draw equal to a running total still belongs to the wedge that reaches it: 0.2 gives wedge 0
  // and 0.2000001 gives wedge 1. 0.65 lies between 0.6 and 0.6875, so it gives wedge 3.
  struct Case {
    float r;
    int wedge;
  };
  // Running totals 0.2, 0.4, 0.6, 0.6875 ... 0.99999994.
  for (Case c : {Case{0, 0}, {0.2f, 0}, {0.2000001f, 1}, {0.65f, 3}, {0.95f, 7}, {0.99999994f, 7}, {1.f, 7}}) {
    SCOPED_TRACE(c.r);
    EXPECT_EQ(LuckySpin::PickWedge(w, c.r), c.wedge);
  }
  // A draw past the total goes to the last wedge that can come up at all, never to a weightless one.
  const std::array<float, 8> lastless{0.5f, 0.25f, 0.125f, 0, 0, 0, 0, 0};
  // These weights add up to 0.875, so a draw of 1 passes them all and falls back to index 2, the
  // last one above zero.
  EXPECT_EQ(LuckySpin::PickWedge(lastless, 1.f), 2);
  // With no weight anywhere the pick is wedge 0, which keeps the index valid.
  EXPECT_EQ(LuckySpin::PickWedge(std::array<float, 8>{}, 0.5f), 0);
}

TEST(LuckySpinDraw, TheWheelSettlesOnTheDrawnWedge) {
  // Eight wedges are 45 degrees each, and the way from one to the other is counted upwards,
  // wrapping after 7. From 6 to 1 is three steps, 135 degrees; from 1 to 6 is five, 225. The
  // wedge's own turn is added last, so 3 to 3 with 12 gives 12.
  struct Case {
    int from, to, own, degrees;
  };
  for (Case c : {Case{6, 1, 0, 135}, {0, 3, 0, 135}, {1, 6, 0, 225}, {7, 0, 0, 45}, {3, 3, 0, 0}, {3, 3, 12, 12}}) {
    SCOPED_TRACE(std::to_string(c.from) + "->" + std::to_string(c.to));
    EXPECT_EQ(LuckySpin::SettleDegrees(c.from, c.to, 8, c.own), c.degrees);
  }
  // 3825 + 135 is 3960, eleven whole turns, so the settling part alone decides where the wheel
  // stops.
  EXPECT_EQ(LuckySpin::kFullTurns - LuckySpin::SettleDegrees(6, 1, 8, 0), 3825);
}

TEST_F(WheelTest, OverManySeededDrawsEachWedgeComesUpAsOftenAsItsWeight) {
  Open();
  // For a weight of 0.2 the standard error is sqrt(0.2 * 0.8 / 20000), about 0.0028. Five of them
  // make 0.0141, just inside the tolerance below; fewer draws would need a wider one.
  constexpr int kDraws = 20000;
  // Five standard errors of the largest weight's frequency over this many draws.
  constexpr double kTolerance = 0.015;
  std::array<int, 8> hits{};
  // A negative index turns into a huge size_t, so at() throws instead of writing outside the
  // array.
  for (int i = 0; i < kDraws; ++i) ++hits.at(static_cast<size_t>(wheel->GetRandomGift().index));
  for (size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(double(hits[i]) / kDraws, LuckySpin::kProbabilities[i], kTolerance);
  }
}

TEST_F(WheelTest, ASpinTurnsToTheDrawnWedgeCountsAndHandsItToThePopup) {
  Open();
  EXPECT_EQ(WedgeUnderPointer(), 0) << "the wheel starts on its first wedge";
  for (int spin = 1; spin <= 3; ++spin) {
    SCOPED_TRACE(spin);
    // Video spins can follow one another, whereas a free spin would have to wait for its
    // count-down.
    VideoSpin();
    ASSERT_TRUE(wheel->currentReward());
    EXPECT_EQ(WedgeUnderPointer(), wheel->currentReward()->index);
    // Settling takes off at most seven wedges of 45 degrees, which is 315.
    EXPECT_GE(wheel->targetAngle(), LuckySpin::kFullTurns - 315);
    EXPECT_EQ(user().TotalSpinTime(), spin);
    ASSERT_TRUE(popup->luckyReward());
    EXPECT_EQ(popup->luckyReward()->index, wheel->currentReward()->index);
    popup->HandleClaimSpinReward();
    Run(0.5);
  }
  EXPECT_EQ(videos, (std::vector<std::string>{"lucky_spin", "lucky_spin", "lucky_spin"}));
  // No spin while one is turning, and no leaving either.
  wheel->Ins_BtnAdsSpinClick();
  // The press above started the fourth spin, so this press and the Hide after it must both be
  // refused. The fourth video request belongs to the spin that is turning.
  wheel->Ins_BtnSpinClick();
  wheel->Hide();
  EXPECT_EQ(Toast(), LocalizedManager::Key("base_ToastPleaseWait"));
  EXPECT_EQ(videos.size(), 4u);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::LuckySpin);
  // A video that was not watched turns nothing.
  Run(wheel->timeSpin + 1.6);
  popup->HandleClaimSpinReward();
  // Set before the press, because the hook answers at once. The same number has to arrive at
  // showNotice.
  videoOutcome = 11;
  wheel->Ins_BtnAdsSpinClick();
  EXPECT_FALSE(wheel->isSpinning());
  EXPECT_EQ(notices.back(), 11);
}

TEST_F(WheelTest, TheFreeSpinCountsDownAcrossLeavingAndComingBack) {
  // First opening ever: a free spin is ready.
  Open();
  EXPECT_EQ(Timer(), LocalizedManager::Key("base_SpinNow"));
  // -1 means a free spin is ready. Zero is still part of the wait, as the cases below show.
  EXPECT_EQ(user().RemainSpinTime(), -1);
  wheel->Ins_BtnSpinClick();
  EXPECT_TRUE(wheel->isSpinning());
  const int32_t cooldown = wheel->spinAsset->timeBetweenTwoFreeSpinInSeconds;
  // The wait starts with the press, not when the wheel stops.
  EXPECT_EQ(user().RemainSpinTime(), cooldown);
  Run(wheel->timeSpin + 1.6);
  popup->HandleClaimSpinReward();
  Run(0.5);
  // A second press before the wait is over names the seconds left.
  const int32_t left = user().RemainSpinTime();
  EXPECT_LT(left, cooldown);
  wheel->Ins_BtnSpinClick();
  EXPECT_FALSE(wheel->isSpinning());
  EXPECT_NE(Toast().find(std::to_string(left)), std::string::npos) << Toast();

  // Time away is taken off what remained: 1800 - 600 leaves 1200. After 1800.5 seconds the count
  // is at 0 and the button still grey; after 1801 it is -1 and the spin is free. A clock set back
  // an hour neither lengthens nor shortens the wait, and a very long absence also ends at -1.
  struct Case {
    int32_t remain;
    double away;  // seconds the clock moves while the wheel is closed
    int32_t expected;
    std::string timer;
  };
  // 3725 seconds are one hour, 2 minutes and 5 seconds. The timer is searched for this text, so
  // the hour in front of it does not matter.
  const std::string m20 = "20m 0s", m2s5 = "2m 5s";
  for (const Case& c : {Case{1800, 600, 1200, m20}, {3725, 0, 3725, m2s5}, {1800, 1800.5, 0, "0m 0s"},
                        {1800, 1801, -1, ""}, {1200, -3600, 1200, m20}, {5, 1e7, -1, ""}}) {
    SCOPED_TRACE(std::to_string(c.remain) + " left, " + std::to_string(c.away) + " s away");
    // The order matters: the wheel closes first, then the count is set and the clock moved, so
    // that the whole move counts as time away. The half second in Open() is too short to take a
    // second off the count.
    Leave();
    user().SetRemainSpinTime(c.remain);
    MoveClock(c.away);
    Open();
    EXPECT_EQ(user().RemainSpinTime(), c.expected);
    if (c.expected < 0) EXPECT_EQ(Timer(), LocalizedManager::Key("base_SpinNow"));
    else EXPECT_NE(Timer().find(c.timer), std::string::npos) << Timer();
    EXPECT_EQ(FreeSpinGreyed(), c.expected >= 0);
  }
  // The count-down runs on while the wheel is open, and ends in a free spin.
  Leave();
  user().SetRemainSpinTime(2);
  Open();
  EXPECT_TRUE(FreeSpinGreyed());
  // From 2 the count needs three steps, through 1 and 0, to reach -1.
  Run(3.2);
  EXPECT_EQ(user().RemainSpinTime(), -1);
  EXPECT_EQ(Timer(), LocalizedManager::Key("base_SpinNow"));
  EXPECT_FALSE(FreeSpinGreyed());
  // A video freezes the game's clock, not the wait.
  Leave();
  user().SetRemainSpinTime(10);
  Open();
  Time::SetTimeScale(0);
  // Three whole seconds fit into 3.2, so 10 becomes 7 although scaled time stands still.
  Run(3.2);
  Time::SetTimeScale(1);
  EXPECT_EQ(user().RemainSpinTime(), 7);
}

TEST_F(WheelTest, QuittingWithTheWheelOpenStampsTheMomentInTheSave) {
  Open();
  wheel->Ins_BtnSpinClick();
  Run(wheel->timeSpin + 1.6);
  popup->HandleClaimSpinReward();
  // Moves the clock away from the moment of the spin, so a stamp taken back then would not match.
  MoveClock(42);
  // An exact comparison works because the clock moves by hand alone.
  const DateTime quitAt = DateTime::Now();
  app.SendQuit();
  // Reads the file back, so the check covers what was written and not just the data in memory.
  auto saved = FileExtend::LoadData<GameData>(DataManager::kFileName);
  ASSERT_TRUE(saved && saved->user);
  EXPECT_EQ(saved->user->timeOnQuitSpinner, quitAt);
  EXPECT_GT(saved->user->remainSpinTime, 0);
}

TEST_F(WheelTest, AGiftBoxOpensOnceItsSpinsAreReachedAndNeverTwice) {
  // One spin short of the three that the first box asks for.
  user().SetTotalSpinTime(2);
  user().coin = 0;
  Open();
  ASSERT_EQ(wheel->giftBoxContents().size(), 3u);
  GiftBoxContent* first = wheel->giftBoxContents()[0];
  ASSERT_EQ(first->gift().spinTimeRequiredToGetThisGift, 3);
  EXPECT_FALSE(first->reached());
  first->Ins_Onclick();
  Run(0.2);
  EXPECT_EQ(popup->luckyType, -1) << "a box below its spins does not open";

  VideoSpin();
  popup->HandleClaimSpinReward();
  Run(0.5);
  // Read after the spin's claim, as that reward may itself have been coins.
  const int32_t coins = user().coin;
  EXPECT_TRUE(first->reached());
  Tap("Canvas/LuckySpin/GiftBar/Boxes/GiftBox/Box");
  Run(0.5);
  ASSERT_TRUE(popup->giftBox());
  EXPECT_EQ(popup->giftBox()->index, 0);
  // One flag for each box, in order and joined by underscores.
  EXPECT_EQ(user().isGiftOpenedString.value_or(""), "True_False_False");
  popup->HandleClaimGiftReward();
  // Leaves time for the coins to be added before the total is read.
  Run(1.2);
  EXPECT_EQ(user().coin, coins + first->gift().rewardAmount);

  // Tapped again, now and after coming back: nothing more.
  first->Ins_Onclick();
  Leave();
  Open();
  wheel->giftBoxContents()[0]->Ins_Onclick();
  Run(0.5);
  EXPECT_EQ(popup->luckyType, -1);
  EXPECT_EQ(user().coin, coins + first->gift().rewardAmount);
}

TEST_F(WheelTest, WheelCoinsAreTripledOnlyOnAWatchedVideoAndBigClaimsAskForAnInterstitial) {
  // Each case starts from 0 coins, so the total equals the credit. A watched video turns 100 into
  // 300, while outcomes 11 and 13 still pay the plain 100. Three times 1,000,000,000 does not fit
  // an int32_t, so the credit stops at INT32_MAX.
  struct Case {
    bool box;
    int32_t amount;
    int outcome;
    int32_t credited;
  };
  for (Case c : {Case{false, 100, MetaAds::kShowSuccess, 300}, {false, 100, 13, 100}, {true, 100, MetaAds::kShowSuccess, 300},
                 {true, 100, 11, 100}, {false, 1000000000, MetaAds::kShowSuccess, INT32_MAX}}) {
    SCOPED_TRACE(std::to_string(c.amount) + (c.box ? " box" : " wedge"));
    user().coin = 0;
    videoOutcome = c.outcome;
    if (c.box) {
      // The type of the posted value tells the popup whether a box or a wedge is paying.
      GiftBoxReward g;
      g.rewardAmount = c.amount;
      EventDispatcher::Instance()->PostEvent(EventID::OnShowRewardPopup, g);
    } else {
      LuckySpinReward r;
      r.rewardAmount = c.amount;
      EventDispatcher::Instance()->PostEvent(EventID::OnShowRewardPopup, r);
    }
    Run(0.5);
    ASSERT_TRUE(Shown("Canvas/RewardPopup/Card/BtnX3"));
    // The X3 button is served by a handler and an ad placement named after X2; the factor is three
    // all the same.
    popup->Ins_BtnX2Click();
    Run(1.2);
    EXPECT_EQ(videos.back(), "x2_lucky_coin");
    EXPECT_EQ(user().coin, c.credited);
  }
  // Claimed plainly: above 200 coins an interstitial follows, at 200 none.
  for (int32_t amount : {300, 200}) {
    LuckySpinReward r;
    r.rewardAmount = amount;
    EventDispatcher::Instance()->PostEvent(EventID::OnShowRewardPopup, r);
    Run(0.5);
    popup->HandleClaimSpinReward();
    Run(0.5);
  }
  // One entry for the whole test: the tripled claims above asked for no interstitial either.
  EXPECT_EQ(inters, std::vector<std::string>{"Claim_Coin_300"});
}

TEST_F(WheelTest, AnItemWedgeHandsOutItsDrawnItemOwnedAndInTheRoom) {
  Open();
  const LuckySpinReward* lamp = nullptr;
  // Points into the wedge's own reward, so it is good for as long as that wedge exists.
  for (SpinContent* w : wheel->wedges())
    if (w->reward().rewardsTypes == LuckyRewardsTypes::Lamp) lamp = &w->reward();
  ASSERT_TRUE(lamp && lamp->item);
  EXPECT_NE(lamp->item, decor::Items(DecorKind::Lamp).front()) << "the no-decoration lamp is never a reward";
  // Locked first, so that the claim has something to change.
  lamp->item->isUnlocked = false;
  EventDispatcher::Instance()->PostEvent(EventID::OnShowRewardPopup, *lamp);
  Run(0.5);
  EXPECT_FALSE(Shown("Canvas/RewardPopup/Card/BtnX3"));
  popup->HandleClaimSpinReward();
  EXPECT_TRUE(lamp->item->isUnlocked);
  EXPECT_EQ(DataManager::CurrentLamp(), lamp->item);
}

// ---- faulty content

std::filesystem::path WriteWheel(const std::filesystem::path& dir, const std::string& json) {
  const auto path = dir / "lucky_spin.json";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // its path is returned. Every call uses the same name and replaces the previous wheel.
  std::ofstream(path) << json;
  return path;
}

// A JSON array of n coin wedges, wedge i paying 10 * (i + 1). Wedges(2) pays 10 and 20.
std::string Wedges(int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += std::string(i ? "," : "") + R"({"index": )" + std::to_string(i) +
         R"(, "rewardsTypes": "Coins", "rewardAmount": )" + std::to_string(10 * (i + 1)) + R"(, "color": "#ff0000"})";
  return "[" + s + "]";
}

TEST(LuckySpinAssetTest, AFaultyWheelIsMendedToEightWedgesAndSaysSo) {
  test::TestGame game;
  struct Case {
    std::string json;
    size_t boxes;
    std::string says;
  };
  // Four boxes, with 7 ahead of 3, so both the cut to three and the rising order are put to work.
  const std::string boxes = R"([{"spinTimeRequiredToGetThisGift": 7, "rewardsTypes": "Lamp"},
                               {"spinTimeRequiredToGetThisGift": 3, "rewardsTypes": "Coins", "rewardAmount": 5},
                               {"spinTimeRequiredToGetThisGift": 9, "rewardsTypes": "Coins", "rewardAmount": 5},
                               {"spinTimeRequiredToGetThisGift": 12, "rewardsTypes": "Coins", "rewardAmount": 5}])";
  for (const Case& c : {Case{R"({"timeBetweenTwoFreeSpinInSeconds": 60, "luckySpinRewards": )" + Wedges(5) + "}", 0, "5 wedges"},
                        {R"({"timeBetweenTwoFreeSpinInSeconds": 60, "luckySpinRewards": )" + Wedges(11) + "}", 0, "11 wedges"},
                        {R"({"timeBetweenTwoFreeSpinInSeconds": 0, "luckySpinRewards": )" + Wedges(8) + "}", 0, "cool-down of 0"},
                        {R"({"timeBetweenTwoFreeSpinInSeconds": 60, "luckySpinRewards": )" + Wedges(8) +
                             R"(, "giftBoxRewards": )" + boxes + "}", 3, "keeps the first three"},
                        {"[1, 2]", 3, "built-in wheel"}}) {
    SCOPED_TRACE(c.says);
    // Otherwise a line logged for an earlier case could satisfy this one.
    game.log.clear();
    auto asset = LuckySpinAsset::Load(WriteWheel(game.dir, c.json));
    ASSERT_EQ(asset->luckySpinRewards.size(), 8u);
    // Wedges that were repeated or cut must still be numbered by their place.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(asset->luckySpinRewards[static_cast<size_t>(i)].index, i);
    EXPECT_GE(asset->timeBetweenTwoFreeSpinInSeconds, 1);
    ASSERT_EQ(asset->giftBoxRewards.size(), c.boxes);
    for (size_t i = 1; i < c.boxes; ++i)
      EXPECT_LE(asset->giftBoxRewards[i - 1].spinTimeRequiredToGetThisGift, asset->giftBoxRewards[i].spinTimeRequiredToGetThisGift);
    bool said = false;
    for (const LogLine& l : game.log) said = said || l.text.find(c.says) != std::string::npos;
    EXPECT_TRUE(said) << "no log line saying '" << c.says << "'";
  }
  // A short wheel repeats itself: wedge 5 is wedge 0 again.
  auto five = LuckySpinAsset::Load(WriteWheel(game.dir, R"({"luckySpinRewards": )" + Wedges(5) + "}"));
  EXPECT_EQ(five->luckySpinRewards[5].rewardAmount, 10);
}

class FaultyWheelTest : public WheelTest {
 protected:
  // Static, because it runs to make the base class's argument, before the object exists.
  static std::shared_ptr<LuckySpinAsset> Zeroes() {
    auto a = LuckySpinAsset::BuiltIn();
    for (GiftBoxReward& b : a->giftBoxRewards) b.spinTimeRequiredToGetThisGift = 0;
    return a;
  }
  FaultyWheelTest() : WheelTest(false, Zeroes()) {}
};

TEST_F(FaultyWheelTest, BoxesAskingForNoSpinsAndKindsWithNothingToGiveStillMakeAWheel) {
  // The lamps are down to their no-decoration item: a lamp wedge and the lamp box have nothing.
  DataManager::LampsAsset()->list.resize(1);
  Open();
  // No spins out of none required must read as a full bar, not as a division by zero.
  EXPECT_FLOAT_EQ(wheel->barValue(), 1) << "boxes that need no spins are all reached";
  ASSERT_EQ(wheel->giftBoxContents().size(), 3u);
  float lastX = 0;
  for (GiftBoxContent* box : wheel->giftBoxContents()) {
    const float x = static_cast<RectTransform*>(box->transform())->anchoredPosition().x;
    EXPECT_TRUE(std::isfinite(x));
    EXPECT_GT(x, lastX) << "the boxes are spread along the bar";
    lastX = x;
    EXPECT_TRUE(box->reached());
  }
  for (SpinContent* w : wheel->wedges()) {
    EXPECT_NE(w->reward().rewardsTypes, LuckyRewardsTypes::Lamp);
    // A wedge that lost its lamp may turn into coins, but not into zero coins.
    if (w->reward().rewardsTypes == LuckyRewardsTypes::Coins) EXPECT_GT(w->reward().rewardAmount, 0);
  }
  EXPECT_GE(LogCount("no Lamp item to give"), 2);
  // The wheel still spins and pays.
  VideoSpin();
  EXPECT_TRUE(popup->luckyReward());
}

// ---- pictures: the wheel mid-turn, a box opening and the popup, in two languages; kept in
// $TT_SHOT_DIR when it is set, for a look by eye.
class WheelPictures : public WheelTest {
 protected:
  WheelPictures() : WheelTest(true) {
    display->drawFrames = false;  // only the captured frames are drawn
    // A turn of three seconds keeps the picture taken after 0.7 seconds well inside it.
    wheel->timeSpin = 3;
  }
  std::string Shot(const std::string& name) {
    return tt::test::KeptShot(app, dir, name);
  }
};

TEST_F(WheelPictures, TheWheelTurnsABoxOpensAndThePopupShowsTheReward) {
  // The first language's spin is the third, which readies the first box. In the second language
  // that box is already open, so its pictures are skipped.
  user().SetTotalSpinTime(2);
  for (const char* lang : {"en-UK", "de-DE"}) {
    SCOPED_TRACE(lang);
    LocalizedManager::SetOverrideLanguage(lang);
    Open();
    const std::string still = Shot(std::string("wheel_") + lang + "_still");
    wheel->Ins_BtnAdsSpinClick();
    Run(0.7);
    const std::string turning = Shot(std::string("wheel_") + lang + "_turning");
    EXPECT_NE(turning, still) << "the wheel did not move";
    Run(wheel->timeSpin + 1.6);
    Shot(std::string("wheel_") + lang + "_popup");
    popup->HandleClaimSpinReward();
    Run(0.6);
    if (GiftBoxContent* box = wheel->giftBoxContents()[0]; box->reached() && !box->opened()) {
      Shot(std::string("wheel_") + lang + "_box_ready");
      box->Ins_Onclick();
      // Short enough to catch the box while it is still opening.
      Run(0.15);
      Shot(std::string("wheel_") + lang + "_box_opening");
      Run(0.6);
      Shot(std::string("wheel_") + lang + "_box_popup");
      popup->HandleClaimGiftReward();
      Run(0.6);
    }
    Leave();
  }
  // The loop's last language is still set, hence the picture's name.
  EventDispatcher::Instance()->PostEvent(EventID::OnShowRewardPopup,
                                         RewardPopUp::WinRewardDatum{0, decor::Items(DecorKind::Wall).at(3)});
  Run(0.5);
  Shot("popup_win_reward_de-DE");
}

}  // namespace
}  // namespace tt
