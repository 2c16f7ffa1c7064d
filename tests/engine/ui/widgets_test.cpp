/*
 * Drives toggles, sliders, scroll views and tweens through a running App and checks the state and
 * events that come out. The fixtures stack: WidgetTest supplies a canvas and a tap driver, while
 * SliderTest and ScrollTest each build one widget on it and collect its callbacks in a vector.
 * Gestures take effect as frames run, so the tests step the app before they read results.
 * Positions are canvas units, equal to pixels on this screen.
 */
#include <gtest/gtest.h>

#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_test_driver.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "tests/engine/ui/ui_test_util.h"

namespace tt {
namespace {

class WidgetTest : public test::UITest {
 protected:
  Toggle* MakeToggle(const std::string& name, Vec2 centre, ToggleGroup* group = nullptr) {
    Image* bg = MakeImage(name, canvas, centre, {100, 100});
    Image* check = MakeImage("Check", bg->gameObject(), {50, 50}, {60, 60});
    auto* t = bg->gameObject()->AddComponent<Toggle>();
    t->SetGraphic(check);
    t->SetIsOnWithoutNotify(false);
    if (group) t->SetGroup(group);
    return t;
  }
  // Built after the UITest constructor has set the screen size, so the first canvas update in
  // MakeCanvas already sees it.
  GameObject* canvas = MakeCanvas();
  UITestDriver driver{app};
};

TEST_F(WidgetTest, ToggleFlipsOnClickAndReportsOnlyChanges) {
  Toggle* t = MakeToggle("Sound", {200, 200});
  std::vector<bool> seen;
  t->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
  EXPECT_FALSE(t->graphic()->enabled());
  driver.TapAndStep("Canvas/Sound");
  EXPECT_TRUE(t->isOn());
  EXPECT_TRUE(t->graphic()->enabled());
  t->SetIsOn(true);  // no change, no event
  t->SetIsOnWithoutNotify(false);
  driver.TapAndStep("Canvas/Sound");
  // The silent reset to off lets the second tap turn the toggle on again. Only the two taps
  // report: neither the SetIsOn that changes nothing nor the reset leaves an entry.
  EXPECT_EQ(seen, (std::vector<bool>{true, true}));
  t->SetInteractable(false);
  driver.TapAndStep("Canvas/Sound");
  EXPECT_TRUE(t->isOn());
}

TEST_F(WidgetTest, ToggleGroupKeepsOneOn) {
  auto* group = canvas->AddComponent<ToggleGroup>();
  Toggle* a = MakeToggle("A", {200, 200}, group);
  Toggle* b = MakeToggle("B", {400, 200}, group);
  a->SetIsOn(true);
  b->SetIsOn(true);
  EXPECT_FALSE(a->isOn());
  driver.TapAndStep("Canvas/B");  // the only one on cannot switch itself off
  EXPECT_TRUE(b->isOn());
  group->allowSwitchOff = true;
  driver.TapAndStep("Canvas/B");
  EXPECT_FALSE(b->isOn());
  EXPECT_FALSE(group->AnyTogglesOn());
}

class SliderTest : public WidgetTest {
 protected:
  SliderTest() {
    // A 400-wide bar from x 300 to 700; the fill area is the whole bar.
    Image* bg = MakeImage("Volume", canvas, {500, 500}, {400, 40});
    slider = bg->gameObject()->AddComponent<Slider>();
    auto* fillArea = MakeRect("FillArea", bg->gameObject(), {0, 0}, {0, 0});
    fillArea->Stretch();
    fill = MakeImage("Fill", fillArea->gameObject(), {0, 0}, {0, 0});
    RectOf(fill)->SetSizeDelta({0, 0});
    slider->SetFillRect(RectOf(fill));
    slider->onValueChanged.AddListener([this](float v) { values.push_back(v); });
  }
  Slider* slider = nullptr;
  Image* fill = nullptr;
  std::vector<float> values;
};

TEST_F(SliderTest, ValueIsClampedRoundedAndReportedOnChange) {
  slider->SetMaxValue(10);
  slider->SetValue(3.4f);
  slider->SetValue(42);
  slider->SetValue(42);
  slider->SetValue(-1);
  // From a minimum of 0: 42 is cut to 10, the second 42 changes nothing and is not reported, and
  // -1 is raised to 0.
  EXPECT_EQ(values, (std::vector<float>{3.4f, 10, 0}));
  slider->SetWholeNumbers(true);
  slider->SetValue(6.6f);
  EXPECT_EQ(slider->value(), 7);
  slider->SetMaxValue(5);  // the range shrinks under the value
  EXPECT_EQ(slider->value(), 5);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 1);
  slider->SetValueWithoutNotify(2);
  // The last report is the 5 from shrinking the range, which shows that the shrink notifies and
  // the silent set to 2 does not.
  EXPECT_EQ(values.back(), 5);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.4f);
  // The fill is measured after a forced update; 2 out of 5 is 0.4 of the 400-wide bar, so 160.
  Canvas::ForceUpdateCanvases();
  EXPECT_NEAR(RectOf(fill)->worldRect().width, 160, 1e-3f);  // the fill follows the value
}

