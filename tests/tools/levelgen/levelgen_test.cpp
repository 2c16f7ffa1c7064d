// The level generator: the shipped level sources become skeletons the runtime loads with every
// animation the level code plays; broken sources are refused naming file and element; the output
// depends on the inputs alone; what one animation leaves on stage the next one starts from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "engine/assets/asset_data.h"
#include "engine/skeleton/skeleton_json.h"
#include "tools/levelgen/beats.h"
#include "tools/levelgen/generate_all.h"
#include "tools/levelgen/json_locate.h"
#include "tools/levelgen/level_error.h"
#include "tools/levelgen/level_generator.h"
#include "tools/levelgen/rig_library.h"

namespace tt::test {
namespace {

namespace fs = std::filesystem;

// The folder that content/ and docs/ are looked up in. Without TALETAP_SOURCE_DIR it is the
// working directory, so a run by hand has to start at the source root.
fs::path SourceDir() {
  const char* s = std::getenv("TALETAP_SOURCE_DIR");
  return s ? fs::path(s) : fs::path(".");
}

// Looks exactly one folder deep: a .json lying directly in src/ or two folders down is not picked
// up. A missing src/ folder throws from directory_iterator.
std::vector<fs::path> LevelSources() {
  std::vector<fs::path> out;
  for (auto& kind : fs::directory_iterator(SourceDir() / "content/levels/src"))
    if (kind.is_directory())
      for (auto& f : fs::directory_iterator(kind.path()))
        if (f.path().extension() == ".json") out.push_back(f.path());
  // Directory iteration has no defined order, so sorting keeps the order of the runs and of their
  // failure messages stable.
  std::sort(out.begin(), out.end());
  return out;
}

// Gives each test its own rigs, generator and output folder. Nothing is created on disk until a
// test writes something.
class LevelGenTest : public ::testing::Test {
 protected:
  RigLibrary rigs = RigLibrary::LoadFolder(SourceDir() / "content/rigs");
  // Built from rigs, so it must stay declared below it: members are initialised in declaration
  // order.
  LevelGenerator gen{rigs};
  // The process id keeps test programs running at the same time out of each other's folder.
  fs::path out = fs::temp_directory_path() / ("taletap-levelgen-" + std::to_string(::getpid()));

  // remove_all accepts a path that does not exist, so tests that wrote nothing need no special
  // case.
  ~LevelGenTest() override { fs::remove_all(out); }

  // A small valid level; tests break one part of it.
  static nlohmann::json Minimal() {
    // The tests address parts of this by position: prologue[1] is "tom wave", "dap an"[0] is "ball
    // pop", and option 0 is the right one. The ball starts hidden so that its appearing can be
    // observed. Changing the order here breaks the element paths expected further down.
    return nlohmann::json::parse(R"({
      "key": "levels/test/level_t", "background": "bg_park",
      "cast": [{"id": "tom", "rig": "kid", "at": [0, -300]}, {"id": "ball", "rig": "ball", "at": [200, -300], "hidden": true}],
      "steps": [{
        "options": [{"picture": "options/a", "right": true}, {"picture": "options/b"}],
        "prologue": ["tom walk_in from left", "tom wave"],
        "dap an": ["ball pop", "tom cheer"],
        "sai": ["tom cry"]
      }]
    })");
  }

