/*
 * Checks point tests against single colliders and the search over all of them, including the route
 * from a screen pixel through a camera to the object under it. The shape tests place points just
 * inside and just outside the edges that follow from offset, scale and rotation. The search tests
 * show which collider wins when several overlap and what takes one out of the running. The camera
 * tests end in the same Physics2D::OverlapPoint call.
 */
#include "engine/physics/collider2d.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "engine/render/camera2d.h"
#include "tests/engine/core/test_app.h"

namespace tt {
namespace {

using PhysicsTest = test::AppTest;

TEST_F(PhysicsTest, RotatedScaledBoxWithOffset) {
  auto* obj = GameObject::Create("Box");
  auto* box = obj->AddComponent<BoxCollider2D>();
  box->size = {4, 1};
  box->offset = {1, 0};
  obj->transform()->SetPosition({10, 0, 0});
  obj->transform()->SetEulerAngles({0, 0, 90});  // the long side now runs along y
  obj->transform()->SetLocalScale({2, 1, 1});
  // Scale comes first, then rotation, then position, so the world box spans x 9.5 to 10.5 and y -2
  // to 6. The points lie 0.05 or 0.1 to either side of those edges.
  struct Case { Vec2 p; bool hit; };
  for (auto [p, hit] : std::vector<Case>{{{10, 2}, true},   // centre of the offset box: local (1, 0) -> world (10, 2)
                                         {{10, 5.9f}, true}, {{10, 6.1f}, false},  // far end: local x 3 * 2
                                         {{10, -1.9f}, true}, {{10, -2.1f}, false},
                                         {{10.45f, 2}, true}, {{10.55f, 2}, false}}) {
    EXPECT_EQ(box->OverlapPoint(p), hit) << p.x << "," << p.y;
  }
}

TEST_F(PhysicsTest, ConcavePolygonExcludesItsNotch) {
  auto* obj = GameObject::Create("U");
  auto* poly = obj->AddComponent<PolygonCollider2D>();
  // A "U": the notch between x 1..2 above y 1 is outside.
  poly->SetPath({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}});
  EXPECT_TRUE(poly->OverlapPoint({0.5f, 2.5f}));
  EXPECT_TRUE(poly->OverlapPoint({2.5f, 2.5f}));
  EXPECT_TRUE(poly->OverlapPoint({1.5f, 0.5f}));
  // This point is inside the polygon's bounding box, so only a test of the outline itself can
  // reject it.
  EXPECT_FALSE(poly->OverlapPoint({1.5f, 2}));
  EXPECT_FALSE(poly->OverlapPoint({-0.1f, 1}));
  // Two points enclose no area, so nothing can be hit. The list is changed directly, without
  // SetPath, and the next query must take that into account.
  poly->points.resize(2);
  EXPECT_FALSE(poly->OverlapPoint({0.1f, 0.1f}));
}

TEST_F(PhysicsTest, CircleStaysRoundUnderUnevenScale) {
  auto* obj = GameObject::Create("Ball");
  auto* c = obj->AddComponent<CircleCollider2D>();
  c->radius = 1;
  obj->transform()->SetLocalScale({3, 1, 1});
  // The larger scale sets the radius for both axes, here 3. An ellipse would reach only 1 along y
  // and miss this point; the next one lies about 3.11 from the centre, just outside.
  EXPECT_TRUE(c->OverlapPoint({0, 2.9f}));
  EXPECT_FALSE(c->OverlapPoint({2.2f, 2.2f}));
}

// All three boxes cover the tested point. A lower z is nearer, and Front and Later tie at -1, so
// the one created last wins. Each step then removes the current winner in a different way and
// expects the next in line.
TEST_F(PhysicsTest, OverlapPointPrefersNearestThenLatestAndSkipsDisabled) {
  auto make = [](const char* name, float z) {
    auto* o = GameObject::Create(name);
    o->transform()->SetPosition({0, 0, z});
    o->AddComponent<BoxCollider2D>()->size = {2, 2};
    return o;
  };
  auto* back = make("Back", 5);
  auto* front = make("Front", -1);
  auto* later = make("Later", -1);
  EXPECT_EQ(Physics2D::OverlapPoint({0.5f, 0.5f})->gameObject(), later);
  later->SetActive(false);
  EXPECT_EQ(Physics2D::OverlapPoint({0.5f, 0.5f})->gameObject(), front);
  front->GetComponent<BoxCollider2D>()->SetEnabled(false);
  EXPECT_EQ(Physics2D::OverlapPoint({0.5f, 0.5f})->gameObject(), back);
  back->SetLayer(3);
  // The mask has every bit set but 3, the layer Back was just moved to.
  EXPECT_EQ(Physics2D::OverlapPoint({0.5f, 0.5f}, ~(1 << 3)), nullptr);
  GameObject::Destroy(back);
  // No frame has run since Destroy, yet the query must already pass the object over.
  EXPECT_EQ(Physics2D::OverlapPoint({0.5f, 0.5f}), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({3, 3}), nullptr);
}

TEST_F(PhysicsTest, ScreenPointThroughCameraFindsTheCollider) {
  Camera2D cam;  // 540 × 960 pixels, 10 units high
  cam.position = {100, 50};
  auto* obj = GameObject::Create("Target");
  obj->transform()->SetPosition({101, 52, 0});
  obj->AddComponent<CircleCollider2D>()->radius = 0.5f;
  // One unit is 96 pixels; the screen centre (270, 480) is the camera's position.
  Vec2 world = ScreenToWorldPoint(cam, {270 + 96, 480 + 192}, 960);
  // 96 pixels right and 192 up are 1 and 2 units, added to the camera's (100, 50).
  EXPECT_TRUE(NearlyEqual(world, Vec2(101, 52), 1e-3f));
  EXPECT_EQ(Physics2D::OverlapPoint(world)->gameObject(), obj);
  EXPECT_TRUE(NearlyEqual(WorldToScreenPoint(cam, world, 960), Vec2(366, 672), 1e-3f));
}

TEST_F(PhysicsTest, TouchThroughTheCameraComponent) {
  Screen::SetSize(540, 960);
  GameObject* camObj = GameObject::Create("GameCam");
  camObj->transform()->SetPosition({3, 0, -10});
  auto* cam = camObj->AddComponent<Camera>();
  // The size is half the visible height: 5 units fill 960 pixels.
  cam->SetOrthographicSize(2.5f);  // 192 pixels a unit
  auto* obj = GameObject::Create("Cup");
  obj->transform()->SetPosition({4, 1, 0});
  obj->AddComponent<BoxCollider2D>()->size = {0.5f, 0.5f};
  Vec3 screen{270 + 192, 480 + 192, 0};  // one unit right of and above the camera's centre
  EXPECT_EQ(Physics2D::OverlapPoint(cam->ScreenToWorldPoint(screen))->gameObject(), obj);
  // 60 pixels are 0.3125 units, more than the box's half width of 0.25.
  EXPECT_EQ(Physics2D::OverlapPoint(cam->ScreenToWorldPoint(screen + Vec3{60, 0, 0})), nullptr);
}

}  // namespace
}  // namespace tt
