/*
 * Builds small trees of rects under a canvas, runs a layout pass and compares the resulting world
 * rects with numbers worked out by hand. World space is screen pixels with y pointing up, so a
 * distance from the top of a box is its height minus yMax. Positions are read only after
 * app.Step() or Canvas::ForceUpdateCanvases(), and a test that changes a setting midway forces
 * another pass before it reads again. The layout tests put their box at the world origin, which
 * lets expected values be written as plain offsets.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_test_util.h"

namespace tt {
namespace {

using CanvasTest = test::UITest;

TEST_F(CanvasTest, ScaleFactorFromTheReferenceResolution) {
  struct Case { Vec2 screen; float match; float scale; };
  CanvasScaler scaler;
  // Match 0 takes the width ratio and 1 the height ratio; between them the blend is geometric. For
  // 1080x2400 the ratios are 1 and 1.25, so 0.5 gives the square root of 1.25, about 1.118, where
  // a plain average would give 1.125. For 1920x1080 the ratios 16/9 and 9/16 cancel to 1.
  for (auto [screen, match, want] : std::vector<Case>{
           {{1080, 1920}, 0, 1},       {{540, 960}, 0, 0.5f},      {{1440, 2560}, 0, 4.f / 3},
           {{1080, 2400}, 0, 1},       {{1080, 2400}, 1, 1.25f},   {{1080, 2400}, 0.5f, std::sqrt(1.25f)},
           {{1920, 1080}, 0, 16.f / 9}, {{1920, 1080}, 1, 0.5625f}, {{1920, 1080}, 0.5f, 1},
       }) {
    scaler.matchWidthOrHeight = match;
    EXPECT_NEAR(scaler.ComputeScaleFactor(screen), want, 1e-4f) << screen.x << "x" << screen.y << " match " << match;
  }
}

TEST_F(CanvasTest, CanvasCoversTheScreenInCanvasUnits) {
  GameObject* canvas = MakeCanvas();
  // The size changes after the canvas exists, so the step below must pick it up. Width decides the
  // scale, 540 / 1080 = 0.5, and the canvas height follows as 1200 / 0.5 = 2400 units.
  input.SetScreenSize(540, 1200);
  auto* corner = MakeRect("Corner", canvas, {0, 0}, {100, 100});
  // With anchors and pivot all at (1, 1), a zero offset pins the widget's top-right corner to the
  // canvas's, whatever the screen size.
  corner->SetAnchors({1, 1}, {1, 1});
  corner->SetPivot({1, 1});
  app.Step();
  auto* rt = RectOf(canvas->GetComponent<Canvas>());
  EXPECT_NEAR(canvas->GetComponent<Canvas>()->scaleFactor(), 0.5f, 1e-5f);
  EXPECT_NEAR(rt->rect().width, 1080, 1e-3f);
  EXPECT_NEAR(rt->rect().height, 2400, 1e-3f);
  // Canvas space is screen pixels: the corner widget ends at the screen's top-right pixel.
  RectF w = corner->worldRect();
  EXPECT_NEAR(w.xMax(), 540, 1e-3f);
  EXPECT_NEAR(w.yMax(), 1200, 1e-3f);
  EXPECT_NEAR(w.width, 50, 1e-3f);
}

class LayoutTest : public test::UITest {
 protected:
  // A container whose world rect is (0, 0) .. size, its top edge at y = size.y.
  RectTransform* Container(Vec2 size) {
    auto* rt = MakeRect("Box", canvas, {0, 0}, size);
    // The pivot moves to the lower-left corner so that the zero position set next places that
    // corner, not the centre, at the origin.
    rt->SetPivot({0, 0});
    rt->SetAnchoredPosition({0, 0});
    return rt;
  }
  RectTransform* Child(RectTransform* parent, const std::string& name, Vec2 size) {
    return MakeRect(name, parent->gameObject(), {0, 0}, size);
  }
  // Initialised after the UITest base is constructed, so the helper has a working scene before any
  // test body runs.
  GameObject* canvas = MakeCanvas();
};

TEST_F(LayoutTest, VerticalGroupStacksWithPaddingSpacingAndAlignment) {
  auto* box = Container({400, 1000});
  auto* group = box->gameObject()->AddComponent<VerticalLayoutGroup>();
  // The first pair pads the sides and the second pair the top and bottom.
  group->padding = {10, 10, 20, 20};
  group->spacing = 5;
  group->childForceExpandWidth = group->childForceExpandHeight = false;
  auto* a = Child(box, "A", {100, 50});
  auto* b = Child(box, "B", {200, 60});
  auto* hidden = Child(box, "Hidden", {10, 999});
  hidden->gameObject()->SetActive(false);  // inactive children take no room
  auto* c = Child(box, "C", {50, 40});
  Canvas::ForceUpdateCanvases();
  // Tops run down from the padding: A at 20, B at 20 + 50 + 5 = 75, C at 75 + 60 + 5 = 140.
  // Counting the hidden child would push C down by more than 999.
  EXPECT_NEAR(a->worldRect().yMax(), 1000 - 20, 1e-3f);
  EXPECT_NEAR(b->worldRect().yMax(), 1000 - 75, 1e-3f);
  EXPECT_NEAR(c->worldRect().yMax(), 1000 - 140, 1e-3f);
  EXPECT_NEAR(b->worldRect().x, 10, 1e-3f);
  EXPECT_NEAR(b->worldRect().height, 60, 1e-3f);  // sizes are left alone

  group->childAlignment = TextAnchor::MiddleCenter;
  Canvas::ForceUpdateCanvases();
  // 200 of content in 1000: the stack starts 400 lower, each child centred across.
  EXPECT_NEAR(a->worldRect().yMax(), 1000 - 420, 1e-3f);
  EXPECT_NEAR(a->worldRect().center().x, 200, 1e-3f);
  EXPECT_NEAR(b->worldRect().center().x, 200, 1e-3f);
  // Axis 1 is vertical; the result includes padding and spacing.
  EXPECT_NEAR(group->preferredSize(1), 200, 1e-3f);
}

TEST_F(LayoutTest, HorizontalGroupControlsAndExpandsChildWidths) {
  auto* box = Container({600, 100});
  auto* group = box->gameObject()->AddComponent<HorizontalLayoutGroup>();
  group->spacing = 10;
  group->childControlWidth = true;
  group->childForceExpandWidth = true;
  group->childForceExpandHeight = false;
  RectTransform* kids[3];
  for (int i = 0; i < 3; ++i) {
    kids[i] = Child(box, "K" + std::to_string(i), {1, 30});
    kids[i]->gameObject()->AddComponent<LayoutElement>()->preferredWidth = 100;
  }
  // Forced expansion gives the other two a weight of 1, so this one takes a double share of the
  // spare width.
  kids[2]->GetComponent<LayoutElement>()->flexibleWidth = 2;
  Canvas::ForceUpdateCanvases();
  // 280 spare shared 1 : 1 : 2.
  EXPECT_NEAR(kids[0]->worldRect().width, 170, 1e-3f);
  // Preferred widths and gaps take 320 of 600. The spare 280 splits into shares of 70, so the
  // widths are 170, 170 and 240, and the second child starts at 170 + 10.
  EXPECT_NEAR(kids[1]->worldRect().x, 180, 1e-3f);
  EXPECT_NEAR(kids[2]->worldRect().width, 240, 1e-3f);
  EXPECT_NEAR(kids[2]->worldRect().xMax(), 600, 1e-3f);
  EXPECT_NEAR(kids[0]->worldRect().height, 30, 1e-3f);
  EXPECT_NEAR(kids[0]->worldRect().yMax(), 100, 1e-3f);

  kids[1]->GetComponent<LayoutElement>()->ignoreLayout = true;
  kids[1]->SetAnchoredPosition({555, -5});
  Canvas::ForceUpdateCanvases();
  // Two children and one gap take 210. A share is now 390 / 3 = 130, so the first is 230 wide and
  // the last starts at 240.
  EXPECT_NEAR(kids[2]->worldRect().x, 240, 1e-3f);  // 390 spare shared 1 : 2 between the other two
  EXPECT_EQ(kids[1]->anchoredPosition(), Vec2(555, -5));  // left where it was put
}

TEST_F(LayoutTest, GridFillsRowsFromItsStartCorner) {
  auto* box = Container({350, 500});
  auto* grid = box->gameObject()->AddComponent<GridLayoutGroup>();
  grid->cellSize = {100, 50};
  grid->spacing = {10, 10};
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(Child(box, "C" + std::to_string(i), {7, 7}));
  Canvas::ForceUpdateCanvases();
  // Converts to offsets from the box's top-left corner with y pointing down. It reads the rects
  // afresh on each call, so it also serves after the second pass.
  auto topLeft = [&](int i) { RectF r = cells[i]->worldRect(); return Vec2{r.x, 500 - r.yMax()}; };
  EXPECT_TRUE(NearlyEqual(topLeft(0), Vec2(0, 0), 1e-3f));
  EXPECT_TRUE(NearlyEqual(topLeft(2), Vec2(220, 0), 1e-3f));
  // Three columns need 320 of the 350 available and four would need 430, so the fourth cell opens
  // a second row at 50 + 10.
  EXPECT_TRUE(NearlyEqual(topLeft(3), Vec2(0, 60), 1e-3f));
  EXPECT_TRUE(NearlyEqual(topLeft(4), Vec2(110, 60), 1e-3f));
  EXPECT_NEAR(cells[4]->worldRect().width, 100, 1e-3f);

  grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 2;
  grid->startCorner = GridLayoutGroup::Corner::UpperRight;
  grid->childAlignment = TextAnchor::UpperCenter;
  Canvas::ForceUpdateCanvases();
  // Two columns (210 wide) centred in 350: they start at 70; the first cell takes the right one.
  EXPECT_TRUE(NearlyEqual(topLeft(0), Vec2(180, 0), 1e-3f));
  EXPECT_TRUE(NearlyEqual(topLeft(1), Vec2(70, 0), 1e-3f));
  EXPECT_TRUE(NearlyEqual(topLeft(4), Vec2(180, 120), 1e-3f));
  // Five cells in two columns make three rows: 3 * 50 + 2 * 10 = 170.
  EXPECT_NEAR(grid->preferredSize(1), 170, 1e-3f);
}

TEST_F(LayoutTest, ContentSizeFitterGrowsWithItsChildren) {
  auto* content = Container({300, 10});
  content->SetPivot({0, 1});
  content->SetAnchoredPosition({0, 1000});
  auto* group = content->gameObject()->AddComponent<VerticalLayoutGroup>();
  group->padding = {0, 0, 5, 5};
  group->spacing = 10;
  // Needed for the rows' preferredHeight to count; without it the group would go by their own
  // height of 1.
  group->childControlHeight = true;
  group->childForceExpandHeight = false;
  content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
  for (int i = 0; i < 4; ++i)
    Child(content, "Row" + std::to_string(i), {300, 1})->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 80;
  Canvas::ForceUpdateCanvases();
  EXPECT_NEAR(content->rect().height, 5 + 4 * 80 + 3 * 10 + 5, 1e-3f);
  EXPECT_NEAR(content->worldRect().yMax(), 1000, 1e-3f);  // grows downwards from its top pivot
}

}  // namespace
}  // namespace tt