  // Writes the files of a level under out/ and returns the skeleton data read back by the runtime.
  std::shared_ptr<SkeletonData> WriteAndLoad(const GeneratedLevel& level) {
    // Stays null when the level has no skeleton file, which is why callers assert on the result
    // before using it.
    std::shared_ptr<SkeletonData> data;
    for (auto& f : level.files) {
      fs::create_directories((out / f.path).parent_path());
      // The stream is a temporary that closes at the end of this statement, so the text is on disk
      // before ReadFile opens it.
      std::ofstream(out / f.path) << f.text;
      if (f.path.ends_with(".skeleton.json")) data = SkeletonJson::ReadFile((out / f.path).string());
    }
    return data;
  }
};

TEST_F(LevelGenTest, EveryShippedLevelLoadsWithEveryAnimationTheGamePlays) {
  std::set<std::string> shapes;  // which kinds of example the content holds
  auto sources = LevelSources();
  ASSERT_FALSE(sources.empty());
  for (auto& src : sources) {
    // Names the source in each failure, since one test body covers the whole content folder.
    SCOPED_TRACE(src.string());
    nlohmann::json doc = ReadJsonFile(src);
    GeneratedLevel level = gen.Generate(doc, src.string());
    std::shared_ptr<SkeletonData> data;
    ASSERT_NO_THROW(data = WriteAndLoad(level));
    ASSERT_TRUE(data);

    std::vector<std::string> need;
    if (level.kind == "story") {
      const auto& steps = doc["steps"];
      shapes.insert("story_steps_" + std::to_string(steps.size()));
      for (size_t n = 0; n < steps.size(); ++n) {
        // Set when at least one option of the step carries "ads"; the field may be left out and
        // then counts as false.
        bool ads = false;
        for (auto& o : steps[n]["options"]) ads = ads || o.value("ads", false);
        if (ads && steps[n]["options"].size() == 3) shapes.insert("three_options_with_ad");
        // A step has ad names unless its source says otherwise.
        bool adNames = steps[n].value("ad_names", true);
        if (!adNames) {
          // The game's fall-back: no ad ending at all, so it drops the third option.
          shapes.insert("without_ad_names");
          EXPECT_FALSE(data->FindAnimation("dap an_ads_" + std::to_string(n)));
          EXPECT_FALSE(data->FindAnimation("dap an_ads_idle_" + std::to_string(n)));
        }
        // The required names come from the generator's own list for this step, so the check
        // follows the step number and the ad setting.
        for (auto& name : LevelGenerator::StepAnimationNames(static_cast<int>(n), adNames)) need.push_back(name);
      }
    } else if (level.kind == "drag") {
      shapes.insert("drag");
      // A drag level has a single step and is not asked for a wrong ending.
      need = {"prologue_0", "prologue_idle_0", "dap an_0", "dap an_idle_0"};
    } else if (level.key == "home/character") {
      // The home character is recognised by its key, not its kind. Other levels that are neither
      // story nor drag leave need empty and are checked for loading alone.
      shapes.insert("home");
      need = {"home1", "home2", "hug"};
    }
    // EXPECT rather than ASSERT, so one run reports all the names a level lacks.
    for (auto& name : need) EXPECT_TRUE(data->FindAnimation(name)) << "missing \"" << name << "\"";

    // For a character no level object is looked for, so the rest of the loop body applies to story
    // and drag levels.
    if (level.kind != "character") {
      // The level object is read by the asset system with its skeleton next to it.
      AssetEntry entry{level.key, AssetType::Level, {}, "", out / (level.key + ".level.json")};
      std::shared_ptr<const Asset> asset;
      // Reads the files WriteAndLoad put under out/, so this has to come after that call.
      ASSERT_NO_THROW(asset = LoadAssetFile(entry));
      const auto& obj = static_cast<const ObjectAsset&>(*asset);
      ASSERT_TRUE(obj.root.skeleton);
      // The level's own component first, then the scripts its source names.
      ASSERT_EQ(obj.root.components.size(), 1u + doc.value("scripts", nlohmann::json::array()).size());
      // Component 0 is the level's own, so component i belongs to script i - 1, in the order of
      // the source.
      for (size_t i = 1; i < obj.root.components.size(); ++i)
        EXPECT_EQ(obj.root.components[i].type, doc["scripts"][i - 1]);
      const auto& fields = obj.root.components[0].fields;
      if (level.kind == "story") {
        ASSERT_EQ(fields["steps"].size(), doc["steps"].size());
        for (auto& step : fields["steps"]) {
          // Adds up the right flags as 0 or 1, so both a step with no right option and one with
          // two fail the check below.
          int right = 0;
          for (size_t i = 0; i < step["optionDatas"].size(); ++i) {
            // The stored index must equal the position in the list.
            EXPECT_EQ(step["optionDatas"][i]["optionIndex"], i);
            right += step["optionDatas"][i]["optionStage"].get<bool>();
          }
          EXPECT_EQ(right, 1);
        }
      } else {
        // Whatever is neither a story nor a character has to be a drag level.
        EXPECT_EQ(fields["type"], "DOPDragLevel");
        std::set<std::string> children;
        for (auto& c : obj.root.children) children.insert(c.name);
        EXPECT_TRUE(children.count("DragObject") && children.count("Target"));
        // The hand is drawn at world size: its holder's scale (which sets the sweep's length) and
        // its own undo the level's between them.
        bool hint = false;
        // The three scales multiply down the tree, so their product is the hand's size in the
        // world. With a level at 0.5, a holder at 4 and a hand at 0.5 it is 0.5 * 4 * 0.5 = 1.
        for (auto& c : obj.root.children)
          if (c.name == "DragTutHolder" && c.children.size() == 1 && c.children[0].name == "DragTut")
            hint = std::abs(c.scale.x * c.children[0].scale.x * obj.root.scale.x - 1.0f) < 1e-3f;
        EXPECT_TRUE(hint);
      }
    }
  }
  // Guards the content itself: if the last example of a shape is removed, this fails instead of
  // quietly testing less. "without_ad_names" is not demanded, because the next test builds that
  // shape by hand.
  for (const char* shape : {"story_steps_1", "story_steps_2", "story_steps_3", "three_options_with_ad", "drag", "home"})
    EXPECT_TRUE(shapes.count(shape)) << "the examples should include " << shape;
}

// No shipped level is made without its ad ending any more, but older sources were, and the game
// still takes them by dropping the ad option.
TEST_F(LevelGenTest, AStepWithoutAdNamesHasNoAdEndingAndKeepsTheRest) {
  // One document is generated twice, first with an ad ending and then without, so the two results
  // differ by the ad settings alone.
  nlohmann::json doc = Minimal();
  auto& step = doc["steps"][0];
  // Becomes the third of three options, the one place where a step without ad names may hold its
  // ad option.
  step["options"].push_back({{"picture", "options/c"}, {"ads", true}});
  step["dap an_ads"] = {"ball pop", "tom wave"};
  GeneratedLevel withAds = gen.Generate(doc, "with_ads.json");
  std::shared_ptr<SkeletonData> data = WriteAndLoad(withAds);
  ASSERT_TRUE(data);
  EXPECT_TRUE(data->FindAnimation("dap an_ads_0"));

  // The beats have to go together with the names: an ad ending written for a step with "ad_names":
  // false is refused.
  step.erase("dap an_ads");
  step["ad_names"] = false;
  GeneratedLevel without = gen.Generate(doc, "without_ads.json");
  // The key is unchanged, so this output replaces the first and data then holds the second
  // skeleton.
  ASSERT_NO_THROW(data = WriteAndLoad(without));
  ASSERT_TRUE(data);
  EXPECT_FALSE(data->FindAnimation("dap an_ads_0"));
  EXPECT_FALSE(data->FindAnimation("dap an_ads_idle_0"));
  // Dropping the ad ending must not take the prologue or the other endings with it.
  for (auto& name : LevelGenerator::StepAnimationNames(0, false)) EXPECT_TRUE(data->FindAnimation(name)) << name;
}

// Each case breaks one thing in a fresh minimal level and states where the error must point and
// what it must say.
TEST_F(LevelGenTest, BrokenSourcesAreRefusedNamingFileAndElement) {
  struct Case {
    const char* what;
    std::function<void(nlohmann::json&)> breakIt;
    // Compared whole, whereas reason below need only occur somewhere in the message. Wording can
    // change around the reason, but the path to the element is fixed.
    const char* element;
    const char* reason;
  };
  const Case cases[] = {
      {"unknown verb", [](auto& j) { j["steps"][0]["prologue"][1] = "tom dance"; }, "steps[0]/prologue[1]", "unknown verb 'dance'"},
      {"unknown actor", [](auto& j) { j["steps"][0]["sai"][0] = "zed cry"; }, "steps[0]/sai[0]", "no cast member 'zed'"},
      {"two right options", [](auto& j) { j["steps"][0]["options"][1]["right"] = true; }, "steps[0]/options", "exactly one option must be right"},
      {"ad option, no ad ending", [](auto& j) { j["steps"][0]["options"].push_back({{"picture", "options/c"}, {"ads", true}}); },
       "steps[0]/dap an_ads", "has no beats"},
      {"ad option dropped but right", [](auto& j) {
         // The third option is right but carries no "ads" flag. It is still refused, since without
         // ad names the third option is dropped by its position.
         j["steps"][0]["ad_names"] = false;
         // Keeps the number of right options at one, so the refusal cannot be the one about two
         // right options.
         j["steps"][0]["options"][0]["right"] = false;
         j["steps"][0]["options"].push_back({{"picture", "options/c"}, {"right", true}});
       }, "steps[0]/ad_names", "right option would be dropped"},
      {"ad option kept without its ending", [](auto& j) {
         j["steps"][0]["ad_names"] = false;
         auto& o = j["steps"][0]["options"];
         // Puts the ad option first instead of third. The new array copies o[0] and o[1] before it
         // is assigned over o.
         o = nlohmann::json::array({nlohmann::json{{"picture", "options/c"}, {"ads", true}}, o[0], o[1]});
       }, "steps[0]/ad_names", "only the third of three options"},
      {"ad ending written for a step without ad names", [](auto& j) {
         j["steps"][0]["ad_names"] = false;
         j["steps"][0]["options"].push_back({{"picture", "options/c"}, {"ads", true}});
         // The options are fine here; the fault is the ending that was written although its names
         // are switched off.
         j["steps"][0]["dap an_ads"] = {"tom cheer"};
       }, "steps[0]/dap an_ads", "has no ad ending"},
      {"misspelt field", [](auto& j) { j["steps"][0]["prologe"] = nlohmann::json::array(); }, "steps[0]/prologe", "unknown field"},
      {"unknown rig", [](auto& j) { j["cast"][0]["rig"] = "robot"; }, "cast[0]/rig", "no rig 'robot'"},
      {"unknown colour", [](auto& j) { j["cast"][0]["palette"] = {{"cloak", "#ff0000"}}; }, "cast[0]/palette/cloak", "no such colour"},
      {"unknown face", [](auto& j) { j["steps"][0]["sai"][0] = "tom face grumpy"; }, "steps[0]/sai[0]", "no face 'grumpy'"},
      {"limb a prop lacks", [](auto& j) { j["steps"][0]["dap an"][0] = "ball wave"; }, "steps[0]/dap an[0]", "has no armR"},
      {"bad number", [](auto& j) { j["steps"][0]["sai"][0] = "tom cry for soon"; }, "steps[0]/sai[0]", "'soon' is not a number"},
      {"key leaving its folder", [](auto& j) { j["key"] = "../levels/x"; }, "key", "is not an asset key"},
      {"unknown script", [](auto& j) { j["scripts"] = {"Level33", "Teleport"}; }, "scripts[1]", "not a level script"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so the damage done by one does not reach the next.
    nlohmann::json j = Minimal();
    c.breakIt(j);
    try {
      gen.Generate(j, "content/levels/src/test/broken.json");
      // Reached only when Generate returned normally. An exception of another type is not caught
      // here and ends the whole test, cases that follow included.
      ADD_FAILURE() << "accepted";
    } catch (const LevelGenError& e) {
      // The name handed to Generate must come back unchanged; no such file has to exist, because
      // the parsed JSON is passed in.
      EXPECT_EQ(e.file(), "content/levels/src/test/broken.json");
      EXPECT_EQ(e.element(), c.element) << e.what();
      EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.what();
    }
  }
  // An ofstream does not create folders, so this must come before the write.
  fs::create_directories(out);
  // The text stops after a comma, so the parser fails before there is an element to name; the
  // message is checked for the file alone.
  std::ofstream(out / "half.json") << R"({"key": "levels/x", )";
  try {
    ReadJsonFile(out / "half.json");
    ADD_FAILURE() << "accepted";
  } catch (const LevelGenError& e) {
    EXPECT_NE(std::string(e.what()).find("half.json: not valid JSON"), std::string::npos) << e.what();
  }
}

TEST_F(LevelGenTest, BrokenRigsAreRefusedNamingTheRigFile) {
  // A library of its own, so the rigs of the fixture are not touched by the broken ones.
  RigLibrary lib;
  // The slot hangs on the bone "arm", but "root" is the one bone there is.
  auto rig = nlohmann::json::parse(R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "arm"}]})");
  try {
    lib.Add("bad", rig, "content/rigs/bad.json");
    ADD_FAILURE() << "accepted";
  } catch (const LevelGenError& e) {
    EXPECT_EQ(e.file(), "content/rigs/bad.json");
    EXPECT_EQ(e.element(), "slots[0]/bone");
  }
  // Bones and slots are valid this time, and the fill asks for "$mane" where the palette knows
  // just "fur".
  rig = nlohmann::json::parse(R"({"palette": {"fur": "#aa8844"}, "bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
                                  "attachments": {"s": {"a": {"type": "ellipse", "width": 5, "height": 5, "fill": "$mane"}}}})");
  EXPECT_THROW(lib.Add("bad", rig, "content/rigs/bad.json"), LevelGenError) << "a colour missing from the palette";
}

