/*
 * Checks how anchors, pivot, size delta and anchored position combine into a local rect and a
 * position, and how they change when plain transform setters, reparenting or copying move the
 * object. Each test sizes the parent before it places the children, as their expected numbers
 * follow from that size. Geometry is read straight after the setters with no frame in between;
 * only the tween test advances the app. A rect is measured from its own pivot.
 */
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/tween.h"
#include "tests/engine/core/test_app.h"

namespace tt {
namespace {

using RectTransformTest = test::AppTest;

RectTransform* MakeRT(const char* name, Transform* parent = nullptr) {
  return static_cast<RectTransform*>(GameObject::CreateWith<RectTransform>(name, parent)->transform());
}

void ExpectRect(RectF r, RectF want) {
  EXPECT_NEAR(r.x, want.x, 1e-3f);
  EXPECT_NEAR(r.y, want.y, 1e-3f);
  EXPECT_NEAR(r.width, want.width, 1e-3f);
  EXPECT_NEAR(r.height, want.height, 1e-3f);
}

TEST_F(RectTransformTest, AnchorsAndPivotPlaceTheRect) {
  auto* root = MakeRT("Root");
  root->SetSizeDelta({400, 200});  // centred pivot: local rect (-200, -100) .. (200, 100)
  auto* child = MakeRT("Child", root);
  struct Case { Vec2 amin, amax, pivot, pos, size; RectF rect; Vec3 local; };
  for (auto& c : std::vector<Case>{
           // point anchor at the centre
           {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50}, {-50, -25, 100, 50}, {10, 20, 0}},
           // bottom-left anchor, bottom-left pivot
           {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {0, 0, 100, 50}, {-190, -80, 0}},
           // top-right anchor, top-right pivot, inset inwards
           {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {-100, -50, 100, 50}, {190, 80, 0}},
           // stretched horizontally with 20 px margins each side
           {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-40, 30}, {-180, -15, 360, 30}, {0, 0, 0}},
           // fully stretched, pivot bottom-left
           {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0, 400, 200}, {-200, -100, 0}},
       }) {
    // The one child is reused, so each pass sets all four inputs and no row leans on the one
    // before. Size is the anchor span times the parent's size plus the size delta: in the fourth
    // row 1 × 400 - 40 = 360. Local position is the anchor point plus the anchored position: in
    // the second row (-200, -100) + (10, 20) = (-190, -80).
    child->SetAnchors(c.amin, c.amax);
    child->SetPivot(c.pivot);
    child->SetSizeDelta(c.size);
    child->SetAnchoredPosition(c.pos);
    ExpectRect(child->rect(), c.rect);
    EXPECT_TRUE(NearlyEqual(child->localPosition(), c.local, 1e-3f)) << c.local.x << "," << c.local.y;
  }
}

TEST_F(RectTransformTest, NestedStretchFollowsTheParentsSize) {
  auto* root = MakeRT("Root");
  root->SetSizeDelta({1000, 1000});
  auto* panel = MakeRT("Panel", root);
  panel->SetAnchors({0, 0}, {1, 1});
  panel->SetOffsetMin({50, 100});   // left, bottom margins
  // Offsets are signed distances from the anchors, so the right and top margins are negative. The
  // size is 1000 - 50 - 50 = 900 by 1000 - 100 - 100 = 800.
  panel->SetOffsetMax({-50, -100});
  auto* corner = MakeRT("Corner", panel);
  corner->SetAnchors({1, 1}, {1, 1});
  corner->SetPivot({1, 1});
  corner->SetSizeDelta({80, 80});
  corner->SetAnchoredPosition({0, 0});
  ExpectRect(panel->rect(), {-450, -400, 900, 800});
  EXPECT_TRUE(NearlyEqual(corner->position(), Vec3(450, 400, 0), 1e-3f));

  root->SetSizeDelta({600, 1000});  // the screen got narrower: the panel and its corner follow
  ExpectRect(panel->rect(), {-250, -400, 500, 800});
  EXPECT_TRUE(NearlyEqual(corner->position(), Vec3(250, 400, 0), 1e-3f));
  Vec3 c[4];
  // Corner 0 is the bottom-left and corner 2 the top-right, where the pivot sits: 250 - 80 = 170
  // and 400 - 80 = 320.
  corner->GetWorldCorners(c);
  EXPECT_TRUE(NearlyEqual(c[0], Vec3(170, 320, 0), 1e-3f));
  EXPECT_TRUE(NearlyEqual(c[2], Vec3(250, 400, 0), 1e-3f));
}

