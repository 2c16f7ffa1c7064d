// Curves and timeline sampling: what pose an animation gives at a time.
#include <gtest/gtest.h>

#include "engine/skeleton/curve.h"
#include "engine/skeleton/skeleton.h"
#include "skeleton_test_util.h"

namespace tt {
namespace {

using testing_skel::SampleLevel;

TEST(SkeletonCurve, EvaluatesLinearSteppedAndBezier) {
  struct Case {
    Curve curve;
    float t, expected;
  };
  const Case cases[] = {
      {Curve::Linear(), 0.25f, 0.25f},
      {Curve::Stepped(), 0.99f, 0.f},
      {Curve::Stepped(), 1.f, 1.f},
      // Symmetric ease-in-out passes through the middle, slow at the ends.
      {Curve::Bezier(0.42f, 0, 0.58f, 1), 0.5f, 0.5f},
      {Curve::Bezier(0.42f, 0, 0.58f, 1), 0.1f, 0.0196f},
      // Control points on the ends: the curve is a straight line after all.
      {Curve::Bezier(0, 0, 1, 1), 0.3f, 0.3f},
      // A curve with y past 1 overshoots (a "back" ease).
      {Curve::Bezier(0.3f, 1.6f, 0.6f, 1.4f), 0.6f, 1.2f},
  };
  for (const auto& c : cases) {
    float v = c.curve.Evaluate(c.t);
    if (c.expected > 1) EXPECT_GT(v, 1.f) << "t=" << c.t;
    else EXPECT_NEAR(v, c.expected, 2e-3f) << "t=" << c.t;
  }
}

TEST(SkeletonCurve, BezierIsMonotonicForMonotonicControlPoints) {
  Curve c = Curve::Bezier(0.9f, 0.1f, 0.1f, 0.9f);  // x control points crossing: Newton's hardest case
  float prev = 0;
  for (int i = 1; i <= 100; ++i) {
    float v = c.Evaluate(i / 100.f);
    EXPECT_GE(v + 1e-4f, prev) << i;
    prev = v;
  }
  EXPECT_NEAR(c.Evaluate(0.5f), 0.5f, 1e-3f);
}

TEST(SkeletonTimeline, SamplesBoneKeysRelativeToSetupPose) {
  auto data = SampleLevel();
  Skeleton sk(data);
  const Animation* anim = data->FindAnimation("prologue_0");
  ASSERT_NE(anim, nullptr);
  Bone* arm = sk.FindBone("arm_l");
  Bone* hip = sk.FindBone("hip");
  struct Case {
    float time, armRotation, hipX;
  };
  // arm_l: 0 -> 45 (ease in-out) -> 0 over a setup rotation of 90; hip: x 0 -> 100 linear.
  const Case cases[] = {{0, 90, 0}, {0.25f, 90 + 22.5f, 25}, {0.5f, 135, 50}, {1, 90, 100}, {5, 90, 100}};
  for (const auto& c : cases) {
    sk.SetToSetupPose();
    anim->Apply(sk, c.time, false);
    EXPECT_NEAR(arm->rotation, c.armRotation, 1e-3f) << "t=" << c.time;
    EXPECT_NEAR(hip->x, c.hipX, 1e-3f) << "t=" << c.time;
    EXPECT_NEAR(hip->y, 100, 1e-4f) << "setup y kept, t=" << c.time;
  }
  // The curve on a key shapes the way to the next one: 0.5 -> 1 eases in-out, so early on it
  // stays nearer 45 than a straight line would.
  sk.SetToSetupPose();
  anim->Apply(sk, 0.6f, false);
  EXPECT_GT(arm->rotation - 90, 45 * 0.8f);
  EXPECT_LT(arm->rotation - 90, 45.f);
}

TEST(SkeletonTimeline, ScaleMultipliesAndLoopWraps) {
  auto data = SampleLevel();
  Skeleton sk(data);
  const Animation* idle = data->FindAnimation("prologue_idle_0");
  ASSERT_NE(idle, nullptr);
  EXPECT_FLOAT_EQ(idle->duration(), 0.5f);
  Bone* head = sk.FindBone("head");
  idle->Apply(sk, 0.25f, true);
  EXPECT_NEAR(head->scaleX, 1.1f, 1e-5f);
  EXPECT_NEAR(head->scaleY, 0.9f, 1e-5f);
  idle->Apply(sk, 0.75f, true);  // wraps to 0.25
  EXPECT_NEAR(head->scaleX, 1.1f, 1e-5f);
  idle->Apply(sk, 0.75f, false);  // holds the end
  EXPECT_NEAR(head->scaleX, 1.f, 1e-5f);
}

TEST(SkeletonTimeline, SteppedHoldsUntilTheNextKey) {
  auto data = SampleLevel();
  Skeleton sk(data);
  const Animation* sai = data->FindAnimation("sai_0");
  Bone* head = sk.FindBone("head");
  sai->Apply(sk, 0.999f, false);
  EXPECT_FLOAT_EQ(head->rotation, 0.f);
  sai->Apply(sk, 1.f, false);
  EXPECT_FLOAT_EQ(head->rotation, 30.f);
}

TEST(SkeletonTimeline, SlotColourAlphaAttachmentAndDrawOrder) {
  auto data = SampleLevel();
  Skeleton sk(data);
  Slot* body = sk.FindSlot("body");
  Slot* head = sk.FindSlot("head");
  Slot* shadow = sk.FindSlot("shadow");
  Slot* bubble = sk.FindSlot("bubble");
  const Animation* pro = data->FindAnimation("prologue_0");

  pro->Apply(sk, 0.5f, false);
  EXPECT_NEAR(body->color.g, 0.5f, 1e-4f);
  EXPECT_NEAR(body->color.r, 1.f, 1e-4f);
  EXPECT_EQ(head->attachment->name, "face");
  pro->Apply(sk, 0.75f, false);
  EXPECT_EQ(head->attachment->name, "face_sad");

  // Alpha keys the colour's alpha alone; the setup colour of the shadow is half-transparent black.
  sk.SetToSetupPose();
  const Animation* win = data->FindAnimation("dap an_0");
  win->Apply(sk, 1.f, false);
  EXPECT_NEAR(shadow->color.a, 0.25f, 1e-4f);
  EXPECT_FLOAT_EQ(shadow->color.r, 0.f);
  // The shadow moved to the front at t=1; everything else keeps its relative order.
  ASSERT_EQ(sk.drawOrder().size(), data->slots.size());
  EXPECT_EQ(sk.drawOrder().back(), shadow->data->index);
  EXPECT_EQ(sk.drawOrder().front(), data->FindSlotIndex("body"));

  // A null key hides the slot.
  sk.SetToSetupPose();
  ASSERT_NE(bubble->attachment, nullptr);
  data->FindAnimation("sai_0")->Apply(sk, 0, false);
  EXPECT_EQ(bubble->attachment, nullptr);
}

TEST(SkeletonTimeline, NothingHappensBeforeTheFirstKey) {
  auto data = SkeletonJson::ReadString(R"({
    "bones": [{"name": "root"}, {"name": "b", "parent": "root", "rotation": 10}],
    "animations": {"late": {"bones": {"b": {"rotate": [[1, 50], [2, 60]]}}}}
  })", "late.json");
  Skeleton sk(data);
  sk.FindBone("b")->rotation = 33;  // whatever the pose holds stays until the first key
  data->FindAnimation("late")->Apply(sk, 0.5f, false);
  EXPECT_FLOAT_EQ(sk.FindBone("b")->rotation, 33.f);
  data->FindAnimation("late")->Apply(sk, 1.5f, false);
  EXPECT_FLOAT_EQ(sk.FindBone("b")->rotation, 65.f);
  EXPECT_FLOAT_EQ(data->FindAnimation("late")->duration(), 2.f);
}

}  // namespace
}  // namespace tt
