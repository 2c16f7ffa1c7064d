// Tracks and entries: replacing, completion, loops, held poses, frozen time, events, bad names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/skeleton.h"
#include "skeleton_test_util.h"

namespace tt {
namespace {

using testing_skel::SampleLevel;

// These tests drive the track player by hand: one skeleton and one AnimationState share the sample
// data, and no frame loop runs. Time moves in Update, which also reports completions; the pose
// then goes back to setup and Apply writes the animated values over it. A test sets an animation,
// subscribes handlers on the entry or on the whole state, steps a number of frames, then checks
// counts and bone or slot values. The frame counts are picked against the clip lengths, 1 s for
// prologue_0 and 0.5 s for prologue_idle_0.
class AnimationStateTest : public ::testing::Test {
 protected:
  AnimationStateTest() : data(SampleLevel()), skeleton(data), state(data) {}

  // Steps like the frame loop: advance, then pose from the setup pose.
  void Frames(int n, float dt = 1.f / 60.f) {
    for (int i = 0; i < n; ++i) {
      // Update comes first so that an animation set by a completion handler is already the one
      // posed in the same frame.
      state.Update(dt);
      // Apply writes only what the animation keys, so without this reset values from a replaced or
      // cleared animation would stay on the skeleton.
      skeleton.SetToSetupPose();
      state.Apply(skeleton);
    }
  }

  // Must stay declared before skeleton and state: members are built in declaration order and both
  // constructors read it.
  std::shared_ptr<SkeletonData> data;
  Skeleton skeleton;
  AnimationState state;
};

TEST_F(AnimationStateTest, NonLoopingEntryCompletesOnceAndHoldsItsLastPose) {
  auto entry = state.SetAnimation(0, "prologue_0", false);
  ASSERT_NE(entry, nullptr);
  int completions = 0;
  entry->Complete.Subscribe([&](TrackEntry& e) {
    EXPECT_EQ(&e, entry.get());
    ++completions;
  });
  Frames(59);  // 59/60 s: not yet
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(entry->isComplete());
  // Two frames instead of one, so that rounding in the sum of 1/60 steps cannot leave the time
  // just short of the 1 s end.
  Frames(2);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(entry->isComplete());
  Frames(300);  // five more seconds with nothing replacing it
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(state.GetCurrent(0), entry);
  // The pose was reset to setup on each of those 300 frames, so x = 100 shows that a finished
  // entry is still applied at its last key.
  EXPECT_NEAR(skeleton.FindBone("hip")->x, 100.f, 1e-4f);
  EXPECT_EQ(skeleton.FindSlot("head")->attachment->name, "face_sad");
}

TEST_F(AnimationStateTest, LoopingEntryCompletesEveryCycle) {
  auto entry = state.SetAnimation(0, "prologue_idle_0", true);  // 0.5 s long
  std::vector<float> at;
  entry->Complete.Subscribe([&](TrackEntry& e) { at.push_back(e.trackTime()); });
  Frames(135);  // 2.25 s
  ASSERT_EQ(at.size(), 4u);
  // An end is reported by the first step that reaches it, so up to one frame late. The track time
  // is not wrapped: the fourth report comes at about 2.0, not at 0.5.
  for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], 0.5f * (i + 1), 1.f / 60.f + 1e-4f);
  // One long frame that spans two cycle ends reports both.
  state.Update(1.0f);
  // Going from 2.25 s to 3.25 s crosses the ends at 2.5 and 3.0, which takes the count from 4 to
  // 6.
  EXPECT_EQ(at.size(), 6u);
}

