// The skeleton viewer: finding the skeleton in an asset, stepping through its animations, and the
// pictures it writes headless.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/ui_system.h"
#include "game/devtools/skeleton_viewer.h"
#include "tests/engine/assets/asset_test_util.h"

namespace tt::test {
namespace {

// Reads the file in binary mode, so comparing two results compares the encoded pictures byte for
// byte. A file that cannot be opened gives an empty string, which is why the picture test checks
// that its files exist before it compares them.
std::string Bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class SkeletonViewerTest : public AssetTest {
 protected:
  // The viewer always gets a string to write its error into; the text is copied out only when the
  // caller passed a place for it.
  SkeletonViewer* Build(const std::string& key, std::string* error = nullptr) {
    std::string e;
    SkeletonViewer* v = BuildSkeletonViewer(app, key, &e);
    if (error) *error = e;
    return v;
  }
  // Looks at track 0 only. With no entry or no animation there it returns an empty string, so a
  // comparison with a real name fails instead of dereferencing null.
  std::string Playing(SkeletonViewer& v) {
    auto entry = v.target->AnimationState()->GetCurrent(0);
    return entry && entry->animation() ? entry->animation()->name() : "";
  }
};

TEST_F(SkeletonViewerTest, FindsTheSkeletonOfALevelAndStepsThroughItsAnimationsWrapping) {
  // A level object carries its skeleton on the root; the viewer finds it in the tree.
  AddJson("levels/story/level_9", "level", {{"name", "Level_9"}, {"skeleton", TinySkeleton({"prologue_0", "dap an_0", "sai_0"})}});
  Publish();
  SkeletonViewer* v = Build("levels/story/level_9");
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->animationNames.size(), 3u);
  // The names are looked up in any order; the checks below go through animationNames by index for
  // the same reason.
  for (const char* name : {"prologue_0", "dap an_0", "sai_0"})
    EXPECT_NE(std::find(v->animationNames.begin(), v->animationNames.end(), name), v->animationNames.end()) << name;

  ASSERT_TRUE(v->Play(0));
  EXPECT_EQ(Playing(*v), v->animationNames[0]);
  // With three animations, one before the first (-1) lands on index 2, and one past the last (3)
  // lands on index 0.
  v->Play(-1);
  EXPECT_EQ(v->current, 2);
  EXPECT_EQ(Playing(*v), v->animationNames[2]);
  v->Play(3);
  EXPECT_EQ(v->current, 0);
  EXPECT_TRUE(v->target->AnimationState()->GetCurrent(0)->loop()) << "the viewer loops what it shows";
}

TEST_F(SkeletonViewerTest, ArrowKeysMoveToTheNextAndThePreviousAnimation) {
  app.AddModule<UISystem>(app);
  AddJson("rigs/pup", "skeleton", TinySkeleton({"home1", "home2", "hug"}));
  Publish();
  SkeletonViewer* v = Build("rigs/pup");
  ASSERT_NE(v, nullptr);
  v->Play(0);
  // Key down and key up each get a frame of their own. Without the release, the second of two Left
  // presses would find the key still held and not be a new press.
  auto press = [&](Key k) {
    InputSystem::Get()->InjectKey(k, true);
    app.Step();
    InputSystem::Get()->InjectKey(k, false);
    app.Step();
  };
  press(Key::RightArrow);
  EXPECT_EQ(v->current, 1);
  // From index 1 the first Left goes to 0 and the second wraps to 2.
  press(Key::LeftArrow);
  press(Key::LeftArrow);
  EXPECT_EQ(v->current, 2) << "left from the first wraps to the last";
  EXPECT_EQ(Playing(*v), v->animationNames[2]);
}

TEST_F(SkeletonViewerTest, WritesTheFirstMiddleAndLastFrameOfEveryAnimation) {
  auto& display = app.AddModule<Display>(DisplayOptions{.headless = true, .width = 90, .height = 160});
  ASSERT_TRUE(display.ok()) << display.error();
  AddJson("rigs/pup", "skeleton", TinySkeleton({"dap an_0", "sai_0"}));
  Publish();
  SkeletonViewer* v = Build("rigs/pup");
  ASSERT_NE(v, nullptr);
  auto shots = dir / "shots";
  auto written = CaptureAnimations(app, *v, shots);
  // Two animations with three moments each make six files; the space in "dap an_0" becomes an
  // underscore in the file names.
  ASSERT_EQ(written.size(), 6u);
  for (const char* name : {"dap_an_0_first.png", "dap_an_0_middle.png", "dap_an_0_last.png", "sai_0_first.png"})
    EXPECT_TRUE(std::filesystem::exists(shots / name)) << name;
  // The rect turns by 10 degrees over the animation: three moments, three different pictures.
  std::string first = Bytes(shots / "dap_an_0_first.png"), middle = Bytes(shots / "dap_an_0_middle.png"),
              last = Bytes(shots / "dap_an_0_last.png");
  EXPECT_NE(first, middle);
  EXPECT_NE(middle, last);
  // Equal bytes also require that nothing in the picture depends on which animation is playing,
  // such as a drawn name.
  EXPECT_EQ(first, Bytes(shots / "sai_0_first.png")) << "both animations start from the same pose";
  EXPECT_EQ(v->target->timeScale, 1.f) << "the clock is given back after the pictures";
}

TEST_F(SkeletonViewerTest, RefusesUnknownKeysAndAssetsWithoutASkeleton) {
  AddFile("config/plain", "json", "config/plain.json", R"({"a": 1})");
  AddJson("props/empty", "prefab", {{"name", "Empty"}});
  Publish();
  // Three ways to fail: a key that was never added, a plain JSON asset, and a prefab without a
  // skeleton. The first two must name the key in the error, the third the reason.
  const std::pair<const char*, const char*> cases[] = {
      {"levels/nowhere", "levels/nowhere"},
      {"config/plain", "config/plain"},
      {"props/empty", "has no skeleton"},
  };
  for (auto& [key, expect] : cases) {
    std::string error;
    EXPECT_EQ(Build(key, &error), nullptr) << key;
    EXPECT_NE(error.find(expect), std::string::npos) << key << ": " << error;
  }
}

TEST(ViewerPictureName, KeepsNamesReadableAndSafeAsFileNames) {
  EXPECT_EQ(ViewerPictureName("dap an_ads_idle_2", "middle"), "dap_an_ads_idle_2_middle.png");
  // The two dots and the slash give three underscores and the second slash one more, so no path
  // separator is left to lead out of the output folder.
  EXPECT_EQ(ViewerPictureName("../x/y", "last"), "___x_y_last.png");
}

}  // namespace
}  // namespace tt::test
