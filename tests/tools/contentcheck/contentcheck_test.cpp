// The content check: a small, sound content tree passes; each kind of fault is reported once,
// naming the file and the entry; the fall-back level made without the ad names is accepted only
// where the game can still play it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tools/contentcheck/content_check.h"

namespace tt::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Makes a one-step story level and its skeleton as a pair. Each animation name ends in "_0", the
// index of the step it belongs to. With adNames false the two names that begin with "dap an_ads"
// are left out and six remain.
json StoryLevel(const std::string& name, json options, bool adNames = true) {
  json anims = json::object();
  for (const char* base : {"prologue", "prologue_idle", "dap an", "dap an_idle", "dap an_ads", "dap an_ads_idle", "sai", "sai_idle"})
    if (adNames || !std::string(base).starts_with("dap an_ads")) anims[std::string(base) + "_0"] = json::object();
  // The number of braces decides the JSON shape: a list of pairs that start with a string becomes
  // an object, and one more pair of braces around it makes an array. So components and steps are
  // arrays of one object each, and dropping a brace would change the document without a compile
  // error.
  return {{"level", {{"name", name}, {"skeleton", "skeletons/" + name + ".skeleton.json"},
                     {"components", {{{"type", "LevelBase"}, {"steps", {{{"optionDatas", options}}}}}}}, {"children", json::array()}}},
          {"skeleton", {{"animations", anims}}}};
}

// Each tuple is the picture, whether it is the right answer and whether it is the ad option. The
// index is counted from 0 in the order given.
json Options(std::initializer_list<std::tuple<const char*, bool, bool>> list) {
  json out = json::array();
  int i = 0;
  for (auto& [pic, right, ads] : list)
    out.push_back({{"optionIndex", i++}, {"optionSprite", pic}, {"optionStage", right}, {"optionAds", ads}});
  return out;
}

// A whole content tree in memory: the source files by path, the generated levels by key, and the
// textures the catalog lists. Write() lays it out and makes the catalog.
struct Tree {
  std::map<std::string, json> files;   // path under the source folder -> document
  std::map<std::string, json> levels;  // level key -> {"level", "skeleton"}
  // Textures exist only as catalog entries: Write() makes no picture files for them, and the sound
  // tree still passes. Erasing a name here is therefore enough to make a picture missing.
  std::set<std::string> textures = {"options/a", "options/b", "options/c", "levels/dop/avatar_0", "story/avatar", "items/wall/0",
                                    "items/wall/1", "decor/wall/0", "decor/wall/1", "icons/coin"};