TEST_F(SliderTest, PressAndDragSetTheValueFromThePointer) {
  input.InjectTouch(0, TouchPhase::Began, {400, 500});
  app.Step();
  // The value is the pointer's share of the bar: (400 - 300) / 400 = 0.25, and below (650 - 300) /
  // 400 = 0.875. The change in y plays no part.
  EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
  input.InjectTouch(0, TouchPhase::Moved, {650, 510});
  app.Step();
  EXPECT_NEAR(slider->value(), 0.875f, 1e-4f);
  // 900 would give 1.5 and is held at 1. The move and the release share one frame, so the move
  // must not be lost when the drag ends.
  input.InjectTouch(0, TouchPhase::Moved, {900, 510});  // past the end
  input.InjectTouch(0, TouchPhase::Ended, {900, 510});
  app.Step();
  EXPECT_EQ(slider->value(), 1);
  slider->SetInteractable(false);
  driver.TapAt({300, 500});
  app.RunFrames(2);
  EXPECT_EQ(slider->value(), 1);
}

class ScrollTest : public WidgetTest {
 protected:
  ScrollTest() {
    // A 400 × 400 viewport with its bottom-left at (100, 100); 10 rows of 100 in a fitted column.
    Image* bg = MakeImage("Shop", canvas, {300, 300}, {400, 400});
    scroll = bg->gameObject()->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    auto* viewport = MakeRect("Viewport", bg->gameObject(), {0, 0}, {0, 0});
    viewport->Stretch();
    viewport->gameObject()->AddComponent<RectMask2D>();
    content = MakeRect("Content", viewport->gameObject(), {0, 0}, {0, 0});
    // Hung from the viewport's top edge with the pivot on top, so the list grows downwards and
    // anchoredPosition.y is how far it is scrolled.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 0});
    content->SetAnchoredPosition({0, 0});
    auto* col = content->gameObject()->AddComponent<VerticalLayoutGroup>();
    col->childControlHeight = true;
    col->childForceExpandHeight = false;
    col->childControlWidth = true;
    // Takes the column's height from the rows' preferred heights, 10 × 100 = 1000, which leaves
    // 1000 - 400 = 600 to scroll.
    content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    for (int i = 0; i < 10; ++i) {
      Image* row = MakeImage("Row" + std::to_string(i), content->gameObject(), {0, 0}, {10, 10});
      row->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 100;
      auto* b = row->gameObject()->AddComponent<Button>();
      b->onClick.AddListener([this, i] { clicked.push_back(i); });
    }
    scroll->SetViewport(viewport);
    scroll->SetContent(content);
    app.Step();
  }
  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
  std::vector<int> clicked;
};

TEST_F(ScrollTest, DragScrollsAndTakesTheTapFromTheRow) {
  EXPECT_NEAR(content->rect().height, 1000, 1e-3f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4f);
  // Without inertia the list stays where the finger leaves it, so the offset can be compared with
  // 300.
  scroll->inertia = false;
  driver.DragAt({300, 150}, {300, 450}, 10);  // drag up 300: rows further down come into view
  app.RunFrames(12);
  // The press at y 150 lands on row 3, which moves with the finger and is still under it at
  // release, so it is the drag that must cancel the click.
  EXPECT_TRUE(clicked.empty());
  EXPECT_NEAR(content->anchoredPosition().y, 300, 1e-2f);
  // What is now under (300, 450) is row 3, and a tap reaches it through the scroll view.
  driver.TapAt({300, 450});
  app.RunFrames(2);
  // y 450 is 50 below the viewport's top at 500; with 300 scrolled off, that is 350 into the list,
  // within row 3's 300..400.
  EXPECT_EQ(clicked, (std::vector<int>{3}));
  // Rows scrolled out of the viewport are clipped: no tap reaches them.
  EXPECT_EQ(EventSystem::RaycastTopmost({300, 520}), nullptr);
}

