#include <gtest/gtest.h>

#include "engine/render/camera2d.h"

namespace tt {
namespace {

TEST(Camera2D, MapsWorldToPixelsAndBack) {
  Camera2D cam;
  cam.orthographicSize = 8;  // 16 units tall
  cam.position = {3, -2};
  cam.viewport = {0, 0, 540, 960};
  EXPECT_FLOAT_EQ(cam.pixelsPerUnit(), 60.f);
  // The camera's position sits in the middle of the viewport; world y goes up, pixels go down.
  EXPECT_TRUE(NearlyEqual(cam.WorldToPixel({3, -2}), Vec2{270, 480}));
  EXPECT_TRUE(NearlyEqual(cam.WorldToPixel({4, -1}), Vec2{330, 420}));
  EXPECT_TRUE(NearlyEqual(cam.WorldToPixel({3, 6}), Vec2{270, 0}));
  for (Vec2 p : {Vec2{0, 0}, Vec2{-7.5f, 3.25f}, Vec2{100, -40}}) {
    EXPECT_TRUE(NearlyEqual(cam.PixelToWorld(cam.WorldToPixel(p)), p, 1e-3f));
  }
  RectF w = cam.worldRect();
  EXPECT_FLOAT_EQ(w.height, 16.f);
  EXPECT_FLOAT_EQ(w.width, 9.f);
  EXPECT_FLOAT_EQ(w.x, 3 - 4.5f);

  // A viewport off the origin shifts the pixels, not the world.
  cam.viewport = {100, 50, 200, 100};
  EXPECT_TRUE(NearlyEqual(cam.WorldToPixel({3, -2}), Vec2{200, 100}));
  EXPECT_TRUE(NearlyEqual(cam.PixelToWorld({200, 50}), Vec2{3, 6}, 1e-4f));
}

}  // namespace
}  // namespace tt