TEST_F(LevelGenTest, OutputDependsOnTheInputsAlone) {
  // Loads the rigs a second time instead of sharing them, so state kept in a library or generator
  // would show up as a difference.
  RigLibrary again = RigLibrary::LoadFolder(SourceDir() / "content/rigs");
  LevelGenerator gen2(again);
  for (auto& src : LevelSources()) {
    nlohmann::json doc = ReadJsonFile(src);
    auto a = gen.Generate(doc, src.string()), b = gen2.Generate(doc, src.string());
    // Has to stop on a mismatch, because the loop below indexes both lists with one counter.
    ASSERT_EQ(a.files.size(), b.files.size());
    for (size_t i = 0; i < a.files.size(); ++i) {
      EXPECT_EQ(a.files[i].path, b.files[i].path);
      // Compares inside EXPECT_TRUE so that a failure prints the path and not two whole files.
      EXPECT_TRUE(a.files[i].text == b.files[i].text) << src << ": " << a.files[i].path << " differs between runs";
    }
  }
}

TEST_F(LevelGenTest, EachAnimationStartsFromWhereTheOneBeforeLeftTheStage) {
  nlohmann::json j = Minimal();
  // Leaves three things changed at the end of "dap an": the ball visible, tom gone to the right,
  // and his face sad. The idle that follows is checked for all three.
  j["steps"][0]["dap an"] = {"ball pop", "tom walk_out to right", "tom face sad"};
  auto level = gen.Generate(j, "t.json");
  // Relies on the skeleton being the second file of a generated level.
  auto skel = nlohmann::json::parse(level.files[1].text);
  const auto& idle = skel["animations"]["dap an_idle_0"];
  // The ball popped in and tom walked off: the idle keys both at 0 instead of showing the setup pose.
  ASSERT_TRUE(idle["slots"].contains("ball.ball")) << idle.dump();
  // A key is [time, value], so [0][1] is the first key's value, here full alpha.
  EXPECT_EQ(idle["slots"]["ball.ball"]["alpha"][0][1], 1);
  ASSERT_TRUE(idle["bones"].contains("tom"));
  // In a translate key the entry after the time is x. Past 540 counts as off stage on the right,
  // as below -540 does on the left.
  EXPECT_GT(idle["bones"]["tom"]["translate"][0][1].get<double>(), 540) << "tom stays off stage on the right";
  EXPECT_EQ(idle["slots"]["tom.mouth"]["attachment"][0][1], "sad");
  // The wrong ending branches from the prologue, where the ball was still hidden.
  EXPECT_FALSE(skel["animations"]["sai_0"].contains("slots") && skel["animations"]["sai_0"]["slots"].contains("ball.ball"));
  // A blink closes both eyes for a moment only: open before and after.
  const auto& eyes = skel["animations"]["prologue_idle_0"]["slots"];
  for (const char* eye : {"tom.eye_l", "tom.eye_r"}) {
    // Must stop here when the eye is absent: eyes is const, and reading a missing key of a const
    // json object is undefined.
    ASSERT_TRUE(eyes.contains(eye)) << eye;
    const auto& keys = eyes[eye]["attachment"];
    // Exactly open, closed, open. A fourth key would be a second blink and a missing third would
    // leave the eyes shut.
    ASSERT_EQ(keys.size(), 3u) << keys.dump();
    EXPECT_EQ(keys[0], nlohmann::json::array({0, "open"}));
    EXPECT_EQ(keys[1][1], "closed");
    EXPECT_EQ(keys[2][1], "open");
  }
  // A walk_in holds its off-stage start from time 0 rather than flashing the setup pose first.
  const auto& walk = skel["animations"]["prologue_0"]["bones"]["tom"]["translate"];
  // The prologue begins with "tom walk_in from left", so the first key must sit at time 0 and lie
  // beyond the left edge.
  EXPECT_EQ(walk[0][0], 0);
  EXPECT_LT(walk[0][1].get<double>(), -540);
}

