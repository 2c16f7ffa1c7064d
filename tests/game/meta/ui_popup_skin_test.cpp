/*
 * Works the skin shop through its cells' handlers and through taps, then reads the outcome from
 * the catalog items, the player's coins, the change events and the save on disk. Videos are
 * answered by a hook in the fixture with the outcome a test sets. Cells are filled over several
 * frames, so a test goes through Open before it touches one. Tests that open the shop more than
 * once close it first and let about half a second pass, because unlocking by wins and the
 * first-visit hint are decided on opening.
 */
#include "game/meta/ui_popup_skin.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/screenshot_recorder.h"
#include "game/data/game_data.h"
#include "game/data/game_data_codec.h"
#include "game/meta/meta_ads.h"
#include "game/meta/ui_skin_child.h"
#include "game/ui/ui_toast.h"
#include "game/util/file_extend.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/kept_shot.h"

namespace tt {
namespace {

class ShopTest : public test::ScreensTest {
 protected:
  explicit ShopTest(bool withDisplay = false) : ScreensTest(withDisplay) {
    // The base fixture scripts ScreenAds, while the shop asks through MetaAds, so that is hooked
    // here as well. The answer comes inside the request itself, which lets a test check the result
    // of Ins_OnBuy without stepping a frame.
    MetaAds::Current().showVideoReward = [this](MetaAds::Done done, const std::string& p, const std::string& i) {
      videos.push_back(p + "|" + i);
      if (done) done(videoOutcome);
    };
    MetaAds::Current().showNotice = [this](int e) { notices.push_back(e); };
    shop = UIPopupSkin::Create(*canvas->transform());
    GameStateManager::Idle();
    app.RunFrames(2);
  }
  // Opens the shop and lets the one-cell-per-frame fill finish; fails loudly if it never does.
  void Open() {
    GameStateManager::InShop();
    shop->Show();
    // A shop that is already filled steps no frames here. The limit of 400 frames is a little
    // under seven seconds at 60 frames a second.
    for (int i = 0; i < 400 && !shop->filled(); ++i) app.RunFrames(1);
    ASSERT_TRUE(shop->filled()) << "the shop never finished filling its cells";
    Run(0.5);
  }
  UISkinChild* Cell(DecorKind kind, int index) { return shop->cells(kind).at(index); }
  ItemData* Item(DecorKind kind, int index) { return decor::Items(kind).at(index); }
  // The wall entries of the save file as it is on disk now.
  std::unique_ptr<GameData> Saved() { return FileExtend::LoadData<GameData>(DataManager::kFileName); }

