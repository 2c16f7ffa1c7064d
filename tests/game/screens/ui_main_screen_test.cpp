/*
 * Drives the home screen through the shared screen fixture and checks what a player would see:
 * captions, tints, notices and which buttons react. The fixture constructor switches the optional
 * features on and replaces the two mode selections with counters, so a tap can be checked without
 * opening another screen. Tests prepare the saved user data first and then call ShowAt, since the
 * screen is judged after being shown with that data. Where a test shows it repeatedly, it hides it
 * and lets time run in between.
 */
#include "engine/ui/image.h"
#include "game/screens/screen_kit.h"
#include "game/util/date_time_converter.h"
#include "tests/game/screens/screens_fixture.h"

namespace tt {
namespace {

class MainScreenTest : public test::ScreensTest {
 protected:
  MainScreenTest() {
    auto& f = ScreenFeatures::Current();
    f.shop = f.luckyWheel = f.randomGift = f.dopMode = true;
    f.openPremiumSelection = [this] { ++premiumOpened; };
    f.openDopSelection = [this] { ++dopOpened; };
  }
  // Level and Idle state are set before Show, and 0.6 seconds then pass so that the screen is up
  // when the test looks at it.
  void ShowAt(int level) {
    user().level = level;
    GameStateManager::Idle();
    mainScreen->Show(nullptr, nullptr);
    Run(0.6);
  }
  Button* ButtonAt(const std::string& path) { return driver->Find(path)->GetComponent<Button>(); }
  int premiumOpened = 0, dopOpened = 0;
};

TEST_F(MainScreenTest, ModeButtonsOpenPastTheirLevel) {
  struct Case {
    const char* path;
    int level;
    bool open;
    const char* caption;
  };
  // Each button is tried one level below its gate and exactly at it. Stored levels count from zero
  // and captions from one, so the shop that opens at stored level 4 asks for Level 5.
  const Case cases[] = {
      {"Canvas/MainScreen/Side/BtnShop", 3, false, "Unlock Level 5"},
      {"Canvas/MainScreen/Side/BtnShop", 4, true, "Shop"},
      {"Canvas/MainScreen/Modes/BtnPremium", 3, false, "Unlock Level 5"},
      {"Canvas/MainScreen/Modes/BtnPremium", 4, true, "Premium Story"},
      {"Canvas/MainScreen/Modes/BtnNewAdventure", 6, false, "Unlock Level 8"},
      {"Canvas/MainScreen/Modes/BtnNewAdventure", 7, true, "Drag Mode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " at " + std::to_string(c.level));
    ShowAt(c.level);
    Button* b = ButtonAt(c.path);
    EXPECT_EQ(b->interactable(), c.open);
    // Side buttons hold their text in a Caption child, while the mode buttons' text is read at the
    // button's own path.
    EXPECT_EQ(TextAt(std::string(c.path) + (std::string(c.path).find("Side") != std::string::npos ? "/Caption" : "")), c.caption);
    Image* face = driver->Find(std::string(c.path) + "/Face")->GetComponent<Image>();
    EXPECT_FLOAT_EQ(face->color.r, c.open ? 1.f : 0.5f);
    mainScreen->Hide();
    Run(0.5);
  }
  ShowAt(7);
  EXPECT_EQ(TextAt("Canvas/MainScreen/Top/LevelBadge/Level"), "Level 8");
}

TEST_F(MainScreenTest, ButtonsOfScreensNotBuiltYetStayHidden) {
  // Assigning an empty value also drops the two callbacks set in the constructor. Level 10 lies
  // above the gates tested earlier, so a hidden button cannot be explained by the level.
  ScreenFeatures::Current() = {};
  ShowAt(10);
  for (const char* p : {"Canvas/MainScreen/Side/BtnShop", "Canvas/MainScreen/Side/BtnLuckySpin",
                        "Canvas/MainScreen/Side/BtnRandomGift", "Canvas/MainScreen/Modes/BtnPremium",
                        "Canvas/MainScreen/Modes/BtnNewAdventure"})
    EXPECT_FALSE(Shown(p)) << p;
  EXPECT_TRUE(Shown("Canvas/MainScreen/Bottom/BtnPlay"));
}

TEST_F(MainScreenTest, PlayAndTheModeButtonsAnswerOnlyWhileIdle) {
  ShowAt(9);
  // Starting from DOP proves that the ABChoice expected further down was written by the tap on
  // Play.
  DataManager::flags().playMode = PlayMode::DOP;
  GameStateManager::InShop();
  // The handlers are called directly, so it is their own state check that has to refuse the click.
  mainScreen->Ins_BtnPlayClick();
  mainScreen->Ins_BtnPremiumClick();
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::InShop);
  EXPECT_EQ(premiumOpened, 0);
  GameStateManager::Idle();
  Tap("Canvas/MainScreen/Modes/BtnPremium");
  Tap("Canvas/MainScreen/Modes/BtnNewAdventure");
  EXPECT_EQ(premiumOpened, 1);
  EXPECT_EQ(dopOpened, 1);
  Tap("Canvas/MainScreen/Bottom/BtnPlay");
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::LoadGame);
  EXPECT_EQ(DataManager::flags().playMode, PlayMode::ABChoice);
  GameStateManager::Idle();
  Tap("Canvas/MainScreen/Side/BtnShop");
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::InShop);
  EXPECT_TRUE(user().isShopTutShowed);
}

