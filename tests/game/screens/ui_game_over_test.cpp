/*
 * Drives the result screen on the fixture's canvas and clock and checks what a win or a loss does
 * to the coins, the route onwards, the ad requests and the saved game. Win and Lose set the level
 * and the earned coins, switch the game state, show the screen and wait for the buttons. The coin
 * checks compare with a balance read after that wait, so they count only what the way out pays.
 * Loops that show one result after another go back to Idle first, and requests to the ads land in
 * lists that the tests read.
 */
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/sdk/crash_reporter.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "game/data/game_data_codec.h"
#include "tests/game/screens/screens_fixture.h"

namespace tt {
namespace {

class GameOverTest : public test::ScreensTest {
 protected:
  // A won level with G coins, left on the result screen until its buttons show.
  void Win(int level, int gold) {
    // Level and coins go in before the state changes and before Show, so whatever reacts to either
    // already finds this result's numbers.
    user().level = level;
    GameStatisticsManager::SetGoldEarn(gold);
    GameStateManager::Complete();
    gameOver->Show(GameState::Complete, {});
    // By 1.2 s the claim button is up, but the continue button is not: it comes later, so tests
    // that tap it run the clock on first.
    Run(1.2);
  }
  void Lose(int level) {
    user().level = level;
    // A loss earns nothing, so leftovers from an earlier win must not reach the balance.
    GameStatisticsManager::SetGoldEarn(0);
    GameStateManager::GameOver();
    gameOver->Show(GameState::GameOver, {});
    Run(1.2);
  }
  // Stops the swing where the test wants it: the slider reports it when the claim stops it.
  void SliderAt(float v) {
    // Both the slider and the event carry v, so a test does not depend on which of the two the
    // claim looks at.
    gameOver->slider->SetValue(v);
    EventDispatcher::Instance()->PostEvent(EventID::OnValueSliderRewardRealTime, v);
  }
  int coinsNow() { return user().coin; }
};

TEST_F(GameOverTest, TheSliderValuePicksTheMultiplier) {
  struct Case {
    float v;
    int mult;
  };
  // The bands mirror around the middle, and a value on an edge gets the smaller multiplier: 0.2
  // still gives 2 and 0.4 still gives 4 on the way up, while 0.6 is already back to 4 and 0.8 to
  // 2. Values outside 0 to 1 give 6.
  for (Case c : {Case{0, 2}, {0.2f, 2}, {0.21f, 4}, {0.4f, 4}, {0.41f, 6}, {0.5f, 6}, {0.59f, 6}, {0.6f, 4},
                 {0.79f, 4}, {0.8f, 2}, {1, 2}, {-0.5f, 6}, {1.5f, 6}})
    EXPECT_EQ(UIGameOver::MultiplierFor(c.v), c.mult) << "at " << c.v;
}

TEST_F(GameOverTest, BeforeTheThirdLevelTheClaimIsFreeAndContinuesByItself) {
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    GameStateManager::Idle();
    Win(level, 10);
    ASSERT_TRUE(Shown("Canvas/GameOver/Win/Card/BtnClaim"));
    EXPECT_EQ(Shown("Canvas/GameOver/Win/Card/BtnClaim/HandTut"), level == 1);
    const int before = coinsNow();
    // The middle of the slider picks 6, so 10 coins become 60.
    SliderAt(0.5f);
    gameOver->Ins_BtnClaim();
    EXPECT_EQ(coinsNow(), before + 60);
    EXPECT_TRUE(ads.videos.empty());
    EXPECT_EQ(TextAt("Canvas/GameOver/Win/Card/BtnClaim"), "60");
    gameOver->Ins_BtnClaim();  // once per result
    EXPECT_EQ(coinsNow(), before + 60);
    // Nothing is tapped here: the result moves on by itself about 3 s after the claim and pays the
    // plain 10 coins on top, which makes 60 + 10 = 70.
    Run(3.5);
    EXPECT_EQ(coinsNow(), before + 70);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Next);
  }
}