  // Builds the smallest tree that keeps the rules tested below, with one story level, one drag
  // level and one premium story. The fault cases each spoil one spot of it, so a new rule in the
  // check usually needs its data added here first, or the cases would report more than their own
  // fault.
  Tree() {
    files["content/levels/levels.json"] = {{"allLevels", {{{"levelIndex", 0}, {"levelReference", "levels/story/level_0"}}}}};
    // Equal to the one level listed above. Asking for more than the list holds is a fault, as the
    // case with 35 shows.
    files["content/config/game_config.json"] = {{"gameConfig", {{"maximumLevel", 1}}}};
    files["content/levels/dop_levels.json"] = {
        {"allDopLevels", {{{"levelIndex", 0}, {"levelAvatar", "levels/dop/avatar_0"}, {"levelReference", "levels/dop/level_0"}}}}};
    // Three levels are the fewest a story may have, so erasing a single one already breaks the
    // rule.
    json premium = json::array();
    for (int i = 0; i < 3; ++i) premium.push_back({{"index", i}, {"levelReference", "levels/premium/level_" + std::to_string(i)}});
    files["content/levels/premium_stories.json"] = {
        {"allStories", {{{"index", 0}, {"storyName", "The Picnic"}, {"storyAvatar", "story/avatar"}, {"premiumLevels", premium}}}}};
    files["content/levels/src/story/level_0.json"] = {{"key", "levels/story/level_0"}, {"idea", "rain_umbrella"}};
    // The two playable levels carry different ideas, because sharing one is a fault. The character
    // below has no idea at all and is still accepted.
    files["content/levels/src/dop/level_0.json"] = {{"key", "levels/dop/level_0"}, {"kind", "drag"}, {"idea", "ball_to_dog"}};
    files["content/levels/src/home/character.json"] = {{"key", "home/character"}, {"kind", "character"}};
    // wall_0 is unlocked from the start, so it may have the unlock type "None" and no price.
    // wall_1 is locked and needs both a way to buy it and a price above 0.
    files["content/catalogs/walls.json"] = {
        {"items",
         {{{"id", "wall_0"}, {"main", "items/wall/0"}, {"itemObject", "decor/wall/0"}, {"isUnlocked", true}, {"isSelected", true}, {"unlockType", "None"}},
          {{"id", "wall_1"}, {"main", "items/wall/1"}, {"itemObject", "decor/wall/1"}, {"unlockType", "Gold"}, {"unlockPrice", 300}}}}};
    json wedges = json::array();
    // Eight wedges, with a chair of amount 0 at index 2 and coins elsewhere: 50 at index 0, 100 at
    // index 1, 200 at index 3 and so on up to 400. Only the coin wedges need an amount above 0.
    for (int i = 0; i < 8; ++i)
      wedges.push_back({{"index", i}, {"rewardsTypes", i == 2 ? "Chair" : "Coins"}, {"rewardAmount", i == 2 ? 0 : 50 * (i + 1)},
                        {"color", "#ffca28"}, {"rewardSpriteIcon", "icons/coin"}});
    json boxes = json::array();
    // The boxes ask for 3, 6 and 9 spins, which must keep rising. The first gives 200 coins and
    // the other two give lamps, which need no amount.
    for (int i = 0; i < 3; ++i)
      boxes.push_back({{"index", i}, {"spinTimeRequiredToGetThisGift", 3 * (i + 1)}, {"rewardsTypes", i ? "Lamp" : "Coins"},
                       {"rewardAmount", i ? 0 : 200}, {"rewardSpriteIcon", "icons/coin"}});
    files["content/wheel/lucky_spin.json"] = {
        {"timeBetweenTwoFreeSpinInSeconds", 1800}, {"luckySpinRewards", wedges}, {"giftBoxRewards", boxes}};
    // The English file is the reference for the others: a translation must have the same keys and
    // the same placeholders, here {0}, while its words are free.
    files["content/lang/en-UK.json"] = {{"items", {{{"key", "base_Level"}, {"value", "Level {0}"}}, {{"key", "On"}, {"value", "On"}}}}};
    files["content/lang/de-DE.json"] = {{"items", {{{"key", "base_Level"}, {"value", "Level {0}"}}, {{"key", "On"}, {"value", "An"}}}}};

    levels["levels/story/level_0"] = StoryLevel("level_0", Options({{"options/a", true, false}, {"options/b", false, false}}));
    // Every premium level has its own key and its own skeleton name, p0 to p2, because the three
    // share one folder and would overwrite each other's skeleton file otherwise.
    for (int i = 0; i < 3; ++i)
      levels["levels/premium/level_" + std::to_string(i)] = StoryLevel("p" + std::to_string(i), Options({{"options/a", false, false}, {"options/c", true, false}}));
    // objectToDrag and targetTf refer to the children by name, so erasing or renaming a child
    // breaks the reference. Both distances have to stay above 0.
    json drag = {{"name", "Drag_0"}, {"skeleton", "skeletons/level_0.skeleton.json"},
                 {"components", {{{"type", "DOPDragLevel"}, {"dragType", 1}, {"distanceFromRootToPassLevel", 200},
                                  {"distanceToTargetToPassLevel", 200}, {"objectToDrag", "DragObject"}, {"targetTf", "Target"}}}},
                 {"children", {{{"name", "DragObject"}}, {{"name", "Target"}}}}};
    json dragAnims = json::object();
    // A drag level gets by with these four animations; it has no wrong or ad ending to show.
    for (const char* a : {"prologue_0", "prologue_idle_0", "dap an_0", "dap an_idle_0"}) dragAnims[a] = json::object();
    levels["levels/dop/level_0"] = {{"level", drag}, {"skeleton", {{"animations", dragAnims}}}};
  }

  json& Level(const std::string& key) { return levels.at(key)["level"]; }
  // Returns the animations object itself, not the whole skeleton, so a case can add or erase a
  // name directly. at() throws on an unknown level key, so a mistyped key in a case does not
  // quietly add an entry and leave the tree sound.
  json& Skeleton(const std::string& key) { return levels.at(key)["skeleton"]["animations"]; }

