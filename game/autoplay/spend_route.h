#pragma once
// The autoplay bot spending what it wins (--spend). After each win it leaves the next level
// through the pause, and at home it opens the shop, buys the cheapest item it can afford (or
// equips one its wins opened, or opens one by a rewarded video), then takes the wheel's free spin
// when the main screen says one is ready and claims the reward. Everything goes through taps on
// widget paths; the screens are only read to choose what to tap.
//
//   SpendRoute spend(driver);
//   spend.OnWin();                          // on Complete
//   if (spend.Decide(state)) return true;   // before the bot's own moves
#include <cstdint>
#include <set>
#include <string>

#include "game/bus/game_state.h"

namespace tt {

class UITestDriver;
struct ItemData;

class SpendRoute {
 public:
  static constexpr const char* kMainPlay = "GameCanvas/MainScreen/Bottom/BtnPlay";
  static constexpr const char* kMainShop = "GameCanvas/MainScreen/Side/BtnShop";
  static constexpr const char* kMainWheel = "GameCanvas/MainScreen/Side/BtnLuckySpin";
  static constexpr const char* kWheelNotice = "GameCanvas/MainScreen/Side/BtnLuckySpin/Notice";
  static constexpr const char* kPause = "GameCanvas/InGame/TopBar/BtnPause";
  static constexpr const char* kPauseHome = "GameCanvas/Pause/Card/BtnHome";
  static constexpr const char* kShopBack = "GameCanvas/Shop/Card/BtnBack";
  static constexpr const char* kShopTab = "GameCanvas/Shop/Card/Tabs/Tab";       // + tab
  static constexpr const char* kShopScroll = "GameCanvas/Shop/Card/Scroll";      // + tab + /Viewport/Content/<cell>
  static constexpr const char* kShopHintButton = "GameCanvas/Shop/HintCover/BtnGold";
  static constexpr const char* kWheelSpin = "GameCanvas/LuckySpin/Buttons/BtnSpin";
  static constexpr const char* kWheelBack = "GameCanvas/LuckySpin/BtnBack";
  static constexpr const char* kRewardClaim = "GameCanvas/RewardPopup/Card/BtnClaim";

  explicit SpendRoute(UITestDriver& driver) : _driver(driver) {}

  // A level was won: spend before the next one.
  void OnWin() { _pending = true; }
  // Spending still to do (the run waits for it after its last win).
  bool busy() const { return _pending; }
  // One tap on the way through the shop and the wheel; false when it has nothing to do now.
  bool Decide(GameState state);
  // The shop's first-visit hint holds the player until its wall is bought: the bot buys it.
  bool TapShopHint();
  // Whether the state is the route's alone (the bot makes no moves of its own there).
  bool Owns(GameState state) const;

  int items() const { return _items; }  // bought, opened or equipped in the shop
  int spins() const { return _spins; }  // wheel spins made

 private:
  bool AtHome();
  bool InShop();
  bool AtWheel();
  // The path of a shop cell's button; empty when the cell is not on the shop.
  std::string CellButton(int tab, const ItemData* item, const char* button) const;
  void Done();

  UITestDriver& _driver;
  bool _pending = false;
  bool _leaving = false;     // paused to go home
  bool _shopDone = false;
  bool _wheelDone = false;
  // In the shop: the item tapped, how (its button), and whether a video was tried this visit.
  const ItemData* _target = nullptr;
  std::string _action;
  bool _triedVideo = false;
  std::set<std::string> _equipped;  // ids of items the bot put in the room
  // On the wheel.
  bool _spinTapped = false;
  int32_t _spinsAtTap = 0;
  bool _counted = false;
  bool _claimed = false;
  int _items = 0;
  int _spins = 0;
};

}  // namespace tt