TEST_F(GameOverTest, FromTheThirdLevelTheClaimPaysOnlyForAWatchedVideo) {
  struct Case {
    int outcome;
    int paidByClaim;  // multiples of G
  };
  for (Case c : {Case{ScreenAds::kShowSuccess, 2}, {7 /* failed */, 0}, {ScreenAds::kShowNotAvailable, 0}}) {
    SCOPED_TRACE(c.outcome);
    // Each round starts with an empty ad log, so the single video counted below belongs to this
    // round.
    ads = {};
    ads.Install();
    ads.videoOutcome = c.outcome;
    GameStateManager::Idle();
    Win(5, 10);
    const int before = coinsNow();
    // 0.1 picks the multiplier 2, so a watched video pays 2 x 10 = 20 and the other outcomes pay
    // 0.
    SliderAt(0.1f);
    Tap("Canvas/GameOver/Win/Card/BtnClaim");
    ASSERT_EQ(ads.videos.size(), 1u);
    EXPECT_EQ(ads.videos[0].placement, "gameover_x_coin");
    EXPECT_EQ(ads.videos[0].item, "default");
    EXPECT_EQ(coinsNow(), before + c.paidByClaim * 10);
    // The player is told about a failure with the very outcome code the ad reported; a success
    // stays silent.
    if (c.outcome == ScreenAds::kShowSuccess) EXPECT_TRUE(ads.notices.empty());
    else EXPECT_EQ(ads.notices, std::vector<int>{c.outcome});
    // A failed video leaves the claim used; the player goes on with the continue button.
    Tap("Canvas/GameOver/Win/Card/BtnClaim");
    EXPECT_EQ(ads.videos.size(), 1u);
    Run(3.5);
    // After a success the result continues by itself. After a failure it waits, and by now the
    // continue button has had time to show.
    if (c.outcome != ScreenAds::kShowSuccess) Tap("Canvas/GameOver/Win/Card/BtnContinue");
    Run(0.5);
    // The plain coins are paid in every case: 20 + 10 = 30 after a watched video, 0 + 10 = 10
    // without one.
    EXPECT_EQ(coinsNow(), before + (c.paidByClaim + 1) * 10);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Next);
  }
}

TEST_F(GameOverTest, ClaimedCoinsFlyToTheCoinBarWhichCountsUpToTheBalance) {
  coinBar->Show();
  Win(1, 10);
  const int before = coinsNow();
  SliderAt(0.3f);
  gameOver->Ins_BtnClaim();
  // The claim at 0.3 is worth 4 x 10 = 40, yet ten coins fly, so the number in flight is not the
  // amount paid.
  EXPECT_EQ(coinBar->coinsInFlight(), 10);
  Run(1.5);
  EXPECT_EQ(coinBar->coinsInFlight(), 0);
  Run(4.5);  // the continue 3 s after the claim adds the plain coins too
  // 40 from the claim and 10 from the continue. The label is compared with the final balance only
  // after the flight and the counting have had time to end.
  EXPECT_EQ(TextAt("Canvas/CoinBar/Pill/Amount"), std::to_string(before + 50));
}

TEST_F(GameOverTest, TheGameIsSavedWhenTheButtonsShowAndTheContinueButtonComesLater) {
  const auto file = app.dataDir() / "GameData.gd";
  // An old file would make the later check pass without any save, so it goes first.
  std::filesystem::remove(file);
  // The steps of Win are spelled out here because the test has to look at 0.3 s, before the
  // buttons show.
  user().level = 6;
  GameStatisticsManager::SetGoldEarn(1000);
  GameStateManager::Complete();
  gameOver->Show(GameState::Complete, {});
  Run(0.3);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(Shown("Canvas/GameOver/Win/Card/BtnClaim"));
  // 0.3 + 0.9 = 1.2 s since Show: the save and the claim button are both due by now.
  Run(0.9);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(gameOver->Status(), UIAnimStatus::IsShow);
  EXPECT_TRUE(Shown("Canvas/GameOver/Win/Card/BtnClaim"));
  EXPECT_FALSE(Shown("Canvas/GameOver/Win/Card/BtnContinue"));
  EXPECT_EQ(TextAt("Canvas/GameOver/Win/Card/Coins/Amount"), "+1000");
  // Levels are stored from 0 and shown from 1, so a stored 6 reads as 7.
  EXPECT_EQ(TextAt("Canvas/GameOver/Win/Card/Level"), "LEVEL 7");
  Run(3.0);
  EXPECT_TRUE(Shown("Canvas/GameOver/Win/Card/BtnContinue"));
}

