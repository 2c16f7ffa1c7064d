#pragma once
// Screens that come with later work (shop, lucky wheel, random gift, the selection screens, the
// drag mode). Whoever builds one plugs it in here; until then the buttons that lead to it stay
// hidden instead of leading nowhere. Held by the running App, so each test starts with none.
#include <functional>

namespace tt {

struct ScreenFeatures {
  // The decoration shop answers the InShop state.
  bool shop = false;
  // The lucky wheel answers the LuckySpin state.
  bool luckyWheel = false;
  // Something listens to OnGetRandomGift.
  bool randomGift = false;
  // The drag levels can be played (the drag offer and the drag mode button).
  bool dopMode = false;
  // Open the premium story selection / the drag level selection.
  std::function<void()> openPremiumSelection;
  std::function<void()> openDopSelection;
  // Open the main level list (replaying won levels).
  std::function<void()> openLevelSelection;

  static ScreenFeatures& Current();
};

}  // namespace tt