  void Write(const fs::path& root) const {
    // The tests of one process share the folder, and the fault cases write to it one after
    // another. Starting from nothing keeps a file that an earlier tree had from hiding that this
    // one lacks it.
    fs::remove_all(root);
    auto put = [](const fs::path& p, const json& j) {
      fs::create_directories(p.parent_path());
      std::ofstream(p) << j.dump(1);
    };
    for (auto& [path, doc] : files) put(root / "src" / path, doc);
    json assets = json::array();
    // A level's files and its catalog entry both come from the same map, so erasing a key removes
    // all of them together.
    for (auto& [key, l] : levels) {
      put(root / "gen" / (key + ".level.json"), l["level"]);
      fs::path folder = fs::path(key).parent_path();
      // The skeleton path in a level is relative to that level's folder: levels/story/level_0 puts
      // its skeleton at gen/levels/story/skeletons/level_0.skeleton.json. The drag level uses the
      // same skeleton name without a clash, because it lies under levels/dop.
      put(root / "gen" / folder / l["level"]["skeleton"].get<std::string>(), l["skeleton"]);
      assets.push_back({{"key", key}, {"type", "level"}, {"root", "gen"}, {"path", key + ".level.json"}});
    }
    for (auto& t : textures) assets.push_back({{"key", t}, {"type", "texture"}, {"root", "gen"}, {"path", t + ".png"}});
    // The catalog stands beside src and gen and gives the generated root as a full path, while the
    // entries above are relative to that root.
    put(root / "catalog.json", {{"roots", {{"gen", (root / "gen").string()}}}, {"assets", assets}});
  }
};

class ContentCheckTest : public ::testing::Test {
 protected:
  // The process id keeps test processes that run at the same time out of each other's folder.
  fs::path root = fs::temp_directory_path() / ("taletap-contentcheck-" + std::to_string(::getpid()));
  ~ContentCheckTest() override { fs::remove_all(root); }

  // Lays the tree out anew and uses a new checker each time, so no fault or total carries over
  // from one call to the next.
  std::vector<ContentFault> Check(const Tree& tree) {
    tree.Write(root);
    ContentCheck check(root / "src", root / "catalog.json");
    return check.Run();
  }
};

TEST_F(ContentCheckTest, SoundContentPassesAndIsCounted) {
  Tree tree;
  // The copy has the same keys and placeholders, so it is a sound third language and brings the
  // total to 3.
  tree.files["content/lang/ja-JP.json"] = tree.files["content/lang/de-DE.json"];
  tree.Write(root);
  // Does the steps of Check() by hand, because the totals have to be read from the checker after
  // Run().
  ContentCheck check(root / "src", root / "catalog.json");
  auto faults = check.Run();
  // Each fault becomes a failure of its own with its full text, which says more than a wrong count
  // would.
  for (auto& f : faults) ADD_FAILURE() << f.Text();
  EXPECT_EQ(check.totals().storyLevels, 1);
  EXPECT_EQ(check.totals().dragLevels, 1);
  EXPECT_EQ(check.totals().premiumLevels, 3);
  EXPECT_EQ(check.totals().items, 2);
  EXPECT_EQ(check.totals().wedges, 8);
  EXPECT_EQ(check.totals().languages, 3);
}