TEST_F(GameOverTest, AClaimedRewardIsOnDiskAtOnce) {
  Win(1, 10);  // the buttons show, and the result so far is saved
  SliderAt(0.5f);
  gameOver->Ins_BtnClaim();
  // No frame runs between the claim and this read, so the save has to happen inside the claim call
  // itself. The file is decoded rather than the data in memory looked at.
  std::ifstream in(app.dataDir() / "GameData.gd", std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  std::string error;
  auto saved = GameDataCodec::Decode(bytes, error);
  // Stops here if decoding failed, since the next line dereferences the result.
  ASSERT_TRUE(saved) << error;
  EXPECT_EQ(saved->user->coin, coinsNow()) << "a kill right after the claim keeps the claimed coins";
}

TEST_F(GameOverTest, ContinueRoutesOnAndAsksForAnInterstitialOnTheWay) {
  struct Case {
    const char* name;
    PlayMode mode;
    int level;
    bool premium;
    int premiumLevel;
    int selectedDop;
    bool lastInterInPremium;
    GameState route;
    const char* inter;  // "" none
  };
  // Each row sets the whole progress and names the expected route and interstitial. An ordinary
  // story asks for one at level 5 but not at level 1, a premium story at levels 0, 2 and 4 but not
  // at 1 and 3, and a drag level only at the frontier, where selectedDop is -1. With
  // lastInterInPremium set, the player goes home and no interstitial is asked for.
  const Case cases[] = {
      {"story", PlayMode::ABChoice, 5, false, -1, -1, false, GameState::Next, "Back"},
      {"story too early", PlayMode::ABChoice, 1, false, -1, -1, false, GameState::Next, ""},
      {"after a premium story", PlayMode::ABChoice, 5, false, -1, -1, true, GameState::Idle, ""},
      {"premium level 0", PlayMode::ABChoice, 5, true, 0, -1, false, GameState::Next, "premium_story"},
      {"premium level 1", PlayMode::ABChoice, 5, true, 1, -1, false, GameState::Next, ""},
      {"premium level 2", PlayMode::ABChoice, 5, true, 2, -1, false, GameState::Next, "premium_story"},
      {"premium level 3", PlayMode::ABChoice, 5, true, 3, -1, false, GameState::Next, ""},
      {"premium level 4", PlayMode::ABChoice, 5, true, 4, -1, false, GameState::Next, "premium_story"},
      {"drag replay", PlayMode::DOP, 5, false, -1, 1, false, GameState::Next, ""},
      {"drag frontier", PlayMode::DOP, 5, false, -1, -1, false, GameState::Next, "dop_level"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ads.inters.clear();
    GameStateManager::Idle();
    DataManager::flags().playMode = c.mode;
    user().isInPremiumProgress = c.premium;
    user().selectedPremiumLevel = c.premiumLevel;
    user().selectedDopLevel = c.selectedDop;
    // Put back in every round, so that both drag rows start from the same frontier whatever the
    // row before did to it.
    user().dopLevel = 0;
    gameOver->lastInterIsInPremium = c.lastInterInPremium;
    Win(c.level, 10);
    const int before = coinsNow();
    // The handler is called directly because the continue button is not up yet 1.2 s after Show.
    gameOver->Btn_Back_Handle();
    Run(0.5);
    // Leaving without a claim pays the plain coins exactly once.
    EXPECT_EQ(coinsNow(), before + 10);
    EXPECT_EQ(GameStateManager::CurrentState(), c.route);
    if (*c.inter) {
      ASSERT_EQ(ads.inters.size(), 1u);
      EXPECT_EQ(ads.inters[0].placement, c.inter);
      EXPECT_EQ(ads.inters[0].item, "default");
      EXPECT_FALSE(ads.inters[0].force);
    } else {
      EXPECT_TRUE(ads.inters.empty());
    }
    EXPECT_EQ(gameOver->Status(), UIAnimStatus::IsHide);
  }
  // The premium interstitial sends the player home after the next level instead of on.
  EXPECT_FALSE(gameOver->lastInterIsInPremium);
}

TEST_F(GameOverTest, AResultPaysAndRoutesOnceHoweverOftenItsWayOutIsTapped) {
  Win(5, 10);
  Run(3.0);
  const int before = coinsNow();
  // The first call pays and routes; the three after it must do nothing. A shop call that got
  // through would show as a set forceShowShop, and a second payment as more than 10 coins.
  gameOver->Btn_Back_Handle();
  gameOver->Btn_Back_Handle();
  gameOver->GoToShop();
  gameOver->HandleNextBtn();
  Run(0.5);
  EXPECT_EQ(coinsNow(), before + 10);
  EXPECT_EQ(ads.inters.size(), 1u);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Next);
  EXPECT_FALSE(DataManager::flags().forceShowShop);
}

TEST_F(GameOverTest, TheLastDragLevelPlaysOnceMoreThenGoesHome) {
  DataManager::flags().playMode = PlayMode::DOP;
  const int count = int(DataManager::DOPLevelAsset()->allDopLevels.size());
  ASSERT_GT(count, 0);
  std::vector<GameState> routes;
  for (int i = 0; i < 2; ++i) {
    GameStateManager::Idle();
    // Both rounds start with the same drag level fields, so the change from Next to Idle has to
    // come from something remembered from the first round. -1 in selectedDopLevel means the
    // frontier is played, not a replay.
    user().dopLevel = count - 1;
    user().selectedDopLevel = -1;
    Win(8, 10);
    gameOver->Btn_Back_Handle();
    Run(0.5);
    routes.push_back(GameStateManager::CurrentState());
  }
  EXPECT_EQ(routes, (std::vector<GameState>{GameState::Next, GameState::Idle}));
}

TEST_F(GameOverTest, ALossOffersARetryWithAnInterstitialRequestOrTheWayHome) {
  Lose(5);
  EXPECT_FALSE(Shown("Canvas/GameOver/Win"));
  EXPECT_FALSE(Shown("Canvas/GameOver/Lose/Card/BtnContinue"));
  int retries = 0;
  auto* bus = EventDispatcher::Instance();
  // The callback counts into a local variable, so it must be taken off the bus before the test
  // ends; otherwise a later event would write to a dead variable.
  Callback cb = Callback::Bind(nullptr, [&](const EventParam&) { ++retries; });
  bus->RegisterListener(EventID::OnNextOrRetryLevel, cb);
  const int before = coinsNow();
  Tap("Canvas/GameOver/Lose/Card/BtnRestart");
  Run(0.5);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Restart);
  EXPECT_EQ(retries, 1);
  ASSERT_EQ(ads.inters.size(), 1u);
  EXPECT_EQ(ads.inters[0].placement, "Restart");
  // A retry pays nothing.
  EXPECT_EQ(coinsNow(), before);
  bus->RemoveListener(EventID::OnNextOrRetryLevel, cb);

  user().selectedLevel = 2;  // a replay
  Lose(5);
  Tap("Canvas/GameOver/Lose/Card/BtnHome");
  Run(0.5);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle);
  // Going home ends the replay, so the selection falls back to -1.
  EXPECT_EQ(user().selectedLevel, -1);
}

