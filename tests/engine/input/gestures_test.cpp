/*
 * Drives simulated touches and mouse input through an app and checks what the gesture layer
 * reports and how draggable objects move. The tests inject events into the fixture's InputSystem,
 * step the app so that the events take effect, then read the finger list, the selection flag or a
 * transform. Positions are given in world units and turned into pixels through the fixture's
 * camera, so the expected movement can be read straight off the numbers.
 */
#include "engine/input/gestures.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "tests/engine/core/test_app.h"

namespace tt {
namespace {

// A 540 × 960 screen seeing 10 world units of height: 96 pixels a unit, world origin in the middle.
class GestureTest : public test::AppTest {
 protected:
  // The input member is initialised before this body runs, so it can be used here; camera starts
  // out null and gets its value last.
  GestureTest() {
    input.SetScreenSize(540, 960);
    GameObject* cam = GameObject::Create("Main Camera");
    cam->transform()->SetPosition({0, 0, -10});
    camera = cam->AddComponent<Camera>();
  }
  // With the camera at the origin, world (1, 1) becomes pixel (270 + 96, 480 + 96) = (366, 576).
  Vec2 ScreenOf(Vec2 world) { return camera->WorldToScreenPoint(Vec3(world)).xy(); }

  InputSystem& input = app.AddModule<InputSystem>();
  Camera* camera = nullptr;
};

TEST_F(GestureTest, FingerUpIsRaisedOncePerFingerWithItsPosition) {
  std::vector<int> ups;
  Vec2 lastUp;
  TouchGestures::OnFingerUp().Subscribe([&](const Finger& f) { ups.push_back(f.index); lastUp = f.screenPosition; });
  input.InjectTouch(0, TouchPhase::Began, {10, 10});
  input.InjectTouch(1, TouchPhase::Began, {20, 20});
  app.Step();
  EXPECT_EQ(TouchGestures::fingers().size(), 2u);  // the mouse mirror of finger 0 is not a third finger
  input.InjectTouch(1, TouchPhase::Ended, {25, 30});
  app.Step();
  EXPECT_EQ(ups, (std::vector<int>{1}));
  EXPECT_EQ(lastUp, Vec2(25, 30));
  input.InjectTouch(0, TouchPhase::Ended, {10, 10});
  // The delays of 1 and 2 frames put the mouse click after the frame that lifts finger 0, so the
  // expected order is 0, then -1.
  input.InjectMouseButton(0, true, {1, 1}, 1);  // the real mouse is finger -1
  input.InjectMouseButton(0, false, {1, 1}, 2);
  app.RunFrames(4);
  EXPECT_EQ(ups, (std::vector<int>{1, 0, -1}));
  EXPECT_TRUE(TouchGestures::fingers().empty());
}

TEST_F(GestureTest, SelectedObjectFollowsItsFingerAndOthersStay) {
  auto* obj = GameObject::Create("Draggable");
  obj->AddComponent<BoxCollider2D>()->size = {1, 1};
  auto* sel = obj->AddComponent<FingerSelectable>();
  auto* pick = obj->AddComponent<SelectByFinger>();
  auto* drag = obj->AddComponent<DragTranslate>();
  pick->SetEnabled(false);
  drag->SetEnabled(false);
  auto* other = GameObject::Create("Other");
  other->AddComponent<DragTranslate>();
  other->AddComponent<FingerSelectable>();  // never selected, so never moved

  // The level enables dragging in the frame the finger lands on the collider.
  input.InjectTouch(0, TouchPhase::Began, ScreenOf({0.2f, 0.1f}));
  app.Step();
  pick->SetEnabled(true);
  drag->SetEnabled(true);
  EXPECT_TRUE(sel->isSelected());

  // The finger travels from (0.2, 0.1) to (2.2, -0.9), which is (2, -1). The object must move by
  // that distance from the origin and not jump so that its centre lies under the finger. The
  // tolerance absorbs rounding on the way through pixels.
  input.InjectTouch(0, TouchPhase::Moved, ScreenOf({2.2f, -0.9f}));
  app.Step();
  EXPECT_TRUE(NearlyEqual(obj->transform()->position(), Vec3(2, -1, 0), 1e-3f));
  EXPECT_EQ(other->transform()->position(), Vec3(0, 0, 0));

  input.InjectTouch(0, TouchPhase::Ended, ScreenOf({2.2f, -0.9f}));
  app.Step();
  EXPECT_FALSE(sel->isSelected());
  input.InjectTouch(1, TouchPhase::Began, ScreenOf({5, 5}));  // misses the collider
  app.Step();
  // The object was dropped at (2, -1), and with no finger selecting it this movement must leave it
  // there.
  input.InjectTouch(1, TouchPhase::Moved, ScreenOf({6, 6}));
  app.Step();
  EXPECT_TRUE(NearlyEqual(obj->transform()->position(), Vec3(2, -1, 0), 1e-3f));
}

TEST_F(GestureTest, DragWithoutSelectableFollowsAnyFinger) {
  auto* obj = GameObject::Create("Free");
  obj->AddComponent<DragTranslate>();
  input.InjectMouseButton(0, true, ScreenOf({0, 0}));
  app.Step();
  input.InjectMouseMove(ScreenOf({1, 1}));
  app.Step();
  EXPECT_TRUE(NearlyEqual(obj->transform()->position(), Vec3(1, 1, 0), 1e-3f));
}

}  // namespace
}  // namespace tt