TEST_F(LevelGenTest, ErrorsPointAtTheLineAndABadSourceWritesNothing) {
  const std::string text = "{\n  \"key\": \"levels/x\",\n  \"steps\": [\n    {\"options\": [],\n     \"dap an\": [\"a\",\n       \"b\"]}\n  ]\n}\n";
  struct Case {
    const char* element;
    int line;
  };
  for (const Case& c : {Case{"key", 2}, Case{"steps[0]/dap an[1]", 6}, Case{"steps[0]/dap an[0]", 5},
                        Case{"steps[0]/camera", 4}, Case{"", 1}}) {
    EXPECT_EQ(JsonLine(text, c.element), c.line) << c.element;
  }

  fs::create_directories(out / "src");
  nlohmann::json good = Minimal(), bad = Minimal();
  good["steps"][0]["options"] = {{{"picture", "options/ball"}, {"right", true}}, {{"picture", "options/shoe"}}};
  // A key of its own, so the two levels do not compete for the same output files.
  bad["key"] = "levels/test/level_bad";
  bad["steps"][0]["dap an"][1] = "tom jumpp";
  // An indent of 2 puts each list entry on its own line, which the line check further down depends
  // on.
  std::ofstream(out / "src/good.json") << good.dump(2);
  std::ofstream(out / "src/bad.json") << bad.dump(2);
  // This gen is the output folder and hides the fixture's generator for the rest of the test.
  const fs::path rigsDir = SourceDir() / "content/rigs", gen = out / "gen";
  // Lists the files under the output folder by relative path, sorted so that two lists can be
  // compared. A folder not yet created gives an empty list, where iterating it would throw.
  auto files = [&] {
    std::vector<std::string> list;
    if (fs::exists(gen))
      for (auto& e : fs::recursive_directory_iterator(gen))
        if (e.is_regular_file()) list.push_back(fs::relative(e.path(), gen).string());
    std::sort(list.begin(), list.end());
    return list;
  };

  // An option whose picture no art source draws is refused where it is written.
  nlohmann::json noPicture = Minimal();
  // Option 0 names a picture that is expected to be found, so the error has to single out option
  // 1.
  noPicture["steps"][0]["options"][0]["picture"] = "options/ball";
  noPicture["steps"][0]["options"][1]["picture"] = "options/unicorn";
  std::ofstream(out / "src/nopicture.json") << noPicture.dump(2);
  // The one run here that is given the art folder; the others leave that argument out.
  auto art = GenerateAll(rigsDir, gen, {}, {out / "src/nopicture.json"}, SourceDir() / "content/art");
  EXPECT_NE(art.error.find(": steps[0]/options[1]/picture: no picture 'options/unicorn'"), std::string::npos) << art.error;

  // The good source comes first, so a generator that wrote each level as soon as it was done would
  // leave files behind and fail the check below.
  auto r = GenerateAll(rigsDir, gen, {}, {out / "src/good.json", out / "src/bad.json"});
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("bad.json:"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find(": steps[0]/dap an[1]: unknown verb 'jumpp'"), std::string::npos) << r.error;
  // "bad.json:" is 9 characters long and stoi stops at the next colon, so "bad.json:31: steps"
  // gives 31.
  int line = std::stoi(r.error.substr(r.error.find("bad.json:") + 9));
  std::ifstream in(out / "src/bad.json");
  std::string l;
  // Lines count from 1, so after this loop l holds the reported line itself.
  for (int i = 0; i < line; ++i) std::getline(in, l);
  EXPECT_NE(l.find("tom jumpp"), std::string::npos) << "line " << line << " is: " << l;
  EXPECT_TRUE(files().empty()) << "the good level was written although the run failed";

  ASSERT_TRUE(GenerateAll(rigsDir, gen, {}, {out / "src/good.json"}).ok);
  auto before = files();
  ASSERT_EQ(before.size(), 2u);
  // The good level is not among this run's sources, yet its earlier output must survive the
  // failure.
  EXPECT_FALSE(GenerateAll(rigsDir, gen, {}, {out / "src/bad.json"}).ok);
  EXPECT_EQ(files(), before) << "a failed run removed or added files";
}