TEST_F(GameOverTest, TheShopRouteTakesTheCoinsAndOpensTheShopFromHome) {
  ScreenFeatures::Current().shop = true;
  Win(5, 10);
  const int before = coinsNow();
  Tap("Canvas/GameOver/Win/BtnShop");
  Run(0.5);
  // The shop route pays the plain coins just as the continue button does.
  EXPECT_EQ(coinsNow(), before + 10);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle);
  // The result screen only leaves this flag behind and goes to Idle; the shop is opened from home.
  EXPECT_TRUE(DataManager::flags().forceShowShop);
  // Taking the shop button counts as having done the tutorial, which is the value that keeps the
  // cover away in the next test.
  EXPECT_TRUE(user().isShopTutShowed);
}

// The level-4 shop tutorial dims the result (the shop is the way on) until it has been taken once.
TEST_F(GameOverTest, TheShopTutorialCoverShowsUntilTheShopTutorialIsDone) {
  ScreenFeatures::Current().shop = true;
  for (bool done : {false, true}) {
    SCOPED_TRACE(done ? "tutorial done" : "first time");
    user().isShopTutShowed = done;
    GameStateManager::Idle();
    Win(4, 10);
    EXPECT_EQ(Shown("Canvas/GameOver/Win/ImgCover"), !done);
    Run(3.5);
    // IsTappable is asked rather than Shown, because the point is whether the cover keeps taps
    // from the button. After 1.2 + 3.5 s the button itself has had time to come up.
    EXPECT_EQ(driver->IsTappable("Canvas/GameOver/Win/Card/BtnContinue"), done);
    // The screen is hidden completely so that the next round's Show starts from a closed screen.
    gameOver->Hide();
    Run(0.5);
  }
}

TEST_F(GameOverTest, TheShopButtonWaitsForTheShopAndTheFourthLevel) {
  struct Case {
    bool shop;
    int level;
    bool shown;
  };
  // The first row fails on the feature switch alone and the second on the level alone; the third
  // is the lowest level that shows the button.
  for (Case c : {Case{false, 5, false}, {true, 3, false}, {true, 4, true}}) {
    ScreenFeatures::Current().shop = c.shop;
    GameStateManager::Idle();
    Win(c.level, 10);
    EXPECT_EQ(Shown("Canvas/GameOver/Win/BtnShop"), c.shown) << c.shop << " " << c.level;
    gameOver->Hide();
    Run(0.5);
  }
}