TEST_F(MainScreenTest, TheShopNoticeShowsWhenTheCheapestItemIsAffordable) {
  const int cheapest = DataManager::MinItemCoinValue();
  ASSERT_GT(cheapest, 0);
  // One coin short, the exact price and well above it: the notice has to appear at equality, not
  // just beyond it.
  for (int coins : {cheapest - 1, cheapest, cheapest + 500}) {
    user().SetTotalCoin(coins);
    ShowAt(5);
    EXPECT_EQ(Shown("Canvas/MainScreen/Side/BtnShop/Notice"), coins >= cheapest) << coins;
    mainScreen->Hide();
    Run(0.5);
  }
}

TEST_F(MainScreenTest, TheWheelNoticeShowsOnceTheFreeSpinWaitIsOver) {
  struct Case {
    bool left;
    int secondsAgo;
    int remain;
    bool notice;
    int remainAfter;
  };
  // With no quit time stored, the notice shows and the remainder stays 0. After 10 of 100 seconds,
  // 90 remain and there is no notice; after 200 of 100 the wait is over and the remainder becomes
  // -1.
  for (Case c : {Case{false, 0, 0, true, 0}, {true, 10, 100, false, 90}, {true, 200, 100, true, -1}}) {
    SCOPED_TRACE(c.secondsAgo);
    user().timeOnQuitSpinner = c.left ? DateTime::Now().AddTicks(-int64_t(c.secondsAgo) * DateTime::kTicksPerSecond)
                                      : DateTime::MinValue();
    user().remainSpinTime = c.remain;
    ShowAt(5);
    EXPECT_EQ(Shown("Canvas/MainScreen/Side/BtnLuckySpin/Notice"), c.notice);
    EXPECT_EQ(user().remainSpinTime, c.remainAfter);
    mainScreen->Hide();
    Run(0.5);
  }
  // Showing again soon after counts only the new seconds, not the whole wait once more.
  user().timeOnQuitSpinner = DateTime::Now().AddTicks(-10 * DateTime::kTicksPerSecond);
  // The first show takes off 10 and leaves about 90, the second may take off one more. Subtracting
  // the full wait twice would leave about 80 and fail the check for 89.
  user().remainSpinTime = 100;
  ShowAt(5);
  mainScreen->Hide();
  Run(0.5);
  ShowAt(5);
  EXPECT_GE(user().remainSpinTime, 89);
}

TEST_F(MainScreenTest, ThePlayButtonPulsesWhileTheScreenIsUp) {
  ShowAt(2);
  auto* pulse = driver->Find("Canvas/MainScreen/Bottom/BtnPlay")->GetComponent<UIPulse>();
  // Counted as a difference, because the button may already have pulsed while ShowAt was running.
  const int first = pulse->pulses();
  Run(4.1);
  EXPECT_EQ(pulse->pulses() - first, 2);
}

}  // namespace
}  // namespace tt
