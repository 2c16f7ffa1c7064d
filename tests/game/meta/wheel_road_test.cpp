// The whole way in the running game, tapped as a player taps: four levels won (the shop opens at
// the fourth), a wall picture bought and put up in the room, the wheel's free spin and its reward
// claimed, all in the save; then two more starts with the calendar moved on, the free spin
// counting down across them and coming round again.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/render/display.h"
#include "engine/render/screenshot_recorder.h"
#include "engine/ui/button.h"
#include "game/meta/lucky_spin.h"
#include "game/meta/room_decor_manager.h"
#include "game/meta/ui_popup_skin.h"
#include "game/util/date_time_converter.h"
#include "tests/game/flow/flow_fixture.h"
#include "tests/support/kept_shot.h"

namespace tt {
namespace {

using test::GameLaunch;

constexpr const char* kResultShop = "GameCanvas/GameOver/Win/BtnShop";
constexpr const char* kOfferNoThanks = "GameCanvas/GameOver/Offer/Card/BtnNoThanks";
constexpr const char* kDopOfferNoThanks = "GameCanvas/GameOver/DOPOffer/Card/BtnNoThanks";
constexpr const char* kWalls = "GameCanvas/Shop/Card/Scroll0/Viewport/Content/";
constexpr const char* kShopBack = "GameCanvas/Shop/Card/BtnBack";
constexpr const char* kMainWheel = "GameCanvas/MainScreen/Side/BtnLuckySpin";
constexpr const char* kWheelNotice = "GameCanvas/MainScreen/Side/BtnLuckySpin/Notice";
constexpr const char* kSpin = "GameCanvas/LuckySpin/Buttons/BtnSpin";
constexpr const char* kWheelBack = "GameCanvas/LuckySpin/BtnBack";
constexpr const char* kClaim = "GameCanvas/RewardPopup/Card/BtnClaim";

class WheelRoadTest : public test::FlowTest {
 protected:
  // A launch whose calendar is the test's: it moves only when the test moves it.
  GameLaunch& Start() {
    GameLaunch& g = Launch();
    DateTime::SetWallClock([clock = now] { return *clock; });
    return g;
  }
  // Plays the level on screen with right answers until its result shows.
  void WinLevel(GameLaunch& g) {
    ASSERT_TRUE(g.StepUntil([&] {
      const GameState s = GameStateManager::CurrentState();
      if (s == GameState::Complete) return true;
      if (const std::string right = g.ShownAnswer(true); !right.empty()) g.driver->TapAndStep(right);
      return false;
    }, 60, "a won level"));
  }
  ItemData* RoomWall() {
    GameObject* room = GameObject::Find("Home/Room");
    return room && room->GetComponent<RoomDecorManager>() ? room->GetComponent<RoomDecorManager>()->shown(DecorKind::Wall)
                                                          : nullptr;
  }

  // The frame on screen as PNG bytes (kept in $TT_SHOT_DIR when it is set).
  std::string Shot(GameLaunch& g, const std::string& name) {
    return tt::test::KeptShot(g.app, dir, name);
  }