TEST_F(RectTransformTest, PlainTransformMovesBecomeAnchoredPositions) {
  auto* root = MakeRT("Root");
  root->SetSizeDelta({200, 200});
  auto* child = MakeRT("Child", root);
  child->SetAnchors({0, 0}, {0, 0});
  child->SetLocalPosition({-50, -60, 0});  // 50, 40 from the bottom-left anchor
  EXPECT_EQ(child->anchoredPosition(), Vec2(50, 40));
  child->SetPosition({0, 0, 0});
  EXPECT_EQ(child->anchoredPosition(), Vec2(100, 100));
  // A world-space tween on a UI object lands where a rect tween would.
  DOLocalMove(child, {0, 50, 0}, 1.f);
  app.Advance(1.1);
  EXPECT_TRUE(NearlyEqual(child->anchoredPosition(), Vec2(100, 150), 1e-3f));
}

TEST_F(RectTransformTest, ReparentingKeepsAnchorsOrWorldPosition) {
  auto* a = MakeRT("A");
  a->SetSizeDelta({200, 200});
  auto* b = MakeRT("B");
  b->SetSizeDelta({400, 400});
  b->SetLocalPosition({1000, 0, 0});
  auto* child = MakeRT("Child", a);
  child->SetAnchors({1, 1}, {1, 1});
  child->SetAnchoredPosition({-10, -10});
  EXPECT_TRUE(NearlyEqual(child->position(), Vec3(90, 90, 0), 1e-3f));

  // b's top-right corner is at (1200, 200) in world space, and the kept offset of -10 gives 1190
  // and 190.
  child->SetParent(b, false);  // same anchors in the new parent
  EXPECT_EQ(child->anchoredPosition(), Vec2(-10, -10));
  EXPECT_TRUE(NearlyEqual(child->position(), Vec3(1190, 190, 0), 1e-3f));

  // Now the offset gives way: a's top-right corner is at (100, 100), so it becomes 1190 - 100 =
  // 1090 and 190 - 100 = 90.
  child->SetParent(a, true);  // same place on screen
  EXPECT_TRUE(NearlyEqual(child->position(), Vec3(1190, 190, 0), 1e-3f));
  EXPECT_TRUE(NearlyEqual(child->anchoredPosition(), Vec2(1090, 90), 1e-3f));
}

TEST_F(RectTransformTest, EdgeInsetsAndContainment) {
  auto* root = MakeRT("Root");
  root->SetSizeDelta({300, 300});
  auto* bar = MakeRT("Bar", root);
  bar->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 10, 40);
  // Each call lays out one axis, so both are needed. The bottom is 150 - 10 - 40 = 100 and the
  // left edge -150 + 20 = -130.
  bar->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 20, 100);
  RectF w = bar->worldRect();
  ExpectRect(w, {-130, 100, 100, 40});
  bar->SetLocalEulerAngles({0, 0, 90});  // turned about its centre (-80, 120)
  // The quarter turn makes the bar 40 wide and 100 tall: x -100..-60, y 70..170. The first point
  // is inside only because of the turn, the second was inside only before it.
  EXPECT_TRUE(bar->ContainsWorldPoint({-80, 165}));
  EXPECT_FALSE(bar->ContainsWorldPoint({-125, 120}));
  // Zero scale leaves the bar no width, so even its centre must count as outside.
  bar->SetLocalScale({0, 1, 1});
  EXPECT_FALSE(bar->ContainsWorldPoint({-80, 120}));
}

TEST_F(RectTransformTest, InstantiatedCopyKeepsItsLayout) {
  auto* root = MakeRT("Root");
  root->SetSizeDelta({500, 500});
  auto* cell = MakeRT("Cell", root);
  cell->SetAnchors({0, 1}, {1, 1});
  cell->SetPivot({0.5f, 1});
  cell->SetSizeDelta({-20, 80});
  cell->SetAnchoredPosition({0, -30});
  GameObject* copy = GameObject::Instantiate(cell->gameObject(), root);
  // The cast is checked here because the copy has to keep its transform type, not just its values.
  auto* crt = dynamic_cast<RectTransform*>(copy->transform());
  ASSERT_NE(crt, nullptr);
  EXPECT_EQ(crt->anchorMin(), Vec2(0, 1));
  EXPECT_EQ(crt->anchoredPosition(), Vec2(0, -30));
  ExpectRect(crt->rect(), cell->rect());
  EXPECT_TRUE(NearlyEqual(crt->position(), cell->position(), 1e-3f));

  // A copy in a parent of another size (a pooled cell in a list) sits by its anchors there.
  auto* other = MakeRT("Other");
  other->SetSizeDelta({300, 800});
  auto* far = static_cast<RectTransform*>(GameObject::Instantiate(cell->gameObject(), other)->transform());
  EXPECT_EQ(far->anchoredPosition(), Vec2(0, -30));
  // The width is 300 - 20 = 280. The pivot is on the top edge, so the rect spans y -80..0 and sits
  // at 400 - 30 = 370.
  ExpectRect(far->rect(), {-140, -80, 280, 80});
  EXPECT_TRUE(NearlyEqual(far->position(), Vec3(0, 370, 0), 1e-3f));
}

}  // namespace
}  // namespace tt