  UIPopupSkin* shop = nullptr;
  std::vector<std::string> videos;
  std::vector<int> notices;
  int videoOutcome = MetaAds::kShowSuccess;
};

TEST_F(ShopTest, EveryTabHasACellPerItemAndTheFirstItemIsOwnedAndInUse) {
  Open();
  for (DecorKind kind : kDecorKinds) {
    SCOPED_TRACE(decor::Name(kind));
    ASSERT_EQ(shop->cells(kind).size(), decor::Items(kind).size());
    // Checked before Cell(kind, 0), where at() would throw on an empty list.
    ASSERT_FALSE(shop->cells(kind).empty());
    EXPECT_EQ(Cell(kind, 0)->item(), Item(kind, 0));
    EXPECT_TRUE(Cell(kind, 0)->selectedObj->activeSelf());
  }
  // Opening again with unchanged catalogs keeps the same cells.
  const UISkinChild* first = Cell(DecorKind::Window, 2);
  shop->Hide();
  Run(0.5);
  Open();
  EXPECT_EQ(Cell(DecorKind::Window, 2), first);
}

TEST_F(ShopTest, BuyingWithCoins) {
  struct Case {
    int extra;  // coins above (or below) the price
    bool bought;
  };
  // With a price of 100 the three rounds start with 99, 100 and 150 coins. The first is refused
  // and keeps its 99; the others buy the wall and are left with 0 and 50, so having exactly the
  // price is enough.
  for (Case c : {Case{-1, false}, {0, true}, {50, true}}) {
    SCOPED_TRACE(c.extra);
    Open();
    UISkinChild* cell = Cell(DecorKind::Wall, 1);
    ItemData* item = cell->item();
    // All rounds share one wall, so ownership and the current skin are put back each time, or an
    // earlier purchase would pass for this one. This comes after Open because opening can itself
    // unlock a coin item by wins.
    item->isUnlocked = false;
    DataManager::SetCurrentSkin(DataManager::SkinsAsset()->list.front().get());
    ASSERT_EQ(item->_unlockType, UnlockType::Gold);
    user().coin = item->_unlockPrice + c.extra;
    cell->Ins_OnBuy();
    Run(0.2);
    EXPECT_EQ(item->isUnlocked, c.bought);
    EXPECT_EQ(DataManager::CurrentSkin() == item, c.bought);
    EXPECT_EQ(user().coin, c.bought ? c.extra : item->_unlockPrice + c.extra);
    if (!c.bought) {
      EXPECT_EQ(UIToast::toastType(), ToastType::Notification);
    } else {
      // Nothing here quits or pauses the game, so the purchase itself has to have written the
      // file.
      auto saved = Saved();
      ASSERT_TRUE(saved);
      bool found = false;
      for (const SaveData& s : saved->walls) found = found || (s.id == item->id && s.isUnlocked && s.isSelected);
      EXPECT_TRUE(found) << "the bought wall is not in the save as owned and in use";
      EXPECT_TRUE(cell->selectedObj->activeSelf());
    }
    shop->Hide();
    Run(0.5);
  }
}

TEST_F(ShopTest, AGoldItemOpensByWinsExactlyAtItsPrice) {
  ItemData* item = Item(DecorKind::Chair, 1);
  item->isUnlocked = false;
  item->_unlockPrice = 10;
  const int coinsBefore = user().coin;
  user().totalWin = 9;
  Open();
  EXPECT_FALSE(item->isUnlocked);
  EXPECT_TRUE(Cell(DecorKind::Chair, 1)->coinBtn()->gameObject()->activeSelf());
  shop->Hide();
  Run(0.5);
  // Set while the shop is closed: the next Open compares the wins with the price. 9 wins against a
  // price of 10 left the chair locked, and 10 open it.
  user().totalWin = 10;
  Open();
  EXPECT_TRUE(item->isUnlocked);
  // Unlocking by wins only makes the chair owned. Unlike a purchase it neither equips the item nor
  // takes coins, so the cell offers the equip button in place of the price.
  EXPECT_FALSE(item->isSelected);
  EXPECT_EQ(user().coin, coinsBefore);
  EXPECT_TRUE(Cell(DecorKind::Chair, 1)->btnEquipe->gameObject()->activeSelf());
  EXPECT_FALSE(Cell(DecorKind::Chair, 1)->coinBtn()->gameObject()->activeSelf());
}

TEST_F(ShopTest, EquipMakesTheItemCurrentTellsTheRoomAndSaves) {
  ItemData* lamp = Item(DecorKind::Lamp, 2);
  lamp->isUnlocked = true;
  Open();
  ItemData* told = nullptr;
  // The handler writes to a local variable, so it is unsubscribed, by the same canvas key, before
  // the test ends.
  LampsAsset::OnChanged().Subscribe(canvas, [&](LampData* d, std::vector<LampData*>) { told = d; });
  Cell(DecorKind::Lamp, 2)->Ins_OnEquipe();
  EXPECT_EQ(told, lamp);
  EXPECT_EQ(DataManager::CurrentLamp(), lamp);
  EXPECT_FALSE(Item(DecorKind::Lamp, 0)->isSelected);
  auto saved = Saved();
  ASSERT_TRUE(saved);
  bool found = false;
  for (const SaveData& s : saved->lamps) found = found || (s.id == lamp->id && s.isSelected);
  EXPECT_TRUE(found);
  LampsAsset::OnChanged().UnsubscribeAll(canvas);
}

TEST_F(ShopTest, AVideoOpensAnItemOnlyWhenWatched) {
  DecorKind kind = DecorKind::Window;
  int index = -1;
  // The loop runs to the end, so the last video item is the one used. Its index field also serves
  // as its position in the catalog, both for Item and for Cell.
  for (ItemData* i : decor::Items(kind))
    if (i->_unlockType == UnlockType::Ads) index = i->index;
  ASSERT_GE(index, 0) << "the window catalog has no item opened by video";
  ItemData* item = Item(kind, index);
  // Success comes last because only isUnlocked is reset between rounds. Once the window has become
  // current it stays so, and a failing round after that would find it still in use.
  for (int outcome : {7 /* failed */, 11 /* cancelled */, 13 /* not available */, MetaAds::kShowSuccess}) {
    SCOPED_TRACE(outcome);
    item->isUnlocked = false;
    videoOutcome = outcome;
    Open();
    Cell(kind, index)->Ins_OnBuy();
    ASSERT_FALSE(videos.empty());
    // The hook joins placement and item with a bar, so the window at index 3 gives
    // "unlock_windows_3|default".
    EXPECT_EQ(videos.back(), "unlock_windows_" + std::to_string(index) + "|default");
    const bool watched = outcome == MetaAds::kShowSuccess;
    EXPECT_EQ(item->isUnlocked, watched);
    EXPECT_EQ(DataManager::CurrentWindow() == item, watched);
    if (!watched) EXPECT_EQ(notices.back(), outcome);
    shop->Hide();
    Run(0.5);
  }
}

TEST_F(ShopTest, APreviewedWallGivesWayToTheEquippedOneOnClose) {
  Open();
  SkinData* equipped = DataManager::CurrentSkin();
  ItemData* shown = nullptr;
  SkinsAsset::OnChanged().Subscribe(canvas, [&](SkinData* d, std::vector<SkinData*>) { shown = d; });
  // Selecting a wall sends the change event with the previewed item but leaves CurrentSkin alone.
  // Listeners therefore show a wall that is not equipped, until closing sends the event again with
  // the equipped one.
  Cell(DecorKind::Wall, 3)->Ins_OnSelected();
  EXPECT_EQ(shown, Item(DecorKind::Wall, 3));
  EXPECT_EQ(shop->currentSkinData(), Item(DecorKind::Wall, 3));
  EXPECT_EQ(DataManager::CurrentSkin(), equipped);
  shop->Ins_BtnBack();
  EXPECT_EQ(shown, equipped);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle);
  SkinsAsset::OnChanged().UnsubscribeAll(canvas);
}

// The shop drawn: each tab shows its own items, in both languages; the pictures are kept in
// $TT_SHOT_DIR when it is set, for a look by eye.
class ShopPictures : public ShopTest {
 protected:
  ShopPictures() : ShopTest(true) {}
  // Returns the picture's bytes, so comparing two results compares the whole frames.
  std::string Shot(const std::string& name) {
    return tt::test::KeptShot(app, dir, name);
  }
};

TEST_F(ShopPictures, EachTabShowsItsOwnItems) {
  for (const char* lang : {"en-UK", "vi-VN"}) {
    LocalizedManager::SetOverrideLanguage(lang);
    Run(0.2);
    Open();
    // Started afresh for each language, so a tab is compared only with earlier tabs in the same
    // language: 28 pairs for eight tabs.
    std::vector<std::string> seen;
    for (int tab = 0; tab < 8; ++tab) {
      shop->ChangeTab(tab);
      Run(0.3);
      const std::string png = Shot(std::string("shop_") + lang + "_" + std::to_string(tab));
      ASSERT_FALSE(png.empty());
      for (size_t other = 0; other < seen.size(); ++other)
        EXPECT_NE(png, seen[other]) << "tab " << tab << " looks like tab " << other;
      seen.push_back(png);
    }
    shop->Hide();
    Run(0.5);
  }
}

}  // namespace
}  // namespace tt