  std::shared_ptr<int64_t> now = std::make_shared<int64_t>(1'700'000'000'000'000);
};

TEST_F(WheelRoadTest, FourWinsAWallPutUpAFreeSpinClaimedAndTheNextSpinComesRoundAcrossStarts) {
  GameLaunch& g = Start();
  ASSERT_TRUE(g.Tap(GameLaunch::kConsentAllow));
  ASSERT_TRUE(g.StepUntilState(GameState::Idle));
  ASSERT_TRUE(g.Tap(GameLaunch::kMainPlay));
  for (int level = 1; level <= 4; ++level) {
    SCOPED_TRACE(level);
    WinLevel(g);
    // The plain coins; at the fourth level the result sends the player to the shop instead.
    // The plain coins; at the fourth level the result sends the player to the shop instead. An
    // offer of another mode may come up over the result first: no thanks.
    const char* way = level < 4 ? GameLaunch::kContinue : kResultShop;
    const GameState next = level < 4 ? GameState::Next : GameState::InShop;
    ASSERT_TRUE(g.StepUntil([&] {
      if (GameStateManager::CurrentState() == next) return true;
      for (const char* p : {kOfferNoThanks, kDopOfferNoThanks, way})
        if (g.driver->IsTappable(p)) {
          g.driver->TapAndStep(p);
          break;
        }
      return false;
    }, 30, "the way on from the result"));
  }
  UserData* user = DataManager::UserData();
  EXPECT_EQ(user->level, 4);
  UIPopupSkin* shop = UIPopupSkin::instance();
  ASSERT_TRUE(g.StepUntil([shop] { return shop->filled(); }, 10, "the shop's cells"));

  // A wall bought with the coins won is up at once; put away and up again with the equip button.
  ItemData* wall = decor::Items(DecorKind::Wall).at(1);
  const int32_t coins = user->coin;
  ASSERT_GE(coins, wall->_unlockPrice) << "four wins should pay for the cheapest wall";
  auto* display = &g.app.AddModule<Display>(DisplayOptions{});
  display->drawFrames = false;
  // The first visit's hint holds the shop on the wall to buy.
  ASSERT_TRUE(g.StepUntil([shop] { return shop->hintItem() != nullptr; }, 5, "the shop hint"));
  EXPECT_EQ(shop->hintItem(), wall);
  EXPECT_FALSE(g.driver->IsTappable(kShopBack));
  ASSERT_TRUE(g.Tap("GameCanvas/Shop/HintCover/BtnGold"));
  g.Run(0.3);
  EXPECT_EQ(user->coin, coins - wall->_unlockPrice);
  EXPECT_EQ(DataManager::CurrentSkin(), wall);
  EXPECT_EQ(RoomWall(), wall);
  ASSERT_TRUE(g.Tap(std::string(kWalls) + "Cell_wall_0/BtnEquip"));
  g.Run(0.3);
  EXPECT_NE(RoomWall(), wall);
  ASSERT_TRUE(g.Tap(std::string(kShopBack)));
  ASSERT_TRUE(g.StepUntilState(GameState::Idle));
  g.Run(0.6);
  const std::string bare = Shot(g, "room_bare");
  ASSERT_TRUE(g.Tap("GameCanvas/MainScreen/Side/BtnShop"));
  ASSERT_TRUE(g.StepUntil([shop] { return shop->filled(); }, 10, "the shop's cells"));
  ASSERT_TRUE(g.Tap(std::string(kWalls) + "Cell_wall_1/BtnEquip"));
  ASSERT_TRUE(g.Tap(std::string(kShopBack)));
  ASSERT_TRUE(g.StepUntilState(GameState::Idle));
  g.Run(0.6);
  EXPECT_EQ(RoomWall(), wall);
  EXPECT_NE(Shot(g, "room_hung"), bare) << "the room looks the same with the new wall";

  // The wheel: a free spin on the first visit, its reward claimed and saved.
  ASSERT_TRUE(g.driver->IsVisible(kWheelNotice)) << "the main screen flags the free spin";
  ASSERT_TRUE(g.Tap(kMainWheel));
  ASSERT_TRUE(g.StepUntilState(GameState::LuckySpin)) << "the wheel's button opened something else";
  LuckySpin* wheel = LuckySpin::instance();
  ASSERT_TRUE(wheel);
  const int32_t coinsBefore = user->coin;
  ASSERT_TRUE(g.Tap(kSpin));
  ASSERT_TRUE(wheel->isSpinning());
  ASSERT_TRUE(g.StepUntil([] { return DataManager::UserData()->TotalSpinTime() == 1; }, wheel->timeSpin + 2, "the wheel to stop"));
  const LuckySpinReward won = *wheel->currentReward();
  ASSERT_TRUE(g.Tap(kClaim, 3));
  g.Run(1.5);
  ASSERT_TRUE(g.Tap(kWheelBack));
  ASSERT_TRUE(g.StepUntilState(GameState::Idle));
  g.Run(0.5);
  {
    auto saved = ReadSave();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->user->totalSpinTime, 1);
    if (won.rewardsTypes == LuckyRewardsTypes::Coins) {
      EXPECT_EQ(saved->user->coin, coinsBefore + won.rewardAmount);
    } else {
      ASSERT_TRUE(won.item);
      EXPECT_TRUE(won.item->isUnlocked) << "the won item is owned";
      DecorKind kind{};
      ASSERT_TRUE(DecorKindOf(won.rewardsTypes, &kind));
      EXPECT_EQ(decor::Current(kind), won.item) << "the won item is put in the room";
    }
    EXPECT_GT(saved->user->remainSpinTime, 0);
    EXPECT_NE(saved->user->timeOnQuitSpinner, DateTime::MinValue());
  }
  const int32_t cooldown = wheel->spinAsset->timeBetweenTwoFreeSpinInSeconds;

  // Ten minutes later, a new start: the wait has gone on while the game was closed.
  *now += 600'000'000;
  GameLaunch& later = Start();
  ASSERT_TRUE(later.StepUntilTappable(GameLaunch::kMainPlay, 20));
  const int32_t left = DataManager::UserData()->RemainSpinTime();
  EXPECT_LE(left, cooldown - 600);
  EXPECT_GT(left, cooldown - 600 - 60);
  EXPECT_FALSE(later.driver->IsVisible(kWheelNotice));
  ASSERT_TRUE(later.Tap(kMainWheel));
  ASSERT_TRUE(later.StepUntilState(GameState::LuckySpin));
  later.Run(0.5);
  EXPECT_NE(later.driver->GetText("GameCanvas/LuckySpin/Timer/Text").find("m "), std::string::npos)
      << later.driver->GetText("GameCanvas/LuckySpin/Timer/Text");
  // Pressed anyway: nothing turns.
  ASSERT_TRUE(later.Tap(kSpin));
  EXPECT_FALSE(LuckySpin::instance()->isSpinning());
  ASSERT_TRUE(later.Tap(kWheelBack));
  ASSERT_TRUE(later.StepUntilState(GameState::Idle));
  later.Run(0.3);

  // Past the rest of the wait: the next start offers the free spin again.
  *now += int64_t{cooldown} * 1'000'000;
  GameLaunch& again = Start();
  ASSERT_TRUE(again.StepUntilTappable(GameLaunch::kMainPlay, 20));
  EXPECT_TRUE(again.driver->IsVisible(kWheelNotice));
  ASSERT_TRUE(again.Tap(kMainWheel));
  ASSERT_TRUE(again.StepUntilState(GameState::LuckySpin));
  ASSERT_TRUE(again.Tap(kSpin));
  EXPECT_TRUE(LuckySpin::instance()->isSpinning());
}

}  // namespace
}  // namespace tt
