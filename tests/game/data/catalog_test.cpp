/*
 * Checks the item catalogs, the loaders that fill them and the game configuration. Catalog rules
 * are tried on small lists built in memory, while loader tests write JSON into the fixture's
 * directory and look for the resulting messages with LogCount. One test reads the shipped content
 * itself, so an edit to that content can make it fail. Current() is more than a getter, as it may
 * unlock and select the first item, and several tests depend on where it is called.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "game/data/content_loader.h"
#include "game/util/file_extend.h"
#include "tests/game/data/data_test_app.h"

namespace tt {
namespace {

using test::DataTest;
using ::testing::ElementsAre;

class CatalogTest : public DataTest {
 protected:
  // A window catalog of n items; none selected or unlocked unless set.
  WindowsAsset Catalog(int n) {
    WindowsAsset c;
    for (int i = 0; i < n; ++i) {
      auto item = std::make_shared<WindowsData>();
      // The id is what saved records are matched by, and the name must not be empty or the item
      // could not become current.
      item->id = "window_" + std::to_string(i);
      item->name = item->id;
      item->index = i;
      c.list.push_back(item);
    }
    return c;
  }
};

TEST_F(CatalogTest, CurrentIsTheLastSelectedAndUnlockedItemOrElseTheFirst) {
  WindowsAsset c = Catalog(4);
  // With nothing selected, the call falls back to the first item and also unlocks and selects it,
  // as the next two checks show.
  ASSERT_EQ(c.Current(), c.list[0].get());
  EXPECT_TRUE(c.list[0]->isUnlocked);
  EXPECT_TRUE(c.list[0]->isSelected);

  WindowsAsset d = Catalog(4);
  // Items 1 and 2 both qualify, so the later one wins; item 3 comes later still but is locked.
  for (int i : {1, 2}) d.list[i]->isSelected = d.list[i]->isUnlocked = true;
  d.list[3]->isSelected = true;  // selected but not owned: never current
  EXPECT_EQ(d.Current(), d.list[2].get());

  // An item without a name is not a usable current item.
  WindowsAsset e = Catalog(2);
  e.list[1]->isSelected = e.list[1]->isUnlocked = true;
  e.list[1]->name = "";
  EXPECT_EQ(e.Current(), e.list[0].get());

  WindowsAsset empty;
  EXPECT_EQ(empty.Current(), nullptr);
}

TEST_F(CatalogTest, MakingAnItemCurrentMovesTheSelectionAndTellsListeners) {
  WindowsAsset c = Catalog(3);
  c.list[1]->isUnlocked = true;
  std::vector<std::pair<WindowsData*, size_t>> events;
  WindowsAsset::OnChanged().Subscribe([&](WindowsData* d, std::vector<WindowsData*> unlocked) { events.emplace_back(d, unlocked.size()); });
  // This call unlocks and selects item 0, so that there is a selection to move and a second
  // unlocked item to count.
  WindowsData* first = c.Current();
  c.SetCurrent(c.list[1].get());
  c.SetCurrent(c.list[1].get());  // again: nothing
  EXPECT_FALSE(first->isSelected);
  EXPECT_TRUE(c.list[1]->isSelected);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, c.list[1].get());
  // The two unlocked items are item 0, through Current(), and item 1, set by hand.
  EXPECT_EQ(events[0].second, 2u);
  // Another catalog type has its own event.
  int walls = 0;
  SkinsAsset::OnChanged().Subscribe([&](SkinData*, std::vector<SkinData*>) { ++walls; });
  // SetChanged raises the event without moving the selection, so item 2 is reported but stays
  // unselected.
  c.SetChanged(c.list[2].get());
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(walls, 0);
  EXPECT_FALSE(c.list[2]->isSelected);
}

TEST_F(CatalogTest, SavedFormHoldsOnlyTouchedItemsAndMergesBack) {
  WindowsAsset c = Catalog(5);
  // Touches item 0 by unlocking and selecting it, which is why it is the first of the two saved
  // records.
  c.Current();
  c.list[3]->unlockPay = 40;
  c.list[3]->count = 2;
  c.list[3]->_unlockPrice = 900;
  auto saved = c.itemSaveList();
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].id, "window_0");
  EXPECT_TRUE(saved[0].isUnlocked && saved[0].isSelected);
  EXPECT_EQ(saved[1].id, "window_3");
  EXPECT_EQ(saved[1].unlockPay, 40);
  // Only the carried fields: the rest are the record's defaults.
  EXPECT_EQ(saved[1].unlockType, UnlockType::Gem);
  // The 900 set on the item is not carried over; the record shows its default price. The same goes
  // for the index, which is 0 here although the item's own is 3.
  EXPECT_EQ(saved[1].unlockPrice, 1);
  EXPECT_FALSE(saved[1].name.has_value());
  EXPECT_EQ(saved[1].index, 0);

  WindowsAsset fresh = Catalog(5);
  fresh.list[0]->isUnlocked = fresh.list[0]->isSelected = true;  // as configured
  SaveData unknown;
  unknown.id = "window_99";
  unknown.isUnlocked = true;
  SaveData two;
  two.id = "window_2";
  two.isUnlocked = true;
  two.isSelected = true;
  // The merge goes by id, not position. The record for window_99 matches no item and must not stop
  // the one for window_2 behind it from being applied.
  fresh.ConvertToData({saved[1], unknown, two});
  EXPECT_EQ(fresh.list[3]->unlockPay, 40);
  EXPECT_FALSE(fresh.list[3]->isUnlocked);
  // A saved false never clears a configured true: two items end up selected, the later wins.
  EXPECT_TRUE(fresh.list[0]->isSelected);
  EXPECT_TRUE(fresh.list[2]->isSelected);
  EXPECT_EQ(fresh.Current(), fresh.list[2].get());
}

TEST_F(CatalogTest, DeveloperOperationsUnlockLockAndReset) {
  WindowsAsset c = Catalog(3);
  c.UnlockAll();
  EXPECT_TRUE(c.list[2]->isUnlocked);
  // UnlockAll works as a toggle: with everything unlocked, a second call locks the items again
  // except the first.
  c.UnlockAll();
  EXPECT_TRUE(c.list[0]->isUnlocked);
  EXPECT_FALSE(c.list[1]->isUnlocked);
  c.list[2]->unlockPay = 5;
  c.list[2]->isSelected = true;
  c.ResetData();
  EXPECT_EQ(c.list[2]->unlockPay, 0);
  EXPECT_FALSE(c.list[2]->isSelected);
  EXPECT_TRUE(c.list[0]->isUnlocked);
  EXPECT_EQ(c.GetNotUnlockedSkin().size(), 2u);
  // The single item here was never unlocked, yet it is not reported, so the first item does not
  // count as locked.
  EXPECT_TRUE(Catalog(1).GetNotUnlockedSkin().empty());
}

TEST_F(CatalogTest, ConfigAllCharactersPricesByPosition) {
  LampsAsset c;
  c.allThumbsTier1 = {"items/lamp/lamp_a", "items/lamp/lamp_b", "items/lamp/lamp_c"};
  c.allTemplates = {"decor/lamp_b_object", "decor/stray"};
  // Ids come from the last part of the thumbnail path, and prices rise by 100 per position, so
  // lamp_c in third place costs 300. A template is attached to the item whose id it contains;
  // "decor/stray" fits none and is logged.
  c.ConfigAllCharacters();
  ASSERT_EQ(c.list.size(), 3u);
  EXPECT_EQ(c.list[0]->id, "lamp_a");
  EXPECT_TRUE(c.list[0]->isUnlocked && c.list[0]->isSelected);
  EXPECT_FALSE(c.list[1]->isUnlocked);
  EXPECT_EQ(c.list[2]->_unlockPrice, 300);
  EXPECT_EQ(c.list[1]->itemObject, "decor/lamp_b_object");
  EXPECT_EQ(c.list[2]->main, "items/lamp/lamp_c");
  EXPECT_EQ(LogCount("'decor/stray' is not configable"), 1);
}

TEST_F(CatalogTest, ShippedContentLoadsCleanlyAndFollowsThePriceRule) {
  const DataContent c = ContentLoader::LoadAll(FileExtend::ContentDir());
  EXPECT_EQ(app.logger().errorCount(), 0u) << LogText();
  // Generic because the catalogs have different types. A failed ASSERT leaves just this lambda, so
  // the remaining catalogs are still checked.
  auto check = [](const auto& catalog, const char* kind) {
    ASSERT_GE(catalog->list.size(), 6u) << kind;
    EXPECT_TRUE(catalog->list[0]->isUnlocked && catalog->list[0]->isSelected) << kind;
    int ads = 0;
    for (size_t i = 0; i < catalog->list.size(); ++i) {
      const auto& item = *catalog->list[i];
      // Position 0 costs 100 and position 5 costs 600. Inserting an item in the middle of a
      // content file therefore means repricing those after it.
      EXPECT_EQ(item._unlockPrice, int32_t(100 * (i + 1))) << kind << i;
      EXPECT_EQ(item.main, std::string("items/") + kind + "/" + std::to_string(i));
      EXPECT_EQ(item.index, int32_t(i));
      ads += item._unlockType == UnlockType::Ads;
      if (i > 0) {
        EXPECT_FALSE(item.isUnlocked) << kind << i;
      }
    }
    EXPECT_GT(ads, 0) << kind;
  };
  check(c.skinsAsset, "wall");
  check(c.windowAsset, "window");
  check(c.floorAsset, "floor");
  check(c.ceillingAsset, "ceilling");
  check(c.carpetsAsset, "carpet");
  check(c.chairsAsset, "chair");
  check(c.tableAssets, "table");
  check(c.lampsAsset, "lamp");
  EXPECT_FALSE(c.levelAsset->allLevels.empty());
  EXPECT_FALSE(c.dopLevelAsset->allDopLevels.empty());
  EXPECT_LE(c.premiumAsset->allStories.size(), 5u);
  EXPECT_EQ(c.configAsset->gameConfig->maximumLevel, 35);
  EXPECT_EQ(c.configAsset->gameConfig->goldByAds(), 150);
}

TEST_F(CatalogTest, MalformedContentFilesFallBackToDefaultsWithTheFileNamed) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // Each reason is a fragment of the expected error message, so rewording a loader message means
  // changing it here as well.
  const Case cases[] = {
      {"{not json", "not valid JSON"},
      {R"({"items": []})", "has no items"},
      {R"({"items": [{"main": "x"}]})", "item 0: \"id\" is missing"},
      {R"({"items": [{"id": "a", "main": "x"}, {"id": "a", "main": "y"}]})", "used twice"},
      {R"({"items": [{"id": "a", "main": "x", "unlockPrice": "cheap"}]})", "\"unlockPrice\" must be a 32-bit integer"},
      {R"({"items": [{"id": "a", "main": "x", "unlockType": "Diamonds"}]})", "\"unlockType\" must be one of"},
      {R"([1, 2])", "must be an object"},
  };
  for (const Case& c : cases) {
    const auto file = dir / "chairs.json";
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the loader opens the file.
    std::ofstream(file) << c.text;
    // Without this the counts below would add up over the cases and exceed 1.
    log.clear();
    auto catalog = ContentLoader::LoadItemCatalog<ChairsAsset>(file, "chair");
    // One bad item discards the whole file: the result is the built-in catalog with a single
    // unlocked item, whose id is built from the kind, "chair" giving "chair_0".
    ASSERT_EQ(catalog->list.size(), 1u) << c.text;
    EXPECT_EQ(catalog->list[0]->id, "chair_0");
    EXPECT_TRUE(catalog->list[0]->isUnlocked);
    EXPECT_EQ(LogCount(file.string(), LogLevel::Error), 1) << c.text;
    EXPECT_EQ(LogCount(c.reason, LogLevel::Error), 1) << c.text << "\n" << LogText();
    EXPECT_EQ(LogCount("using the built-in default catalog"), 1);
  }
  auto missing = ContentLoader::LoadLevels(dir / "nothing.json");
  EXPECT_TRUE(missing->allLevels.empty());
  EXPECT_EQ(LogCount("nothing.json: cannot open the file; using an empty level list"), 1);
  // Six stories are one more than the limit. The list is rejected as a whole, not cut down to
  // five.
  std::ofstream(dir / "stories.json") << R"({"allStories": [{"index": 0, "storyName": "a", "premiumLevels": []},
      {"index": 1, "storyName": "b", "premiumLevels": []}, {"index": 2, "storyName": "c", "premiumLevels": []},
      {"index": 3, "storyName": "d", "premiumLevels": []}, {"index": 4, "storyName": "e", "premiumLevels": []},
      {"index": 5, "storyName": "f", "premiumLevels": []}]})";
  EXPECT_TRUE(ContentLoader::LoadStories(dir / "stories.json")->allStories.empty());
  EXPECT_EQ(LogCount("more than 5 stories"), 1);
}

TEST_F(CatalogTest, ConfigurationKeepsInitialValuesForBadSettings) {
  // Mixes good and bad settings in one file: a wrong kind or an unknown name affects that setting
  // alone, and maximumLevel still becomes 20.
  std::ofstream(dir / "config.json") << R"({"gameConfig": {"maximumLevel": 20, "_goldByAds": 0, "adUseInPlay": "yes",
                                          "rebornBy": "Gold", "typoSetting": 1}})";
  auto asset = ContentLoader::LoadConfig(dir / "config.json");
  GameConfig& g = *asset->gameConfig;
  EXPECT_EQ(g.maximumLevel, 20);
  EXPECT_FALSE(g.adUseInPlay);
  EXPECT_EQ(g.rebornBy, RebornBy::Gold);
  EXPECT_EQ(LogCount("\"adUseInPlay\" has a value of the wrong kind; keeping false", LogLevel::Error), 1);
  EXPECT_EQ(LogCount("unknown setting \"typoSetting\"", LogLevel::Warning), 1);
  // A configured 0 reads as 150 and stays repaired.
  EXPECT_EQ(g.goldByAds(), 150);
  // The getter writes the repaired value back into the field, so reading it changes the
  // configuration object.
  EXPECT_EQ(g._goldByAds, 150);

  // Here the file cannot be parsed at all, so every setting falls back and maximumLevel is 35
  // again.
  std::ofstream(dir / "broken.json") << "[";
  auto defaults = ContentLoader::LoadConfig(dir / "broken.json");
  EXPECT_EQ(defaults->gameConfig->maximumLevel, 35);
  EXPECT_EQ(LogCount("broken.json: not valid JSON", LogLevel::Error), 1);
  EXPECT_EQ(LogCount("using the built-in configuration defaults"), 1);
}

TEST_F(CatalogTest, RemoteKeysReplaceTheirFieldsWithTheirRules) {
  GameConfig g;
  const auto defaults = g.RemoteDefaults();
  ASSERT_EQ(defaults.size(), 14u);
  EXPECT_EQ(defaults.front().key, "plumo_suggestUpdateVersion");
  EXPECT_EQ(defaults.back().key, "minLevelToShowInter");
  // The result says that the key was accepted, not that the value is usable: -1 is taken, and the
  // getter then answers 5.
  EXPECT_TRUE(g.ApplyRemote("timeToWaitOpenAd", -1.0));
  EXPECT_EQ(g.timeToWaitOpenAd(), 5.f);
  EXPECT_TRUE(g.ApplyRemote("timeToWaitOpenAd", 2.5));
  EXPECT_EQ(g.timeToWaitOpenAd(), 2.5f);
  // The cast gives the value a 64-bit integer type, unlike the double and bool passed for other
  // keys. The getter raises 0 to 1.
  EXPECT_TRUE(g.ApplyRemote("minLevelToShowInter", int64_t(0)));
  EXPECT_EQ(g.minLevelToShowInter(), 1);
  EXPECT_TRUE(g.ApplyRemote("adUseInPlay", true));
  EXPECT_TRUE(g.adUseInPlay);
  // Not a remote key, so the call returns false and the field keeps 35.
  EXPECT_FALSE(g.ApplyRemote("maximumLevel", int64_t(3)));
  EXPECT_EQ(g.maximumLevel, 35);
  // Set directly to reach the getters' own handling of negatives, which differs: the countdown
  // falls back to 5, the maximum to 0.
  g._reviceCountDown = -3;
  g._reviceCountMax = -1;
  EXPECT_EQ(g.reviceCountDown(), 5);
  EXPECT_EQ(g.reviceCountMax(), 0);
}

}  // namespace
}  // namespace tt