namespace tt {
namespace {

// The shop hint of the first visit at level 4: everything dims but the buy button of a wall the
// player can afford, and the shop is held until it is bought.
TEST_F(ShopTest, TheFirstVisitsHintHoldsTheShopUntilItsWallIsBought) {
  user().level = UIPopupSkin::kHintLevel;
  user().coin = 1000;
  Open();
  ItemData* wall = shop->hintItem();
  ASSERT_TRUE(wall);
  EXPECT_EQ(wall, Item(DecorKind::Wall, 1));
  EXPECT_TRUE(Shown("Canvas/Shop/HintCover"));
  EXPECT_FALSE(driver->IsTappable("Canvas/Shop/Card/BtnBack")) << "the cover lets nothing else be tapped";
  EXPECT_FALSE(shop->btnBack->interactable());
  EXPECT_FALSE(Cell(DecorKind::Wall, 2)->coinBtn()->interactable());
  // Called directly, past both the cover and the disabled button, to show that the handler itself
  // refuses to close while the hint stands.
  shop->Ins_BtnBack();
  Run(0.5);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::InShop);

  // During the hint the wall's own buy button hangs under the cover, so it is tapped by this path
  // and not by its cell's.
  Tap("Canvas/Shop/HintCover/BtnGold");
  Run(0.3);
  EXPECT_TRUE(wall->isUnlocked);
  EXPECT_EQ(user().coin, 1000 - wall->_unlockPrice);
  EXPECT_EQ(shop->hintItem(), nullptr);
  EXPECT_FALSE(Shown("Canvas/Shop/HintCover"));
  EXPECT_TRUE(shop->btnBack->interactable());
  EXPECT_TRUE(Cell(DecorKind::Wall, 2)->coinBtn()->interactable());
  EXPECT_EQ(Cell(DecorKind::Wall, 1)->coinBtn()->transform()->parent(), Cell(DecorKind::Wall, 1)->transform())
      << "the button went back into its cell";
  // Bought once, never again.
  Tap("Canvas/Shop/Card/BtnBack");
  Run(0.6);
  Open();
  // The level is still kHintLevel, so what keeps the hint away this time is the wall already
  // bought.
  EXPECT_EQ(shop->hintItem(), nullptr);
}

TEST_F(ShopTest, NoHintWhereItCouldNotBeFollowed) {
  struct Case {
    const char* why;
    int level;
    int32_t coins;
    size_t walls;  // the wall catalog cut to this many items
    std::string says;
  };
  // The case with the cut catalog has to be last, since the items dropped by resize do not come
  // back for a later round.
  for (const Case& c : {Case{"past the hint's level", 5, 1000, 9, ""},
                        {"too few coins for any wall", 4, 10, 9, "no wall to point the shop hint at"},
                        {"a wall catalog of only its first item", 4, 1000, 1, "no wall to point the shop hint at"}}) {
    SCOPED_TRACE(c.why);
    user().level = c.level;
    user().coin = c.coins;
    // The min keeps resize from growing a shorter list, which would add empty entries.
    DataManager::SkinsAsset()->list.resize(std::min(c.walls, DataManager::SkinsAsset()->list.size()));
    // The log count carries over between rounds and two cases expect the same message. If the
    // second leaves it at 1, the third must bring it to 2.
    const int before = c.says.empty() ? 0 : LogCount(c.says);
    Open();
    EXPECT_EQ(shop->hintItem(), nullptr);
    EXPECT_FALSE(Shown("Canvas/Shop/HintCover"));
    if (!c.says.empty()) EXPECT_GT(LogCount(c.says), before);
    shop->Ins_BtnBack();
    Run(0.6);
    EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle);
  }
}

}  // namespace
}  // namespace tt
