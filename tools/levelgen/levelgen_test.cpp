// Level sources become skeletons the runtime loads, with every animation the game plays, the
// options it shows, and faults that name the place.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/asset_data.h"
#include "engine/skeleton/skeleton_json.h"
#include "tools/levelgen/levelgen.h"

namespace tt::levelgen {
namespace {

using json = nlohmann::json;

// Runs BuildLevel on the level sources in the source tree and checks the result from two sides:
// the JSON fields of the document, and the skeleton as SkeletonJson reads it. Library and Source
// load the inputs from under TALETAP_SOURCE_DIR, which must be set in the environment. SkeletonOf
// then takes the skeleton out of an Output. The fault cases instead patch a working source and
// inspect the LevelError it raises.
json Library() {
  std::ifstream in(std::string(std::getenv("TALETAP_SOURCE_DIR")) + "/content/levels/src/library.json");
  return json::parse(in);
}

json Source(const std::string& name) {
  std::ifstream in(std::string(std::getenv("TALETAP_SOURCE_DIR")) + "/content/levels/src/" + name);
  return json::parse(in);
}

// A level embeds its skeleton in its first child, while for any other type the document itself is
// the skeleton. It is dumped to text because ReadString parses a string.
std::shared_ptr<SkeletonData> SkeletonOf(const Output& o) {
  const json& skel = o.type == "level" ? o.doc["children"][0]["skeleton"] : o.doc;
  return SkeletonJson::ReadString(skel.dump(), o.key);
}

TEST(Levelgen, StoryLevelsHaveEveryAnimationOfEveryStep) {
  struct Case {
    const char* file;
    int steps;
    int optionsOnFirst;
  } cases[] = {{"story_rain.json", 1, 2}, {"story_birthday.json", 2, 2}, {"story_fire.json", 1, 3}};
  for (auto& c : cases) {
    Output o = BuildLevel(Source(c.file), Library(), c.file);
    EXPECT_EQ(o.type, "level");
    EXPECT_EQ(o.doc["name"].get<std::string>().rfind("Level_", 0), 0u) << "the loader's duplicate check looks for Level_";
    auto data = SkeletonOf(o);  // throws on anything the runtime would refuse
    for (int n = 0; n < c.steps; ++n)
      for (const char* base : {"prologue", "prologue_idle", "dap an", "dap an_idle", "dap an_ads", "dap an_ads_idle", "sai", "sai_idle"}) {
        std::string name = std::string(base) + "_" + std::to_string(n);
        const Animation* a = data->FindAnimation(name);
        ASSERT_TRUE(a) << c.file << ": " << name;
        EXPECT_GT(a->duration(), 0.f) << name;
      }
    // Steps count from 0, so the name numbered c.steps is one past the end: story_birthday.json
    // with 2 steps has prologue_0 and prologue_1 but no prologue_2.
    EXPECT_FALSE(data->FindAnimation("prologue_" + std::to_string(c.steps)));
    const json& steps = o.doc["components"][0]["steps"];
    ASSERT_EQ(steps.size(), static_cast<size_t>(c.steps));
    EXPECT_EQ(steps[0]["optionDatas"].size(), static_cast<size_t>(c.optionsOnFirst));
    EXPECT_EQ(steps[0]["optionDatas"][1]["optionIndex"], 1);
    // The asset system reads the whole level, the skeleton node included.
    PrefabNode node = ParsePrefab(o.doc, c.file);
    // Fatal on purpose, since the next line indexes children[0].
    ASSERT_EQ(node.children.size(), 1u);
    EXPECT_TRUE(node.children[0].skeleton);
  }
  Output fire = BuildLevel(Source("story_fire.json"), Library(), "f");
  const json& ads = fire.doc["components"][0]["steps"][0]["optionDatas"][2];
  EXPECT_TRUE(ads["optionAds"].get<bool>());
  EXPECT_FALSE(ads["optionStage"].get<bool>());
}

TEST(Levelgen, DragLevelsAndTheRoomCharacter) {
  Output drag = BuildLevel(Source("drag_bone.json"), Library(), "drag_bone.json");
  auto data = SkeletonOf(drag);
  for (const char* name : {"prologue_0", "prologue_idle_0", "dap an_0", "dap an_idle_0"}) EXPECT_TRUE(data->FindAnimation(name)) << name;
  EXPECT_FALSE(data->FindAnimation("sai_0"));
  const json& c = drag.doc["components"][0];
  EXPECT_EQ(c["type"], "DOPDragLevel");
  EXPECT_EQ(c["dragType"], 1);
  std::vector<std::string> names;
  for (auto& ch : drag.doc["children"]) names.push_back(ch["name"]);
  // The comparison fixes the order as well as the names; SkeletonOf relies on the skeleton being
  // child 0.
  EXPECT_EQ(names, (std::vector<std::string>{"Skeleton", "DragObject", "Target", "DragTut"}));

  Output home = BuildLevel(Source("home_character.json"), Library(), "home_character.json");
  EXPECT_EQ(home.type, "skeleton");
  auto kid = SkeletonOf(home);
  for (const char* name : {"home1", "home2", "hug"}) EXPECT_TRUE(kid->FindAnimation(name)) << name;
}

TEST(Levelgen, AnimationsStartWhereTheLastOneLeftOff) {
  // The girl walks to -60 in the prologue; the idle, the endings and their idles start there.
  Output o = BuildLevel(Source("story_rain.json"), Library(), "r");
  const json& anims = o.doc["children"][0]["skeleton"]["animations"];
  // Takes the x value of the first translate key. The keys are offsets, not stage positions: the
  // prologue opens at 0, and the animations after it open at 360, the distance she has walked on
  // reaching -60. Each name on the path must exist, as a const json cannot add a missing one.
  auto firstX = [&](const char* anim) { return anims[anim]["bones"]["girl"]["translate"][0][1].get<double>(); };
  EXPECT_DOUBLE_EQ(firstX("prologue_0"), 0);
  for (const char* a : {"prologue_idle_0", "dap an_0", "sai_0", "dap an_ads_0"}) EXPECT_DOUBLE_EQ(firstX(a), 360) << a;
}

TEST(Levelgen, FaultsNameTheFileAndThePlace) {
  struct Case {
    const char* patch;
    const char* error;
  } cases[] = {
      {R"({"steps": []})", "needs \"steps\""},
      {R"({"cast": [{"name": "x", "rig": "robot"}]})", "no rig 'robot'"},
      {R"({"steps": [{"options": [{"picture": "options/apple"}], "prologue": []}]})", "no option is marked \"right\""},
      {R"({"steps": [{"options": [{"picture": "options/apple", "right": true}], "prologue": [{"do": "fly", "who": "girl"}]}]})",
       "unknown action 'fly'"},
      {R"({"steps": [{"options": [{"picture": "options/apple", "right": true}], "prologue": [{"do": "walk", "who": "nobody", "to": 1}]}]})",
       "no actor or prop is called 'nobody'"},
      {R"({"cast": [{"name": "girl", "rig": "person", "palette": {"shirt": "blue"}}]})", "colour 'blue"},
  };
  for (auto& c : cases) {
    json src = Source("story_rain.json");
    // A merge patch replaces arrays whole and leaves unnamed keys alone, so {"steps": []} empties
    // the steps but keeps the cast, and each case breaks one thing.
    src.merge_patch(json::parse(c.patch));
    try {
      BuildLevel(src, Library(), "bad.json");
      // Reached only if BuildLevel accepts the broken source; it is not fatal, so the remaining
      // cases still run.
      ADD_FAILURE() << c.patch;
    } catch (const LevelError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("bad.json: ", 0), 0u) << e.what();
    }
  }
  // Each channel is halved: 80 to 40, 40 to 20, 20 to 10 in hex.
  EXPECT_EQ(ResolveColor("#804020~0.5"), "#402010");
  // A shade of 2 takes even black all the way to white, and the alpha of 80 passes through
  // unshaded.
  EXPECT_EQ(ResolveColor("#00000080~2"), "#ffffff80");
}

}  // namespace
}  // namespace tt::levelgen
