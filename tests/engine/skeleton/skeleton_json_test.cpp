// Loading skeleton files: what the sample holds, and clear refusals of malformed files.
#include <gtest/gtest.h>

#include <string>

#include "engine/skeleton/skeleton_json.h"
#include "skeleton_test_util.h"

namespace tt {
namespace {

using testing_skel::DataPath;
using testing_skel::SampleLevel;

// The checks look things up by name, so they hold only while the sample file keeps these names,
// sizes and counts. The skeleton and renderer tests load the same file through SampleLevel, so an
// edit to it can upset them as well.
TEST(SkeletonJson, ReadsTheSampleLevel) {
  auto data = SampleLevel();
  EXPECT_EQ(data->name, "sample_level");
  EXPECT_FLOAT_EQ(data->height, 1920.f);
  // Fatal, unlike the checks before it, because the next line indexes this vector with a looked-up
  // position.
  ASSERT_EQ(data->bones.size(), 6u);
  // A bone refers to its parent by index into this same vector, so the two sides compare as
  // indices, not names.
  EXPECT_EQ(data->bones[data->FindBoneIndex("hand_l")].parent, data->FindBoneIndex("arm_l"));
  EXPECT_FLOAT_EQ(data->FindBone("arm_l")->rotation, 90.f);
  // "order" 2.5 puts the bubble between the arm and the head.
  std::vector<std::string> slots;
  for (const auto& s : data->slots) slots.push_back(s.name);
  EXPECT_EQ(slots, (std::vector<std::string>{"shadow", "body", "arm_l", "bubble", "head", "label", "prop", "hit"}));
  // After "order" has been applied, a slot's index must equal its place in the vector, because
  // attachment lookups take that index as their key.
  for (size_t i = 0; i < data->slots.size(); ++i) EXPECT_EQ(data->slots[i].index, static_cast<int>(i));
  EXPECT_EQ(data->FindSlot("shadow")->color, Color::FromRGBA8(0, 0, 0, 0x80));
  EXPECT_EQ(data->animations.size(), 4u);
  ASSERT_NE(data->FindSkin("night"), nullptr);
  // Asking the default skin directly keeps the result independent of what "night" puts in the same
  // slot.
  const Attachment* box = data->defaultSkin->GetAttachment(data->FindSlotIndex("prop"), "box");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->type, AttachmentType::Image);
  EXPECT_EQ(box->texture, "props/box.png");
  EXPECT_FLOAT_EQ(box->regionWidth, 64.f);
}

// One bad input and the error it must cause. The element is compared whole, while the reason needs
// only a telling fragment, so wording around the fragment can change without breaking a case. The
// members are bare pointers, which works because each case is built from string literals.
struct Malformed {
  const char* label;
  const char* json;
  const char* element;
  const char* reason;  // a part of the reason
};

// Test names and failure messages show the case's label, not its bytes.
void PrintTo(const Malformed& m, std::ostream* os) { *os << m.label; }

class SkeletonJsonMalformed : public ::testing::TestWithParam<Malformed> {};

// Runs once per case. FAIL() records the failure and returns if the text is accepted. Only
// SkeletonLoadError is caught here, so an exception of another type also fails the case.
TEST_P(SkeletonJsonMalformed, NamesFileElementAndReason) {
  const Malformed& m = GetParam();
  try {
    // The second argument is just the name to report: the JSON comes from the string, and the same
    // name must come back from e.file().
    SkeletonJson::ReadString(m.json, "levels/bad.json");
    FAIL() << "accepted " << m.label;
  } catch (const SkeletonLoadError& e) {
    EXPECT_EQ(e.file(), "levels/bad.json");
    EXPECT_EQ(e.element(), m.element) << e.what();
    EXPECT_NE(e.reason().find(m.reason), std::string::npos) << e.what();
    // The message must be built from the three parts in this order, so a caller that logs only
    // what() still shows the file, the element and the reason.
    EXPECT_EQ(std::string(e.what()), "levels/bad.json: " + e.element() + ": " + e.reason());
  }
}

// A bare member without its enclosing braces, so that a case can open with "{", add this and
// continue with its own members through literal concatenation. The bone "arm" exists for the cases
// to refer to, and "leg" deliberately does not.
#define BONES R"("bones": [{"name": "root"}, {"name": "arm", "parent": "root"}])"
// Needs BONES before it, since the slot hangs on "arm". It declares exactly one slot and one
// attachment, which is why the draw order case expects "all 1 slots" and why attachment "b" is
// unknown.
#define SLOTS R"("slots": [{"name": "s", "bone": "arm", "attachment": "a"}], "attachments": {"s": {"a": {"type": "rect", "width": 2, "height": 2, "fill": "#fff000"}}})"

// Element paths join object members with slashes and give array places in brackets from 0: in the
// key order case the times run 0, 1, 0.5, so the third key is blamed as rotate[2]. Syntax errors
// have no path and give line and column from 1: four spaces and the 16 characters of the bone end
// at column 20, the first comma is 21 and the stray one 22. Each case should hold a single fault,
// or another check may report first.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkeletonJsonMalformed,
    ::testing::Values(
        Malformed{"syntax", "{\n  \"bones\": [\n    {\"name\": \"root\"},,\n  ]\n}", "line 3, column 22", "not valid JSON"},
        Malformed{"root not object", "[1, 2]", "(root)", "expected an object"},
        Malformed{"no bones", R"({"slots": []})", "bones", "missing"},
        Malformed{"typo at top", "{" BONES R"(, "animation": {}})", "animation", "unknown field"},
        Malformed{"parent after child", R"({"bones": [{"name": "root"}, {"name": "a", "parent": "b"}, {"name": "b", "parent": "root"}]})",
                  "bones/a/parent", "not listed before"},
        Malformed{"second root", R"({"bones": [{"name": "root"}, {"name": "a"}]})", "bones/a/parent", "only the first bone"},
        Malformed{"duplicate bone", R"({"bones": [{"name": "root"}, {"name": "root", "parent": "root"}]})", "bones/root", "already exists"},
        Malformed{"number as string", R"({"bones": [{"name": "root", "x": "12"}]})", "bones/root/x", "expected a number, found a string"},
        Malformed{"slot bone", "{" BONES R"(, "slots": [{"name": "s", "bone": "leg"}]})", "slots/s/bone", "no bone named \"leg\""},
        Malformed{"bad colour", "{" BONES R"(, "slots": [{"name": "s", "bone": "arm", "color": "#ff00"}]})", "slots/s/color", "#rrggbb"},
        Malformed{"missing setup attachment", "{" BONES R"(, "slots": [{"name": "s", "bone": "arm", "attachment": "x"}]})",
                  "slots/s/attachment", "no skin has an attachment \"x\""},
        Malformed{"attachment type", "{" BONES R"(, "slots": [{"name": "s", "bone": "arm"}], "attachments": {"s": {"a": {"type": "star"}}}})",
                  "attachments/s/a/type", "unknown attachment type \"star\""},
        Malformed{"unpainted shape", "{" BONES R"(, "slots": [{"name": "s", "bone": "arm"}], "attachments": {"s": {"a": {"type": "rect", "width": 1, "height": 1}}}})",
                  "attachments/s/a", "needs a \"fill\", a \"stroke\""},
        Malformed{"odd points", "{" BONES R"(, "slots": [{"name": "s", "bone": "arm"}], "attachments": {"s": {"a": {"type": "polygon", "fill": "#ffffff", "points": [0, 0, 1, 0, 1]}}}})",
                  "attachments/s/a/points", "count must be even"},
        Malformed{"flat polygon", "{" BONES R"(, "slots": [{"name": "s", "bone": "arm"}], "attachments": {"s": {"a": {"type": "polygon", "fill": "#ffffff", "points": [0, 0, 1, 1, 2, 2]}}}})",
                  "attachments/s/a", "no area"},
        Malformed{"path command", "{" BONES R"(, "slots": [{"name": "s", "bone": "arm"}], "attachments": {"s": {"a": {"type": "path", "fill": "#ffffff", "d": "M 0 0 A 1 1 0 0 0 5 5"}}}})",
                  "attachments/s/a/d", "unsupported path command 'A'"},
        Malformed{"skin slot", "{" BONES "," SLOTS R"(, "skins": {"red": {"t": {}}}})", "skins/red/t", "no slot named \"t\""},
        Malformed{"animation bone", "{" BONES R"(, "animations": {"prologue_1": {"bones": {"leg": {}}}}})",
                  "animations/prologue_1/bones/leg", "no bone named \"leg\""},
        Malformed{"timeline kind", "{" BONES R"(, "animations": {"prologue_1": {"bones": {"arm": {"rotation": []}}}}})",
                  "animations/prologue_1/bones/arm/rotation", "unknown field"},
        Malformed{"key order", "{" BONES R"(, "animations": {"prologue_1": {"bones": {"arm": {"rotate": [[0, 1], [1, 2], [0.5, 3]]}}}}})",
                  "animations/prologue_1/bones/arm/rotate[2]", "time order"},
        Malformed{"key shape", "{" BONES R"(, "animations": {"a": {"bones": {"arm": {"translate": [[0, 1]]}}}}})",
                  "animations/a/bones/arm/translate[0]", "[time, x, y]"},
        Malformed{"curve x", "{" BONES R"(, "animations": {"a": {"bones": {"arm": {"rotate": [[0, 1, [1.5, 0, 0.5, 1]], [1, 2]]}}}}})",
                  "animations/a/bones/arm/rotate[0][2]", "x1 and x2 must lie in [0, 1]"},
        Malformed{"curve name", "{" BONES R"(, "animations": {"a": {"bones": {"arm": {"rotate": [{"time": 0, "value": 1, "curve": "bouncy"}]}}}}})",
                  "animations/a/bones/arm/rotate[0]/curve", "unknown curve \"bouncy\""},
        Malformed{"attachment key", "{" BONES "," SLOTS R"(, "animations": {"a": {"slots": {"s": {"attachment": [[0, "b"]]}}}}})",
                  "animations/a/slots/s/attachment[0][1]", "no skin has an attachment \"b\""},
        Malformed{"draw order", "{" BONES "," SLOTS R"(, "animations": {"a": {"drawOrder": [{"time": 0, "order": ["s", "s"]}]}}})",
                  "animations/a/drawOrder[0]/order", "list all 1 slots"},
        Malformed{"negative duration", "{" BONES R"(, "animations": {"a": {"duration": -1}}})", "animations/a/duration", "must not be negative"},
        Malformed{"event name", "{" BONES R"(, "animations": {"a": {"events": [{"time": 1}]}}})", "animations/a/events[0]/name", "missing"}),
    [](const ::testing::TestParamInfo<Malformed>& info) {
      // GoogleTest accepts only letters, digits and underscores here and requires unique names, so
      // "root not object" becomes root_not_object. Two labels that differ only in punctuation
      // would collide.
      std::string n = info.param.label;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST(SkeletonJson, MissingFileIsAClearError) {
  try {
    SkeletonJson::ReadFile(DataPath("no_such_skeleton.json"));
    FAIL();
  } catch (const SkeletonLoadError& e) {
    // A search and not an equality check, because DataPath puts the test data directory in front
    // of the name.
    EXPECT_NE(e.file().find("no_such_skeleton.json"), std::string::npos);
    EXPECT_EQ(e.reason(), "cannot be opened");
  }
}

// A key may be an array, [time, x, y, curve], or an object with named fields. Both texts describe
// the same motion from (1, 2) to (3, 4), so their timelines must agree at every sampled time.
TEST(SkeletonJson, CompactAndObjectKeysReadTheSame) {
  auto compact = SkeletonJson::ReadString(R"({"bones": [{"name": "root"}],
    "animations": {"a": {"bones": {"root": {"translate": [[0, 1, 2, "easeOut"], [1, 3, 4]]}}}}})", "c.json");
  // The first key leaves out "time", which must then read as 0, and it spells out the control
  // points that "easeOut" stands for in the compact text.
  auto verbose = SkeletonJson::ReadString(R"({"bones": [{"name": "root"}],
    "animations": {"a": {"bones": {"root": {"translate": [{"x": 1, "y": 2, "curve": [0, 0, 0.58, 1]}, {"time": 1, "x": 3, "y": 4}]}}}}})", "v.json");
  // The cast is unchecked and relies on a translate track being stored as a CurveTimeline. The raw
  // pointers are good only while compact and verbose stay in scope.
  auto* a = static_cast<const CurveTimeline*>(compact->FindAnimation("a")->timelines()[0].get());
  auto* b = static_cast<const CurveTimeline*>(verbose->FindAnimation("a")->timelines()[0].get());
  for (float t : {0.f, 0.3f, 0.7f, 1.f}) {
    EXPECT_NEAR(a->ValueAt(t).x, b->ValueAt(t).x, 1e-6f);
    EXPECT_NEAR(a->ValueAt(t).y, b->ValueAt(t).y, 1e-6f);
  }
  // Linear motion would give 1 + 2 * 0.3 = 1.6 here. Without this check, two readers that both
  // ignored the curve would still agree with each other.
  EXPECT_GT(a->ValueAt(0.3f).x, 1 + 2 * 0.3f);  // ease-out runs ahead of linear early on
}

// A curve longer than an int's worth of steps takes the most segments; the segment count was once
// a float cast to int past its range, undefined (and 4 segments on x86).
TEST(SkeletonJson, AHugeCurveTakesTheMostSegments) {
  // The first control point lies 4e13 units out, far beyond the int range of about 2.1e9, while
  // the curve starts and ends at (0, 0).
  auto data = SkeletonJson::ReadString(R"({"bones": [{"name": "root"}],
    "slots": [{"name": "s", "bone": "root", "attachment": "p"}],
    "attachments": {"s": {"p": {"type": "path", "d": "M 0 0 C 4e13 0 0 1 0 0 Z", "fill": "#ffffff"}}}})", "huge.json");
  const Attachment* a = data->defaultSkin->GetAttachment(0, "p");
  ASSERT_TRUE(a);
  // The start point plus 64 segment ends makes 65, and dropping the end that repeats the start
  // leaves 64.
  EXPECT_EQ(a->fillMesh.positions.size(), 64u);  // 64 segments; the last ends on the first point
}

}  // namespace
}  // namespace tt
