// The skeleton component in a running App: the game clock, world placement, bone followers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics2d.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/skeleton/slot_collider2d.h"
#include "skeleton_test_util.h"

namespace tt {
namespace {

using testing_skel::SampleLevel;

// Runs the skeleton component inside a real App, where RunFrames does the updating and posing that
// other tests do by hand. Each test gets its own App and a "Level" object carrying the sample
// skeleton, while error log lines are gathered in a list for checking. Tests set animations
// through the component's state, move the object or change the time scale, and run frames. They
// then read bone positions, hit tests, followers and physics queries. Placement and shapes are
// read after at least one frame, since that is when they are brought up to date.
class SkeletonAnimationTest : public ::testing::Test {
 protected:
  static AppConfig Config() {
    AppConfig c;
    // Named after the running test so that no two tests of this fixture share a data folder. The
    // name can be read here because the fixture is built while its test is already the current
    // one.
    c.dataDir = std::filesystem::path(::testing::TempDir()) /
                ("skeleton-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    c.logToStderr = false;
    c.logToFile = false;
    return c;
  }
  SkeletonAnimationTest() {
    app.logger().AddListener([this](const LogLine& l) {
      if (l.level == LogLevel::Error) errors.push_back(l.text);
    });
    // Done in the constructor body, by which time the app member has been built.
    obj = GameObject::Create("Level");
    anim = obj->AddComponent<SkeletonAnimation>(SampleLevel());
  }

  // Declared before app, so it is built earlier and destroyed later: the log listener writes into
  // it for as long as the app exists.
  std::vector<std::string> errors;
  App app{Config()};
  // The fixture does not delete these two. A test that destroys the object must not use either
  // pointer afterwards.
  GameObject* obj = nullptr;
  SkeletonAnimation* anim = nullptr;
};

TEST_F(SkeletonAnimationTest, FollowsTheGameClockAndCompletesDuringUpdate) {
  AnimationState* state = anim->AnimationState();
  ASSERT_NE(state, nullptr);
  auto entry = state->SetAnimation(0, "prologue_0", false);
  int completions = 0;
  int64_t frameOfCompletion = -1;
  entry->Complete.Subscribe([&](TrackEntry&) {
    ++completions;
    frameOfCompletion = Time::frameCount();
  });
  app.RunFrames(30);
  float hipHalfway = anim->Skeleton()->FindBone("hip")->x;
  // The hip moves 100 units in one second, or 1.67 per frame, so a tolerance of 2 allows for about
  // one frame of difference.
  EXPECT_NEAR(hipHalfway, 50.f, 2.f);
  Time::SetTimeScale(0);
  app.RunFrames(120);
  EXPECT_FLOAT_EQ(anim->Skeleton()->FindBone("hip")->x, hipHalfway);
  EXPECT_EQ(completions, 0);
  Time::SetTimeScale(2);
  // At double speed 16 frames add about 0.53 s to the 0.5 s already played, just past the 1 s end.
  // At normal speed they would reach only 0.77 s.
  app.RunFrames(16);
  EXPECT_EQ(completions, 1);
  EXPECT_GT(frameOfCompletion, 0);
  app.RunFrames(60);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(anim->AnimationState(), state);  // the same state for the component's life
}

TEST_F(SkeletonAnimationTest, PlacesTheSkeletonAtItsObject) {
  obj->transform()->SetPosition({5, -3, 0});
  obj->transform()->SetLocalScale({0.01f, 0.01f, 1});
  // Lets the component carry the object's new position and scale into the bones' world positions.
  app.RunFrames(1);
  // hand_l sits at (-60, 330) in skeleton units.
  Vec2 hand = anim->Skeleton()->FindBone("hand_l")->worldPosition();
  // The scale of 0.01 turns (-60, 330) into (-0.6, 3.3), which is then added to the object's
  // position.
  EXPECT_NEAR(hand.x, 5 - 0.6f, 1e-4f);
  EXPECT_NEAR(hand.y, -3 + 3.3f, 1e-4f);
  // Three world units are 300 skeleton units at this scale. The "hit" area covers that point but
  // not the skeleton's own origin, tested next.
  EXPECT_TRUE(anim->HitTest("hit", {5 + 3, -3}));
  EXPECT_FALSE(anim->HitTest("hit", {5, -3}));
  ASSERT_NE(anim->SlotAt({5 + 3, -3}), nullptr);
}

TEST_F(SkeletonAnimationTest, BoneFollowerCarriesItsObject) {
  GameObject* prop = GameObject::Create("Cup");
  auto* follower = prop->AddComponent<BoneFollower>(anim, "hand_l");
  obj->transform()->SetPosition({100, 0, 0});
  anim->AnimationState()->SetAnimation(0, "prologue_0", false);
  app.RunFrames(30);  // arm_l is turned 45 more at 0.5 s; hip moved 50
  const Bone* hand = anim->Skeleton()->FindBone("hand_l");
  // A follower that ran before the bones were posed would trail by a frame, about 1.67 units of
  // hip movement, far outside this tolerance.
  EXPECT_TRUE(NearlyEqual(prop->transform()->position().xy(), hand->worldPosition(), 1e-3f));
  // The arm's setup rotation of 90 plus the 45 keyed at 0.5 s.
  EXPECT_NEAR(prop->transform()->eulerAngles().z, 135.f, 0.05f);

  // The name is changed while the follower is running, so it has to be looked up again; the sample
  // has no such bone.
  follower->boneName = "tail";
  app.RunFrames(2);
  EXPECT_EQ(errors.size(), 1u);  // reported once, not every frame
  // The skeleton component goes with its object, so obj and anim are not used from here on.
  GameObject::Destroy(obj);
  app.RunFrames(2);  // the skeleton is gone: the follower just stops
  EXPECT_FALSE(follower->Follow());
}

TEST_F(SkeletonAnimationTest, SlotCollidersAnswerPointQueriesWithTheSlotsShape) {
  GameObject* bubble = GameObject::Create("Bubble", obj->transform());
  bubble->transform()->SetLocalPosition({123, -45, 0});  // where the collider's object sits is irrelevant
  auto* collider = bubble->AddComponent<SlotCollider2D>();
  collider->slotName = "bubble";
  // No target was assigned: the collider finds the skeleton component on its parent object, and
  // does so before any frame has run.
  EXPECT_EQ(collider->target(), anim);
  obj->transform()->SetPosition({10, 0, 0});
  app.RunFrames(1);
  // The bubble's path sits at (80, 80) from the head bone at (0, 300).
  EXPECT_EQ(Physics2D::OverlapPoint({10 + 75, 420}), collider);
  // The shape's centre is at (80, 380) relative to the level. The point before was 5 to the left
  // of it and 40 up, inside; this one is 40 to the left and falls outside.
  EXPECT_EQ(Physics2D::OverlapPoint({10 + 40, 420}), nullptr);
  anim->AnimationState()->SetAnimation(0, "sai_0", false);  // hides the bubble
  app.RunFrames(1);
  // With its attachment hidden the slot has no shape, so the collider no longer answers although
  // its object is still there.
  EXPECT_EQ(Physics2D::OverlapPoint({10 + 75, 420}), nullptr);
}

TEST_F(SkeletonAnimationTest, HandlersMayReplaceTheDataMidUpdate) {
  auto other = SampleLevel();
  auto entry = anim->AnimationState()->SetAnimation(0, "prologue_idle_0", true);
  // Swaps skeleton and state while the old state is still inside the update that called this
  // handler.
  entry->Complete.Subscribe([&](TrackEntry&) { anim->SetSkeletonData(other); });
  // Forty frames are about 0.67 s: the 0.5 s cycle ends near frame 30 and the remaining frames run
  // on the new data.
  app.RunFrames(40);
  EXPECT_EQ(anim->skeletonDataPtr(), other);
  ASSERT_NE(anim->AnimationState(), nullptr);
  // What was playing is not carried over to the new data, and no starting animation is set here to
  // take its place.
  EXPECT_EQ(anim->AnimationState()->GetCurrent(0), nullptr);
}

TEST_F(SkeletonAnimationTest, BadFilesAndNamesAreLoggedNotFatal) {
  auto path = std::filesystem::path(::testing::TempDir()) / "broken_skeleton.json";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before it is loaded. The JSON parses, but its slot names a bone that does not exist.
  std::ofstream(path) << R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "hip"}]})";
  auto before = anim->skeletonDataPtr();
  EXPECT_FALSE(anim->LoadSkeletonFile(path.string()));
  // A failed load leaves the old skeleton in use.
  EXPECT_EQ(anim->skeletonDataPtr(), before);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "[Skeleton] " + path.string() + ": slots/s/bone: no bone named \"hip\"");

  EXPECT_EQ(anim->AnimationState()->SetAnimation(0, "prologue_9", false), nullptr);
  app.RunFrames(3);
  // One error from the load and one from the unknown animation; the frames in between add none.
  EXPECT_EQ(errors.size(), 2u);

  // A component with nothing loaded is inert.
  auto* empty = GameObject::Create("Empty")->AddComponent<SkeletonAnimation>();
  app.RunFrames(2);
  EXPECT_EQ(empty->AnimationState(), nullptr);
  EXPECT_FALSE(empty->HitTest("hit", {0, 0}));
}