// The verb table of docs/level-format.md is what level authors write from: every verb it lists
// runs for the length it gives, and the generator knows no verb it leaves out.
TEST_F(LevelGenTest, TheVerbsAndTheirLengthsAreTheOnesTheLevelFormatLists) {
  // Parses the table straight out of the document, so changing a verb or its length in one place
  // alone fails here.
  std::ifstream doc(SourceDir() / "docs/level-format.md");
  ASSERT_TRUE(doc) << "docs/level-format.md";
  std::vector<std::pair<std::string, double>> documented;
  bool inTable = false;
  for (std::string line; std::getline(doc, line);) {
    // Finds the table by the start of its header row; lines before it are passed over.
    if (line.rfind("| Verb |", 0) == 0) {
      inTable = true;
      continue;
    }
    if (!inTable || line.rfind("|---", 0) == 0) continue;
    // The first line that is not a table row ends the table, so later tables are not read.
    if (line.empty() || line[0] != '|') break;
    std::vector<std::string> cells;
    // Starts after the leading bar and cuts at each following one: "| a | b | 2 |" gives " a ", "
    // b " and " 2 ".
    for (size_t at = 1, bar; (bar = line.find('|', at)) != std::string::npos; at = bar + 1) cells.push_back(line.substr(at, bar - at));
    // The names are taken from the first cell and the lengths from the third.
    ASSERT_GE(cells.size(), 3u) << line;
    std::vector<std::string> names;
    // Collects what stands between pairs of backquotes, so one row can list several verbs and
    // other words in the cell are ignored.
    for (size_t at = 0; (at = cells[0].find('`', at)) != std::string::npos;) {
      const size_t close = cells[0].find('`', at + 1);
      names.push_back(cells[0].substr(at + 1, close - at - 1));
      at = close + 1;
    }
    std::vector<double> lengths;
    std::stringstream in(cells[2]);
    // stod skips leading spaces and ignores what follows the number, but throws if a part does not
    // begin with one.
    for (std::string part; std::getline(in, part, ',');) lengths.push_back(std::stod(part));
    if (lengths.size() == 1) lengths.resize(names.size(), lengths[0]);  // one length for the whole row
    ASSERT_EQ(names.size(), lengths.size()) << line;
    for (size_t i = 0; i < names.size(); ++i) documented.emplace_back(names[i], lengths[i]);
  }
  std::vector<std::string> listed;
  for (auto& [name, length] : documented) listed.push_back(name);
  listed.push_back("wait");  // described with the beats, above the table
  // Compares order as well as content: the generator must list its verbs in table order with
  // "wait" last.
  EXPECT_EQ(AnimationBuilder::Verbs(), listed);

  // The length shows where the next beat starts: the hidden ball appears when the verb ends.
  const std::map<std::string, std::string> beatFor = {
      {"walk_in", "tom walk_in from left"}, {"walk_out", "tom walk_out to right"}, {"walk_to", "tom walk_to 100"},
      {"move", "move tom to 100"},          {"face", "tom face sad"},               {"look", "tom look left"},
      {"swap", "tom swap hair tuft"},
  };
  for (auto& [verb, length] : documented) {
    SCOPED_TRACE(verb);
    auto j = Minimal();
    auto it = beatFor.find(verb);
    j["steps"][0]["prologue"] = {it == beatFor.end() ? "tom " + verb : it->second, "ball show"};
    GeneratedLevel level = gen.Generate(j, "t.json");
    // Stays negative when the ball gets no alpha key at all, which then fails against the
    // documented length.
    double shownAt = -1;
    for (auto& f : level.files) {
      if (!f.path.ends_with(".skeleton.json")) continue;
      // Copies the animation out of the parsed document, which is a temporary and gone after this
      // statement; a reference would dangle.
      auto anim = nlohmann::json::parse(f.text)["animations"]["prologue_0"];
      for (auto& [slot, timelines] : anim["slots"].items())
        if (slot.rfind("ball.", 0) == 0)
          for (auto& key : timelines["alpha"]) shownAt = std::max(shownAt, key[0].get<double>());
    }
    EXPECT_DOUBLE_EQ(shownAt, length);
  }
}

}  // namespace
}  // namespace tt::test
