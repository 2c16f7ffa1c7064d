/*
 * Sends pointers at canvases and checks which graphic receives them and how a button reacts. The
 * hit tests ask EventSystem::RaycastTopmost about a point directly, after a forced canvas update
 * has put the rects in place. The button tests queue touches, mouse moves or driver taps and then
 * run frames, since queued input has no effect until a frame delivers it; afterwards they read the
 * click count, the tint or the recorded events. Their shared button covers x 390 to 690 and y 900
 * to 1020, so (540, 960) is on it and (100, 100) is off.
 */
#include <gtest/gtest.h>

#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_test_driver.h"
#include "tests/engine/ui/ui_test_util.h"

namespace tt {
namespace {

class HitTest : public test::UITest {
 protected:
  GameObject* canvas = MakeCanvas();
};

TEST_F(HitTest, TopmostRaycastTargetWins) {
  Image* back = MakeImage("Back", canvas, {500, 500}, {400, 400});
  Image* front = MakeImage("Front", canvas, {600, 600}, {200, 200});
  // Sits at the centre of Front, which spans 500 to 700, so at (600, 600) it would win if it took
  // raycasts.
  Image* label = MakeImage("Label", front->gameObject(), {100, 100}, {50, 50});
  label->raycastTarget = false;
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(EventSystem::RaycastTopmost({600, 600}), front);  // the label takes no raycasts
  EXPECT_EQ(EventSystem::RaycastTopmost({400, 400}), back);
  EXPECT_EQ(EventSystem::RaycastTopmost({50, 50}), nullptr);
  front->raycastTarget = false;
  EXPECT_EQ(EventSystem::RaycastTopmost({600, 600}), back);
  front->raycastTarget = true;
  front->gameObject()->SetActive(false);
  // No canvas update is forced between these changes and the queries: the target flag and the
  // active state count at once.
  EXPECT_EQ(EventSystem::RaycastTopmost({600, 600}), back);
}

TEST_F(HitTest, CanvasGroupsLetPointersThroughOrNot) {
  Image* back = MakeImage("Back", canvas, {500, 500}, {400, 400});
  auto* panel = MakeRect("Panel", canvas, {500, 500}, {400, 400})->gameObject();
  auto* group = panel->AddComponent<CanvasGroup>();
  MakeImage("Cover", panel, {200, 200}, {400, 400});
  Image* inner = MakeImage("Inner", panel, {200, 200}, {50, 50});
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(EventSystem::RaycastTopmost({500, 500}), inner);
  // The group's setting reaches both graphics beneath it, so Cover and Inner let the pointer
  // through together.
  group->blocksRaycasts = false;
  EXPECT_EQ(EventSystem::RaycastTopmost({500, 500}), back);
  auto* innerGroup = inner->gameObject()->AddComponent<CanvasGroup>();
  innerGroup->ignoreParentGroups = true;  // takes raycasts again, alone of the panel
  EXPECT_EQ(EventSystem::RaycastTopmost({500, 500}), inner);
  // This point is outside Inner, which spans 475 to 525, so only Cover lies above Back here, and
  // Cover still obeys the panel's group.
  EXPECT_EQ(EventSystem::RaycastTopmost({400, 400}), back);
}

TEST_F(HitTest, HigherCanvasAndMasksDecide) {
  GameObject* popup = MakeCanvas("Popup", 10);
  Image* blocker = MakeImage("Blocker", popup, {540, 960}, {200, 200});
  Image* under = MakeImage("Under", canvas, {540, 960}, {300, 300});  // made later, drawn below
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(EventSystem::RaycastTopmost({540, 960}), blocker);
  // At x = 680 the point is past Blocker's edge at 640 but within Under, which reaches 690. A
  // higher canvas takes only what its graphics cover.
  EXPECT_EQ(EventSystem::RaycastTopmost({540 + 140, 960}), under);

  auto* viewport = MakeRect("Viewport", canvas, {200, 200}, {100, 100});
  viewport->gameObject()->AddComponent<RectMask2D>();
  // Centred at x = 200 and 300 wide, the item spans 50 to 350 while its masked parent shows only
  // 150 to 250. That makes x = 300 a point on the item but outside the mask.
  Image* inside = MakeImage("Item", viewport->gameObject(), {50, 50}, {300, 20});
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(EventSystem::RaycastTopmost({200, 200}), inside);
  EXPECT_EQ(EventSystem::RaycastTopmost({300, 200}), nullptr);  // the item runs on, clipped away
}

class ButtonTest : public test::UITest {
 protected:
  ButtonTest() {
    Image* img = MakeImage("BtnPlay", screen, {540, 960}, {300, 120});
    button = img->gameObject()->AddComponent<Button>();
    button->onClick.AddListener([this] { ++clicks; });
  }
  // The last argument delays each event by that many frames, so press, move and release land in
  // three successive frames. RunFrames(3) delivers all of them before the call returns.
  void Press(Vec2 down, Vec2 up) {
    input.InjectTouch(0, TouchPhase::Began, down, 0);
    input.InjectTouch(0, TouchPhase::Moved, up, 1);
    input.InjectTouch(0, TouchPhase::Ended, up, 2);
    app.RunFrames(3);
  }
  // Declaration order matters: screen is created from canvas, and the constructor body uses screen
  // once both initialisers have run.
  GameObject* canvas = MakeCanvas();
  GameObject* screen = MakeRect("MainScreen", canvas, {540, 960}, {1080, 1920})->gameObject();
  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(ButtonTest, ClickNeedsDownAndUpOnTheButton) {
  Vec2 on{540, 960}, off{100, 100};
  Press(on, on);
  EXPECT_EQ(clicks, 1);
  Press(on, off);
  // Neither half of a click is enough: this press starts outside and ends on the button, the
  // reverse of the one before.
  Press(off, on);
  EXPECT_EQ(clicks, 1);
  Press(on, {560, 970});  // a small slide stays a tap
  EXPECT_EQ(clicks, 2);
  // Down and up within one frame still clicks.
  input.InjectTouch(0, TouchPhase::Began, on);
  input.InjectTouch(0, TouchPhase::Ended, on);
  app.Step();
  EXPECT_EQ(clicks, 3);
}

TEST_F(ButtonTest, NotInteractableOrDisabledNeverClicks) {
  Vec2 on{540, 960};
  button->SetInteractable(false);
  Press(on, on);
  // Switched back on so that the group alone blocks the second press.
  button->SetInteractable(true);
  auto* group = screen->AddComponent<CanvasGroup>();
  group->interactable = false;
  Press(on, on);
  EXPECT_EQ(clicks, 0);
  app.Step();
  // The button's own flag is true here, so the disabled tint shows that the group's setting also
  // reaches its looks.
  EXPECT_EQ(button->targetGraphic()->tint(), button->colors.disabledColor);
  group->interactable = true;
  button->SetEnabled(false);
  Press(on, on);
  EXPECT_EQ(clicks, 0);
  button->SetEnabled(true);
  // Proves that the flags held back the earlier presses, and that undoing them restores the
  // button.
  Press(on, on);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, PressTintsWhileHeld) {
  Vec2 on{540, 960};
  // No release is queued, so the touch stays held across the following steps.
  input.InjectTouch(0, TouchPhase::Began, on);
  app.Step();
  EXPECT_TRUE(button->isPressed());
  EXPECT_EQ(button->targetGraphic()->tint(), button->colors.pressedColor);
  EXPECT_EQ(button->targetGraphic()->color, Color::White());  // the colour itself is untouched
  // Sliding off shows that letting go there will not click; coming back shows it will.
  input.InjectTouch(0, TouchPhase::Moved, {100, 100});
  app.Step();
  // Pressed and inside are separate states: the press survives sliding off, and only the tint
  // tells whether letting go would click.
  EXPECT_TRUE(button->isPressed());
  EXPECT_EQ(button->targetGraphic()->tint(), button->colors.normalColor);
  input.InjectTouch(0, TouchPhase::Moved, on);
  app.Step();
  EXPECT_EQ(button->targetGraphic()->tint(), button->colors.pressedColor);
  input.InjectTouch(0, TouchPhase::Ended, on);
  app.Step();
  EXPECT_FALSE(button->isPressed());
  EXPECT_FALSE(button->isPointerInside());  // the finger lifted: it is over nothing now
  EXPECT_EQ(button->targetGraphic()->tint(), button->colors.normalColor);

  // The mouse highlights what it is over, and stops when a popup comes over it.
  input.InjectMouseMove(on);
  app.Step();
  EXPECT_EQ(button->targetGraphic()->tint(), button->colors.highlightedColor);
  GameObject* popup = MakeCanvas("Popup", 5);
  MakeImage("Dim", popup, {540, 960}, {1080, 1920});
  // The mouse has not moved, so hovering must be worked out again for a still pointer when
  // something new covers it.
  app.Step();
  EXPECT_FALSE(button->isPointerInside());
  EXPECT_EQ(button->targetGraphic()->tint(), button->colors.normalColor);
}

TEST_F(ButtonTest, EnterAndExitReachEveryObjectOnTheWay) {
  struct Recorder : Component, IPointerEnterHandler, IPointerExitHandler {
    // Points to the test's own vector and must be set before the first pointer event arrives,
    // because the handlers use it without a check.
    std::vector<std::string>* log = nullptr;
    void OnPointerEnter(PointerEventData&) override { log->push_back("enter " + name()); }
    void OnPointerExit(PointerEventData&) override { log->push_back("exit " + name()); }
  };
  std::vector<std::string> events;
  screen->AddComponent<Recorder>()->log = &events;
  button->gameObject()->AddComponent<Recorder>()->log = &events;
  Image* other = MakeImage("Other", screen, {100, 100}, {100, 100});
  other->gameObject()->AddComponent<Recorder>()->log = &events;
  input.InjectMouseMove({540, 960});
  // The delays of 0, 1 and 2 give each position a frame of its own; within a single frame the
  // stops on the way could not be told apart.
  input.InjectMouseMove({100, 100}, 1);
  input.InjectMouseMove({5, 1900}, 2);  // over the screen's empty area: no raycast target there
  app.RunFrames(3);
  // Entering runs from the outer object inwards and leaving from the inner one outwards.
  // MainScreen has no graphic and is entered through its children; moving from BtnPlay to Other
  // stays within it, so it is not left until the pointer hits nothing.
  EXPECT_EQ(events, (std::vector<std::string>{"enter MainScreen", "enter BtnPlay", "exit BtnPlay", "enter Other",
                                              "exit Other", "exit MainScreen"}));
}

TEST_F(ButtonTest, ListenerOfADestroyedScreenIsSkipped) {
  auto* owner = GameObject::Create("Owner");
  int ownerClicks = 0;
  button->onClick.AddListener(owner, [&] { ++ownerClicks; });
  GameObject::Destroy(owner);
  app.Step();
  // Raises the click directly, with no pointer involved. The listener added by the fixture has no
  // owner and still runs, hence the single click.
  button->Press();
  EXPECT_EQ(ownerClicks, 0);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, TapByPathDrivesTheButton) {
  UITestDriver driver(app);
  ASSERT_TRUE(driver.Tap("Canvas/MainScreen/BtnPlay"));
  EXPECT_EQ(clicks, 0);  // queued for the coming frames
  app.RunFrames(2);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(driver.IsTappable("Canvas/MainScreen/BtnPlay"));
  EXPECT_FALSE(driver.Tap("Canvas/MainScreen/Nope"));

  // A popup over the button takes the tap.
  GameObject* popup = MakeCanvas("Popup", 5);
  MakeImage("Dim", popup, {540, 960}, {1080, 1920}, {0, 0, 0, 0.5f});
  EXPECT_FALSE(driver.IsTappable("Canvas/MainScreen/BtnPlay"));
  // True means that the path was found and the tap sent, not that the button got it: the click
  // count stays at 1.
  EXPECT_TRUE(driver.TapAndStep("Canvas/MainScreen/BtnPlay"));
  EXPECT_EQ(clicks, 1);
  popup->SetActive(false);
  driver.Tap("Canvas/MainScreen/BtnPlay");  // taps in a row stay separate taps
  driver.Tap("Canvas/MainScreen/BtnPlay");
  driver.PressKey(Key::Escape);
  // Stops on the frame that delivers the last queued event, the key's release, so GetKeyUp can
  // still see it. The two taps raise the count from 1 to 3.
  driver.StepUntilDelivered();
  EXPECT_EQ(clicks, 3);
  EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
  screen->SetActive(false);
  EXPECT_FALSE(driver.Tap("Canvas/MainScreen/BtnPlay"));  // hidden screens cannot be tapped
}

}  // namespace
}  // namespace tt
