/*
 * Plays tweens by stepping frames of 1/60 s and checks values, callbacks and lifetime. A tween is
 * set up through chained calls and then moved on by the App's steps, so frame counts stand for
 * exact times: 15 frames are 0.25 s. Tests end tweens by finishing them, killing them, completing
 * them early or destroying their target.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "test_app.h"

namespace tt {
namespace {

using test::AppTest;

TEST_F(AppTest, TweenReachesItsEndWithEaseDelayAndCallbacks) {
  float v = 0;
  int starts = 0, updates = 0, completes = 0;
  DOValue(0, 10, 0.5f, [&](float x) { v = x; })
      .SetEase(Ease::Linear)
      .SetDelay(0.25f)
      .OnStart([&] { ++starts; })
      .OnUpdate([&] { ++updates; })
      .OnComplete([&] { ++completes; });
  app.RunFrames(15);  // exactly the delay
  // On the frame that uses up the delay the tween starts, still at its first value.
  EXPECT_EQ(starts, 1);
  EXPECT_NEAR(v, 0, 1e-4f);
  app.RunFrames(15);
  EXPECT_NEAR(v, 5, 0.01f);
  // Fifteen of these frames finish the tween. The other fifteen would show a repeated completion
  // or further updates.
  app.RunFrames(30);
  EXPECT_FLOAT_EQ(v, 10);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(starts, 1);
  // One update on the frame where the delay ends, then 30 for the half second.
  EXPECT_EQ(updates, 31);
}

TEST_F(AppTest, UnscaledTweenPlaysWhileTimeScaleIsZero) {
  GameObject* panel = GameObject::Create("Panel");
  // With true the tween runs on unscaled time. The one below uses the default and stays where it
  // is.
  DOScale(panel->transform(), 2.f, 0.5f).SetUpdate(true);
  GameObject* world = GameObject::Create("World");
  DOMoveX(world->transform(), 3.f, 0.5f);
  app.time().timeScale = 0;
  app.RunFrames(40);
  EXPECT_FLOAT_EQ(panel->transform()->localScale().x, 2);
  EXPECT_FLOAT_EQ(world->transform()->position().x, 0);
}

TEST_F(AppTest, KillAndCompleteByIdAndTarget) {
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  bool aDone = false, bDone = false;
  DOLocalMove(a->transform(), {10, 0, 0}, 1).SetId("GAME_TWEEN_ID").OnComplete([&] { aDone = true; });
  DOLocalMove(b->transform(), {10, 0, 0}, 1).OnComplete([&] { bDone = true; });
  app.RunFrames(6);
  // Kill returns how many tweens it ended, leaves the value where it was and does not call
  // OnComplete. Complete jumps to the end value and does call it.
  EXPECT_EQ(Tweens::Kill("GAME_TWEEN_ID"), 1);
  EXPECT_FALSE(aDone);
  float stoppedAt = a->transform()->localPosition().x;
  EXPECT_GT(stoppedAt, 0);
  EXPECT_EQ(Tweens::Complete(b->transform()), 1);
  EXPECT_TRUE(bDone);
  EXPECT_FLOAT_EQ(b->transform()->localPosition().x, 10);
  app.RunFrames(10);
  EXPECT_FLOAT_EQ(a->transform()->localPosition().x, stoppedAt);
  EXPECT_EQ(app.tweens().ActiveCount(), 0u);
}

TEST_F(AppTest, TweenDiesWithItsTarget) {
  GameObject* a = GameObject::Create("A");
  bool completed = false;
  Tween t = DOScale(a->transform(), 3.f, 0.5f).OnComplete([&] { completed = true; });
  app.RunFrames(3);
  GameObject::Destroy(a);
  // Far longer than the tween would last, so a completion would have shown by now.
  app.RunFrames(60);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(AppTest, DelayedCallIsATweenThatCanBeKilled) {
  int calls = 0;
  DelayedCall(0.1f, [&] { ++calls; }).SetId("later");
  DelayedCall(0.1f, [&] { calls += 10; }).SetId("never");
  Tweens::Kill("never");
  app.RunFrames(10);
  // The calls add 1 and 10, so the total tells which of them ran. Six frames cover the 0.1 s
  // delay.
  EXPECT_EQ(calls, 1);
}

TEST_F(AppTest, RotateTakesTheShortWayAndYoyoLoopsReturn) {
  GameObject* a = GameObject::Create("A");
  a->transform()->SetLocalEulerAngles({0, 0, 350});
  DORotate(a->transform(), {0, 0, 10}, 0.5f).SetEase(Ease::Linear);
  app.RunFrames(15);
  float z = a->transform()->eulerAngles().z;
  // Going from 350 to 10 the short way is 20 degrees, so halfway lies at 360, which may read just
  // below 360 or just above 0.
  EXPECT_TRUE(z > 359 || z < 1) << z;

  float v = 0;
  DOValue(0, 1, 0.25f, [&](float x) { v = x; }).SetLoops(2, LoopType::Yoyo).SetEase(Ease::Linear);
  app.RunFrames(15);
  // One frame moves the value by 1/15, about 0.067, so the tolerance allows for being a frame off
  // at the turn.
  EXPECT_NEAR(v, 1, 0.07f);
  app.RunFrames(15);
  EXPECT_FLOAT_EQ(v, 0);
}

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
  // Relies on Linear being the first and InOutBack the last value of the enum; a curve outside
  // that range would not be tested.
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBack); ++e) {
    EXPECT_NEAR(EaseEvaluate(static_cast<Ease>(e), 0), 0, 1e-6) << e;
    EXPECT_NEAR(EaseEvaluate(static_cast<Ease>(e), 1), 1, 1e-6) << e;
  }
  EXPECT_LT(EaseEvaluate(Ease::InBack, 0.2f), 0) << "back overshoots below zero first";
  EXPECT_GT(EaseEvaluate(Ease::OutBack, 0.8f), 1);
  EXPECT_NEAR(EaseEvaluate(Ease::InOutQuad, 0.5f), 0.5f, 1e-6);
}

}  // namespace
}  // namespace tt