TEST_F(GameOverTest, TheOfferBarCountsWinsTowardsTheNextOfferAndStopsAfterLevel24) {
  user().currentStepToNextOffer = 0;
  Win(8, 10);  // the next offer is at level 10, three wins away
  EXPECT_TRUE(Shown("Canvas/GameOver/Win/OfferProgress"));
  EXPECT_EQ(user().currentStepToNextOffer, 1);
  // One win out of three fills a third of the bar.
  EXPECT_NEAR(gameOver->premiumStoryProgressImg->fillAmount(), 1.f / 3, 1e-4);
  gameOver->Hide();
  Run(0.5);
  // Two wins are already counted, so the next one makes three and the stored count falls back to 0
  // rather than staying at 3.
  user().currentStepToNextOffer = 2;
  Win(9, 10);
  EXPECT_EQ(user().currentStepToNextOffer, 0);  // full: the count starts again
  gameOver->Hide();
  Run(0.5);
  Win(25, 10);
  EXPECT_FALSE(Shown("Canvas/GameOver/Win/OfferProgress"));
}

TEST_F(GameOverTest, ThePremiumOfferPlaysTheStoryAfterAWatchedVideo) {
  // Both marks are cleared, since a story already unlocked or already offered would not test a
  // first offer.
  user().isStoryUnlocked[0] = false;
  user().isPremiumOfferShowed[0] = false;
  Win(4, 10);  // the offer table opens story 0 at level 4
  ASSERT_TRUE(Shown("Canvas/GameOver/Offer/Card/BtnPlayStory"));
  // Showing the offer is enough to mark it; the player need not accept.
  EXPECT_TRUE(user().isPremiumOfferShowed[0]);
  EXPECT_FALSE(Shown("Canvas/GameOver/Offer/Card/BtnNoThanks"));
  Run(3.5);
  EXPECT_TRUE(Shown("Canvas/GameOver/Offer/Card/BtnNoThanks"));
  // With a failed video the result stays on Complete and the offer stays open. Unlike the claim,
  // it can be tapped again, which is why two videos are logged below.
  ads.videoOutcome = 7;
  Tap("Canvas/GameOver/Offer/Card/BtnPlayStory");
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Complete);
  EXPECT_EQ(ads.notices, std::vector<int>{7});
  ads.videoOutcome = ScreenAds::kShowSuccess;
  Tap("Canvas/GameOver/Offer/Card/BtnPlayStory");
  ASSERT_EQ(ads.videos.size(), 2u);
  EXPECT_EQ(ads.videos[1].placement, "play_premium_story_" + DataManager::PremiumAsset()->allStories[0]->storyName);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::LoadGame);
  EXPECT_TRUE(user().isInPremiumProgress);
  EXPECT_TRUE(user().isStoryUnlocked[0]);
  // Accepting starts the story at its first level, index 0.
  EXPECT_EQ(user().selectedStory, 0);
  EXPECT_EQ(user().selectedPremiumLevel, 0);
}

TEST_F(GameOverTest, ABrokenStoryIsForgottenAndReported) {
  // No story chosen yet is no fault.
  user().currentStory = -1;
  gameOver->PassLevelWhenQuitAppOrPressShop();
  EXPECT_TRUE(CrashReporter::Recent().empty());
  // With 99 as the story the call must not fail: it resets the selection to -1 and leaves a
  // non-fatal report, whereas -1 above leaves none.
  user().currentStory = 99;
  user().selectedStory = 99;
  user().selectedPremiumLevel = 3;
  gameOver->PassLevelWhenQuitAppOrPressShop();
  EXPECT_EQ(user().selectedStory, -1);
  EXPECT_EQ(user().selectedPremiumLevel, -1);
  const auto recent = CrashReporter::Recent();
  // back() on an empty list is undefined, so the test stops here if nothing was reported.
  ASSERT_FALSE(recent.empty());
  EXPECT_TRUE(recent.back().nonFatal);
  // rfind with position 0 can only match at the very start, so this checks the prefix and leaves
  // the rest of the message free.
  EXPECT_EQ(recent.back().text.rfind("UIGAMEOVER: ", 0), 0u) << recent.back().text;
}

}  // namespace
}  // namespace tt