TEST_F(ContentCheckTest, EachFaultNamesItsFileAndEntry) {
  const std::string story = "gen/levels/story/level_0.level.json";
  // One edit to a sound tree and the single fault it must cause. The file is compared by its
  // ending, the entry exactly and the reason as a part of the text.
  struct Case {
    const char* what;
    std::function<void(Tree&)> breakIt;
    std::string file, entry, reason;
  };
  // Each edit must cause one fault and no others, so a new case has to leave everything else
  // sound. Limits are hit at their edge where possible: 3600 seconds is the first value past 3599,
  // and a third box at 6 spins only equals the second. "Chair" is accepted on the wheel but not in
  // a gift box, and an extra misspelt animation is a fault even beside the correct one.
  const Case cases[] = {
      {"level the catalog names is missing", [](Tree& t) { t.levels.erase("levels/story/level_0"); },
       "content/levels/levels.json", "allLevels[0]/levelReference", "no asset 'levels/story/level_0'"},
      {"level number out of place", [](Tree& t) { t.files["content/levels/levels.json"]["allLevels"][0]["levelIndex"] = 4; },
       "content/levels/levels.json", "allLevels[0]/levelIndex", "must be 0"},
      {"fewer levels than the game plays", [](Tree& t) { t.files["content/config/game_config.json"]["gameConfig"]["maximumLevel"] = 35; },
       "content/levels/levels.json", "allLevels", "maximumLevel = 35"},
      {"option picture missing", [](Tree& t) { t.textures.erase("options/b"); },
       story, "LevelBase/steps[0]/optionDatas[1]/optionSprite", "no asset 'options/b'"},
      {"animation missing", [](Tree& t) { t.Skeleton("levels/story/level_0").erase("sai_idle_0"); },
       story, "LevelBase/steps[0]", "no animation 'sai_idle_0'"},
      {"animation name misspelt", [](Tree& t) { t.Skeleton("levels/story/level_0")["dap_an_0"] = json::object(); },
       story, "animations/dap_an_0", "misspelt"},
      {"four options", [](Tree& t) {
         // One option stays right and every picture is in the catalog, with options/c used twice,
         // so only the number of options is wrong.
         t.Level("levels/story/level_0")["components"][0]["steps"][0]["optionDatas"] =
             Options({{"options/a", true, false}, {"options/b", false, false}, {"options/c", false, false}, {"options/c", false, false}});
       }, story, "LevelBase/steps[0]/optionDatas", "2 or 3 options"},
      {"no right option", [](Tree& t) { t.Level("levels/story/level_0")["components"][0]["steps"][0]["optionDatas"][0]["optionStage"] = false; },
       story, "LevelBase/steps[0]/optionDatas", "exactly one option must be right (found 0)"},
      {"drag level without a distance", [](Tree& t) { t.Level("levels/dop/level_0")["components"][0]["distanceToTargetToPassLevel"] = 0; },
       "gen/levels/dop/level_0.level.json", "DOPDragLevel/distanceToTargetToPassLevel", "above 0"},
      {"drag level without its target", [](Tree& t) { t.Level("levels/dop/level_0")["children"].erase(1); },
       "gen/levels/dop/level_0.level.json", "DOPDragLevel/targetTf", "needs its target"},
      {"drag avatar missing", [](Tree& t) { t.textures.erase("levels/dop/avatar_0"); },
       "content/levels/dop_levels.json", "allDopLevels[0]/levelAvatar", "no asset"},
      {"story of two levels", [](Tree& t) { t.files["content/levels/premium_stories.json"]["allStories"][0]["premiumLevels"].erase(2); },
       "content/levels/premium_stories.json", "allStories[0]/premiumLevels", "at least 3 levels"},
      {"one level in two places", [](Tree& t) {
         // The story level exists, so the reference itself resolves and only the double use is
         // wrong. The premium level that is no longer named by any story stays in the catalog and
         // is not reported.
         t.files["content/levels/premium_stories.json"]["allStories"][0]["premiumLevels"][2]["levelReference"] = "levels/story/level_0";
       }, "content/levels/premium_stories.json", "allStories[0]/premiumLevels[2]/levelReference", "already named by content/levels/levels.json"},
      {"two levels, one idea", [](Tree& t) { t.files["content/levels/src/dop/level_0.json"]["idea"] = "rain_umbrella"; },
       "content/levels/src/story/level_0.json", "idea", "'rain_umbrella' is the idea of content/levels/src/dop/level_0.json too"},
      {"level without an idea", [](Tree& t) { t.files["content/levels/src/story/level_0.json"].erase("idea"); },
       "content/levels/src/story/level_0.json", "idea", "needs its idea key"},
      {"locked item without a price", [](Tree& t) { t.files["content/catalogs/walls.json"]["items"][1].erase("unlockPrice"); },
       "content/catalogs/walls.json", "items[1]/unlockPrice", "price above 0"},
      {"locked item nobody can buy", [](Tree& t) { t.files["content/catalogs/walls.json"]["items"][1]["unlockType"] = "None"; },
       "content/catalogs/walls.json", "items[1]/unlockType", "Gold, Gem or Ads"},
      {"item picture missing", [](Tree& t) { t.textures.erase("decor/wall/1"); },
       "content/catalogs/walls.json", "items[1]/itemObject", "no asset 'decor/wall/1'"},
      {"wheel of seven wedges", [](Tree& t) { t.files["content/wheel/lucky_spin.json"]["luckySpinRewards"].erase(7); },
       "content/wheel/lucky_spin.json", "luckySpinRewards", "eight wedges"},
      {"free spin every hour or more", [](Tree& t) { t.files["content/wheel/lucky_spin.json"]["timeBetweenTwoFreeSpinInSeconds"] = 3600; },
       "content/wheel/lucky_spin.json", "timeBetweenTwoFreeSpinInSeconds", "1 to 3599"},
      {"coin wedge of nothing", [](Tree& t) { t.files["content/wheel/lucky_spin.json"]["luckySpinRewards"][0]["rewardAmount"] = 0; },
       "content/wheel/lucky_spin.json", "luckySpinRewards[0]/rewardAmount", "amount above 0"},
      {"gift box of a kind boxes cannot show", [](Tree& t) { t.files["content/wheel/lucky_spin.json"]["giftBoxRewards"][1]["rewardsTypes"] = "Chair"; },
       "content/wheel/lucky_spin.json", "giftBoxRewards[1]/rewardsTypes", "'Chair' is not a reward kind here"},
      {"gift boxes out of order", [](Tree& t) { t.files["content/wheel/lucky_spin.json"]["giftBoxRewards"][2]["spinTimeRequiredToGetThisGift"] = 6; },
       "content/wheel/lucky_spin.json", "giftBoxRewards[2]/spinTimeRequiredToGetThisGift", "above 6"},
      {"text missing", [](Tree& t) { t.files["content/lang/de-DE.json"]["items"].erase(1); },
       "content/lang/de-DE.json", "'On'", "missing"},
      {"placeholder lost", [](Tree& t) { t.files["content/lang/de-DE.json"]["items"][0]["value"] = "Level"; },
       "content/lang/de-DE.json", "'base_Level'", "placeholders differ"},
      {"key the game never asks for", [](Tree& t) { t.files["content/lang/de-DE.json"]["items"].push_back({{"key", "base_Lvl"}, {"value", "x"}}); },
       "content/lang/de-DE.json", "'base_Lvl'", "not a key of en-UK.json"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new tree for every case, so the edits do not pile up.
    Tree tree;
    c.breakIt(tree);
    auto faults = Check(tree);
    // The lambda runs only when the count is wrong and then lists every fault found. ASSERT is
    // needed because faults[0] is read next; it ends the whole test, so the cases after a failing
    // one are not run.
    ASSERT_EQ(faults.size(), 1u) << [&] { std::string s; for (auto& f : faults) s += f.Text() + "\n"; return s; }();
    // Generated files are named by their path, which lies outside the source folder here.
    EXPECT_TRUE(faults[0].file.ends_with(c.file)) << faults[0].file;
    EXPECT_EQ(faults[0].entry, c.entry);
    EXPECT_NE(faults[0].reason.find(c.reason), std::string::npos) << faults[0].Text();
  }
}

TEST_F(ContentCheckTest, ALevelWithoutAdNamesPassesOnlyWhereTheGameDropsTheAdOption) {
  const std::string key = "levels/story/level_0";
  Tree fallBack;  // the third option is the ad one: the game plays the first two
  // The final false leaves out the ad animations. The game then drops the third option, and option
  // b, the right one, is still among the first two.
  fallBack.levels[key] = StoryLevel("level_0", Options({{"options/a", false, false}, {"options/b", true, false}, {"options/c", false, true}}), false);
  EXPECT_TRUE(Check(fallBack).empty());

  Tree twoOptions;  // no ad option and no ad names: the ad ending is never asked for
  twoOptions.levels[key] = StoryLevel("level_0", Options({{"options/a", true, false}, {"options/b", false, false}}), false);
  EXPECT_TRUE(Check(twoOptions).empty());

  Tree rightDropped;  // the right answer is the third: dropping it leaves no way to win
  rightDropped.levels[key] = StoryLevel("level_0", Options({{"options/a", false, false}, {"options/c", false, true}, {"options/b", true, false}}), false);
  auto faults = Check(rightDropped);
  // One fault for each of the two missing names. The same lack was accepted above, so it is the
  // place of the right answer that makes the difference.
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_NE(faults[0].reason.find("'dap an_ads_0'"), std::string::npos) << faults[0].Text();
  EXPECT_NE(faults[1].reason.find("'dap an_ads_idle_0'"), std::string::npos) << faults[1].Text();
}

TEST_F(ContentCheckTest, AnUnreadableCatalogIsOneFaultNotACrash) {
  Tree tree;
  tree.Write(root);
  // Written after Write(), so it replaces the good catalog with JSON that breaks off after its
  // first key. The rest of the tree is sound, and the check must stop at the one fault without
  // adding a missing asset for every reference it can no longer look up.
  std::ofstream(root / "catalog.json") << "{\"roots\": ";
  ContentCheck check(root / "src", root / "catalog.json");
  auto faults = check.Run();
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].Text().find("catalog.json: not valid JSON"), std::string::npos) << faults[0].Text();
}

}  // namespace
}  // namespace tt::test