TEST_F(ScrollTest, ClampedStopsAtTheEndAndElasticSpringsBack) {
  scroll->movementType = ScrollRect::MovementType::Clamped;
  driver.DragAt({300, 150}, {300, 150 + 900}, 10);  // far past the 600 that can be hidden
  app.RunFrames(12);
  EXPECT_NEAR(content->anchoredPosition().y, 600, 1e-2f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4f);

  scroll->movementType = ScrollRect::MovementType::Elastic;
  scroll->SetVerticalNormalizedPosition(1);
  EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-2f);
  driver.DragAt({300, 450}, {300, 150}, 5);  // pull down past the top
  app.RunFrames(6);
  // Read before the spring has finished. A negative offset means the first row hangs below the
  // viewport's top.
  float stretched = content->anchoredPosition().y;
  EXPECT_LT(stretched, -10);
  EXPECT_GT(stretched, -300);  // rubber band: less than the finger moved
  app.Advance(1.5);
  EXPECT_NEAR(content->anchoredPosition().y, 0, 0.5f);
}

TEST_F(ScrollTest, InertiaCarriesOnAfterReleaseAndDies) {
  driver.DragAt({300, 150}, {300, 350}, 4);  // a quick flick
  app.RunFrames(6);
  float atRelease = content->anchoredPosition().y;
  EXPECT_GT(scroll->velocity().y, 100);
  app.RunFrames(10);
  EXPECT_GT(content->anchoredPosition().y, atRelease);
  app.Advance(8);
  // Compared exactly: the velocity has to reach zero, not just decay towards it.
  EXPECT_EQ(scroll->velocity(), Vec2(0, 0));
  EXPECT_LE(content->anchoredPosition().y, 600.5f);
}

TEST_F(WidgetTest, TweensDriveWidgetsAndDieWithThem) {
  Image* img = MakeImage("Img", canvas, {100, 100}, {50, 50});
  auto* group = canvas->AddComponent<CanvasGroup>();
  DOFade(group, 0.f, 1.f).SetEase(Ease::Linear);
  DOColor(img, Color(1, 0, 0, 1), 1.f).SetEase(Ease::Linear);
  DOAnchorPos(RectOf(img), {300, 100}, 1.f).SetEase(Ease::Linear);
  DOSizeDelta(RectOf(img), {150, 50}, 1.f).SetEase(Ease::Linear);
  app.Advance(0.5);
  EXPECT_NEAR(group->alpha, 0.5f, 0.02f);
  EXPECT_NEAR(img->color.g, 0.5f, 0.02f);
  EXPECT_NEAR(RectOf(img)->anchoredPosition().x, 200, 4);
  app.Advance(0.6);
  EXPECT_EQ(group->alpha, 0);
  EXPECT_EQ(RectOf(img)->sizeDelta(), Vec2(150, 50));

  Text* label = MakeRect("Label", canvas, {0, 0}, {10, 10})->gameObject()->AddComponent<Text>();
  // Three characters are typed over a second: tags take no turn of their own, and é counts once
  // although it is two bytes in UTF-8.
  DOText(label, "H<b>é</b>!", 1.f);
  app.Advance(0.4);
  EXPECT_EQ(label->text, "H");
  app.Advance(0.3);
  EXPECT_EQ(label->text, "H<b>é</b>");  // a closing tag comes with its character
  app.Advance(0.35);
  EXPECT_EQ(label->text, "H<b>é</b>!");
  label->text = "0123";
  // The old tail stays until it is typed over, and what the shorter new text does not cover is
  // gone by the end.
  DOText(label, "ab", 1.f);  // types over the old text
  app.Advance(0.3);
  EXPECT_EQ(label->text, "a123");
  app.Advance(0.25);
  EXPECT_EQ(label->text, "ab23");
  app.Advance(0.5);
  EXPECT_EQ(label->text, "ab");
  DOFade(label, 0.f, 1.f);
  GameObject::Destroy(label->gameObject());
  // Advances past the fade's one second, so a tween left behind would have had time to write to
  // the label.
  app.Advance(1.2);  // the tween went with its label: nothing touched freed memory
  EXPECT_FALSE(Tweens::IsTweening(label));
}

}  // namespace
}  // namespace tt