TEST_F(SkeletonAnimationTest, StartingAnimationPlaysFromStartUnlessTrackZeroIsTaken) {
  auto* fresh = GameObject::Create("Room")->AddComponent<SkeletonAnimation>(testing_skel::SampleLevel());
  fresh->startingAnimation = "prologue_idle_0";  // set after AddComponent, as scene builders do
  fresh->startingLoop = true;
  auto* busy = GameObject::Create("Busy")->AddComponent<SkeletonAnimation>(testing_skel::SampleLevel());
  busy->startingAnimation = "prologue_idle_0";
  // Takes track 0 before the first frame, so Start finds it occupied and leaves it alone.
  busy->AnimationState()->SetAnimation(0, "sai_0", false);
  app.RunFrames(1);
  ASSERT_NE(fresh->AnimationState()->GetCurrent(0), nullptr);
  EXPECT_TRUE(fresh->AnimationState()->GetCurrent(0)->loop());
  EXPECT_EQ(busy->AnimationState()->GetCurrent(0)->animation()->name(), "sai_0");
  // New data after Start plays the starting animation again.
  fresh->SetSkeletonData(testing_skel::SampleLevel());
  // No frame has run since the call, so SetSkeletonData itself starts the animation once the
  // component has started.
  ASSERT_NE(fresh->AnimationState()->GetCurrent(0), nullptr);
  EXPECT_EQ(fresh->AnimationState()->GetCurrent(0)->animation()->name(), "prologue_idle_0");
}

