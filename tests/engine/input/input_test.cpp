/*
 * Checks how injected and SDL events become the per-frame state that the static Input calls
 * report. Events are queued on the InputSystem and take effect at the next app.Step(), which also
 * ends the edges of the frame before. The tests therefore alternate between queueing events,
 * stepping and reading. They cover keys, mouse buttons, touches, the mouse state that follows the
 * primary finger, and the conversion of SDL coordinates to a bottom-left origin.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include "tests/engine/core/test_app.h"

namespace tt {
namespace {

class InputTest : public test::AppTest {
 protected:
  InputSystem& input = app.AddModule<InputSystem>();
};

TEST_F(InputTest, KeyEdgesLastExactlyOneFrame) {
  input.InjectKey(Key::Escape, true);
  app.Step();
  EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
  EXPECT_TRUE(Input::GetKey(Key::Escape));
  EXPECT_FALSE(Input::GetKeyUp(Key::Escape));
  app.Step();
  EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
  EXPECT_TRUE(Input::GetKey(Key::Escape));
  input.InjectKey(Key::Escape, false);
  app.Step();
  EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
  EXPECT_FALSE(Input::GetKey(Key::Escape));
  app.Step();
  EXPECT_FALSE(Input::GetKeyUp(Key::Escape));
}

// The button is up both before and after this frame, so comparing the held state between frames
// would miss the click. Edges must be taken from the events themselves.
TEST_F(InputTest, PressAndReleaseInOneFrameReportsBothEdges) {
  input.InjectMouseButton(0, true, {10, 20});
  input.InjectMouseButton(0, false, {10, 20});
  app.Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(input.pointerSamples().size(), 2u);
}

TEST_F(InputTest, DelayedInjectionWaitsForItsFrame) {
  input.InjectMouseButton(0, true, {5, 5}, 0);
  // The last argument counts frames to wait: 0 is seen by the next step and 2 by the third, so the
  // button is still held in the second.
  input.InjectMouseButton(0, false, {5, 5}, 2);
  app.Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  app.Step();
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  app.Step();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(input.hasQueuedInput());
}

TEST_F(InputTest, SdlBackKeyIsEscapeAndRepeatsAreIgnored) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_AC_BACK;
  input.HandleSdlEvent(e);
  app.Step();
  EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
  // SDL sends key repeats as further SDL_KEYDOWN events. Without a check of this flag, a held key
  // would raise a new down edge with each one.
  e.key.repeat = 1;
  input.HandleSdlEvent(e);
  app.Step();
  EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
  EXPECT_TRUE(Input::GetKey(Key::Escape));
}

TEST_F(InputTest, TouchPhasesAndPrimaryFingerMirrorsMouse) {
  input.SetScreenSize(1000, 2000);
  input.InjectTouch(0, TouchPhase::Began, {100, 200});
  app.Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), Vec3(100, 200, 0));

  input.InjectTouch(1, TouchPhase::Began, {500, 500});  // a second finger never drives the mouse
  input.InjectTouch(0, TouchPhase::Moved, {110, 230});
  app.Step();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // The delta is measured from the previous frame's position: (110 - 100, 230 - 200).
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(10, 30));
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
  EXPECT_EQ(Input::mousePosition(), Vec3(110, 230, 0));

  input.InjectTouch(0, TouchPhase::Ended, {110, 230});
  app.Step();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  // Finger 1 began in the last frame and had no event in this one, so it turns Stationary. The
  // ended finger still takes up index 0 until the next step.
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
  app.Step();
  EXPECT_EQ(Input::touchCount(), 1);  // ended touches are gone the frame after
  input.InjectTouch(1, TouchPhase::Ended, {500, 500});
  app.Step();
  EXPECT_FALSE(Input::GetMouseButtonUp(0));  // finger 1 was never the primary
}

TEST_F(InputTest, SdlFingersAreScaledFlippedAndRenumbered) {
  input.SetScreenSize(1000, 2000);
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 987654321;
  e.tfinger.x = 0.25f;
  e.tfinger.y = 0.25f;  // SDL counts from the top
  input.HandleSdlEvent(e);
  app.Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  // SDL gives fractions of the screen: x is 0.25 * 1000 = 250, and y is flipped, (1 - 0.25) * 2000
  // = 1500. The large SDL id becomes 0.
  EXPECT_EQ(Input::GetTouch(0).position, Vec2(250, 1500));
  // SDL's own mouse mirror of the finger is dropped: the input module makes its own.
  SDL_Event m{};
  m.type = SDL_MOUSEBUTTONDOWN;
  // SDL marks the mouse events it makes up from touches with this id. If they were let through,
  // the finger would press the button twice over.
  m.button.which = SDL_TOUCH_MOUSEID;
  m.button.button = SDL_BUTTON_LEFT;
  input.HandleSdlEvent(m);
  e.type = SDL_FINGERUP;
  input.HandleSdlEvent(e);
  app.Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(input.pointerSamples().size(), 2u);  // the finger's up and its mouse mirror, nothing from SDL's copy
}

TEST_F(InputTest, MouseCoordinatesFlipToBottomLeftOrigin) {
  input.SetScreenSize(540, 960);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 40;
  e.button.y = 60;
  input.HandleSdlEvent(e);
  app.Step();
  // Mouse events carry pixels and not fractions, so only y changes: 960 - 60 = 900.
  EXPECT_EQ(Input::mousePosition(), Vec3(40, 900, 0));
  EXPECT_EQ(input.touchCount(), 0);  // the mouse makes no touches
}

TEST_F(InputTest, FocusLossLiftsEverything) {
  input.InjectKey(Key::A, true);
  // Finger 3 is the only one down, so it drives the mouse too, and cancelling must release the
  // button as well. GetTouch takes an index into the current touches and not a finger id, hence
  // the 0 below.
  input.InjectTouch(3, TouchPhase::Began, {1, 1});
  app.Step();
  input.InjectCancelAll();
  app.Step();
  EXPECT_TRUE(Input::GetKeyUp(Key::A));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::anyKey());
}

// With no InputSystem added, the static calls must still answer with idle values, and an index
// past the end gives a default touch.
TEST(InputWithoutModule, ReadsIdle) {
  App app(test::TestConfig("InputWithoutModule"));
  app.Step();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Input::GetTouch(2).fingerId, 0);
}

}  // namespace
}  // namespace tt