TEST_F(AnimationStateTest, SettingTrackZeroReplacesAtOnce) {
  auto first = state.SetAnimation(0, "prologue_0", false);
  int firstCompletions = 0, firstEnds = 0;
  first->Complete.Subscribe([&](TrackEntry&) { ++firstCompletions; });
  first->End.Subscribe([&](TrackEntry&) { ++firstEnds; });
  Frames(30);
  // Makes sure the hip has really moved, about 50 after half a second, or finding it at 0 later
  // would prove nothing.
  EXPECT_GT(skeleton.FindBone("hip")->x, 10.f);

  auto second = state.SetAnimation(0, "sai_0", false);
  // No Update has run since the call, so End is raised inside SetAnimation itself.
  EXPECT_EQ(firstEnds, 1);
  EXPECT_FALSE(first->isCurrent());
  EXPECT_EQ(state.GetCurrent(0), second);
  EXPECT_FLOAT_EQ(second->trackTime(), 0.f);
  skeleton.SetToSetupPose();
  state.Apply(skeleton);
  // The new animation shows from its first frame; what only the old one keyed is back at setup.
  EXPECT_EQ(skeleton.FindSlot("bubble")->attachment, nullptr);
  EXPECT_FLOAT_EQ(skeleton.FindBone("hip")->x, 0.f);
  // Two seconds would carry the replaced entry well past its 1 s end if it were still being
  // advanced.
  Frames(120);
  EXPECT_EQ(firstCompletions, 0);
}

TEST_F(AnimationStateTest, CompletionHandlerCanChainTheNextAnimation) {
  // The story level's pattern: on the prologue's end, loop its idle.
  std::vector<std::string> played;
  // Subscribed on the state before anything plays, so it hears the start of both entries; a
  // handler on one entry would hear only that one.
  state.Start.Subscribe([&](TrackEntry& e) { played.push_back(e.animation()->name()); });
  auto pro = state.SetAnimation(0, "prologue_0", false);
  int idleCycles = 0;
  pro->Complete.Subscribe([&](TrackEntry&) {
    // Replaces track 0 while the old entry is still in the middle of reporting its own completion.
    auto idle = state.SetAnimation(0, "prologue_idle_0", true);
    idle->Complete.Subscribe([&](TrackEntry&) { ++idleCycles; });
  });
  Frames(61);
  ASSERT_EQ(state.GetCurrent(0)->animation()->name(), "prologue_idle_0");
  EXPECT_LT(state.GetCurrent(0)->trackTime(), 0.05f);
  // One more second covers two 0.5 s cycles of the idle.
  Frames(60);
  EXPECT_EQ(idleCycles, 2);
  EXPECT_EQ(played, (std::vector<std::string>{"prologue_0", "prologue_idle_0"}));
}

TEST_F(AnimationStateTest, RemovedOrUnknownHandlersAreHarmless) {
  auto entry = state.SetAnimation(0, "prologue_0", false);
  int calls = 0;
  auto id = entry->Complete.Subscribe([&](TrackEntry&) { ++calls; });
  EXPECT_TRUE(entry->Complete.Unsubscribe(id));
  EXPECT_FALSE(entry->Complete.Unsubscribe(id));
  EXPECT_FALSE(entry->Complete.Unsubscribe(12345));
  // 1.5 s runs past the end of the clip, so a handler that was still subscribed would have been
  // called.
  Frames(90);
  EXPECT_EQ(calls, 0);
}

TEST_F(AnimationStateTest, TimeScaleZeroFreezesEverything) {
  auto entry = state.SetAnimation(0, "prologue_0", false);
  int completions = 0, events = 0;
  entry->Complete.Subscribe([&](TrackEntry&) { ++completions; });
  entry->AnimationEvent.Subscribe([&](TrackEntry&, const EventKey&) { ++events; });
  Frames(30);
  float hip = skeleton.FindBone("hip")->x;
  int eventsSoFar = events;
  // A zero step still resets and reapplies the pose, so the same time must give the same hip
  // position, and events already passed must not fire again.
  Frames(600, 0.f);  // the game clock stopped (an ad is showing)
  EXPECT_FLOAT_EQ(skeleton.FindBone("hip")->x, hip);
  EXPECT_EQ(events, eventsSoFar);
  state.SetTimeScale(0);
  Frames(600);
  EXPECT_FLOAT_EQ(skeleton.FindBone("hip")->x, hip);
  EXPECT_EQ(completions, 0);
  state.SetTimeScale(1);
  // The clip resumes from 0.5 s and 40 frames bring it to about 1.17 s, past the end once. Had the
  // frozen frames counted, the completion would have come earlier.
  Frames(40);
  EXPECT_EQ(completions, 1);
}