TEST_F(SkeletonAnimationTest, InstantiatedCopiesPlayOnTheirOwn) {
  // Gets the original's Start over with while it still has no starting animation.
  app.RunFrames(1);
  anim->startingAnimation = "prologue_idle_0";
  anim->startingLoop = true;
  GameObject* copy = GameObject::Instantiate(obj);
  auto* copied = copy->GetComponent<SkeletonAnimation>();
  ASSERT_NE(copied, nullptr);
  // The original had started before it was given a starting animation; the copy starts now.
  app.RunFrames(1);
  ASSERT_NE(copied->AnimationState()->GetCurrent(0), nullptr);
  EXPECT_EQ(copied->AnimationState()->GetCurrent(0)->animation()->name(), "prologue_idle_0");
  // The copy starts and advances within the same frame, so its time is already above zero.
  EXPECT_GT(copied->AnimationState()->GetCurrent(0)->trackTime(), 0.f);
  EXPECT_EQ(anim->AnimationState()->GetCurrent(0), nullptr);
  // Each copy has its own pose, while the loaded data is one object shared by both.
  EXPECT_NE(copied->Skeleton(), anim->Skeleton());
  EXPECT_EQ(copied->skeletonDataPtr(), anim->skeletonDataPtr());
}

}  // namespace
}  // namespace tt