TEST_F(AnimationStateTest, KeyedEventsFireOnceEachIncludingTimeZero) {
  std::vector<std::string> names;
  state.AnimationEvent.Subscribe([&](TrackEntry&, const EventKey& k) { names.push_back(k.name); });
  auto entry = state.SetAnimation(0, "prologue_0", false);
  const EventKey* wave = nullptr;
  entry->AnimationEvent.Subscribe([&](TrackEntry&, const EventKey& k) {
    // The address is read after the handler has returned, so the key passed in must live in
    // lasting storage and not in a temporary.
    if (k.name == "wave") wave = &k;
  });
  // Twice the clip length: holding the last pose must not fire the keys again.
  Frames(120);
  EXPECT_EQ(names, (std::vector<std::string>{"start", "wave"}));
  ASSERT_NE(wave, nullptr);
  EXPECT_EQ(wave->intValue, 2);
  EXPECT_EQ(wave->stringValue, "sfx_wave");

  // The listener on the state outlives the first entry and goes on filling this list for the next
  // one.
  names.clear();
  state.SetAnimation(0, "prologue_idle_0", true);
  Frames(60);  // two cycles, one blink each
  EXPECT_EQ(names, (std::vector<std::string>{"blink", "blink"}));
}

TEST_F(AnimationStateTest, FindAnimationIsExactAndCaseSensitive) {
  EXPECT_NE(data->FindAnimation("dap an_0"), nullptr);
  EXPECT_EQ(data->FindAnimation("Dap an_0"), nullptr);
  EXPECT_EQ(data->FindAnimation("dap an_ads_0"), nullptr);
  // A trailing space is part of the name; the lookup does not trim.
  EXPECT_EQ(data->FindAnimation("dap an_0 "), nullptr);
  EXPECT_EQ(data->FindAnimation(""), nullptr);
}

TEST_F(AnimationStateTest, UnknownNameIsLoggedAndKeepsWhatPlays) {
  AppConfig config;
  config.dataDir = std::filesystem::path(::testing::TempDir()) / "skeleton_state_log";
  config.logToFile = false;
  config.logToStderr = false;
  App app(config);
  std::vector<std::string> errors;
  app.logger().AddListener([&](const LogLine& line) {
    if (line.level == LogLevel::Error) errors.push_back(line.text);
  });
  auto playing = state.SetAnimation(0, "prologue_0", false);
  EXPECT_EQ(state.SetAnimation(0, "dap an_ads_0", false), nullptr);
  EXPECT_EQ(state.SetAnimation(-1, "prologue_0", false), nullptr);
  // The cast picks the overload that takes an Animation pointer instead of a name.
  EXPECT_EQ(state.SetAnimation(0, static_cast<const Animation*>(nullptr), true), nullptr);
  // One error for each of the three refused calls. Each refusal returns null and leaves track 0 as
  // it was.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0], "[Skeleton] Animation not found: \"dap an_ads_0\" in sample_level");
  EXPECT_EQ(state.GetCurrent(0), playing);
  EXPECT_TRUE(playing->isCurrent());
  EXPECT_EQ(state.GetCurrent(3), nullptr);
}

TEST_F(AnimationStateTest, HigherTracksOverrideLowerOnes) {
  state.SetAnimation(0, "sai_0", false);
  state.SetAnimation(1, "prologue_idle_0", true);
  Frames(60);  // sai_0 at 1 s turns the head 30; the idle on track 1 scales it
  Bone* head = skeleton.FindBone("head");
  EXPECT_FLOAT_EQ(head->rotation, 30.f);
  // At 1 s the 0.5 s idle is at a cycle boundary, where its scale is back at 1; the tolerance
  // allows for the wrap falling slightly to either side.
  EXPECT_NEAR(head->scaleX, 1.f, 0.02f);
  // A quarter second more is the middle of the idle's cycle, where the scale peaks at 1.1.
  Frames(15);
  EXPECT_GT(head->scaleX, 1.05f);
  state.ClearTrack(1);
  EXPECT_EQ(state.GetCurrent(1), nullptr);
  // The next frame's reset drops the scale that track 1 had written, and sai_0 on track 0 does not
  // write it again.
  Frames(1);
  EXPECT_FLOAT_EQ(head->scaleX, 1.f);
}

}  // namespace
}  // namespace tt
