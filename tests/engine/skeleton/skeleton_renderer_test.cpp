// Drawing a skeleton headless through a camera and reading the pixels back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/render/font_library.h"
#include "engine/render/renderer.h"
#include "engine/render/shape_batch.h"
#include "engine/render/shape_renderer.h"
#include "engine/render/text_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/skeleton/skeleton_renderer.h"
#include "skeleton_test_util.h"

namespace tt {
namespace {

class SkeletonRendererTest : public ::testing::Test {
 protected:
  static AppConfig Config() {
    AppConfig c;
    c.dataDir = std::filesystem::path(::testing::TempDir()) / "skeleton-render";
    c.logToStderr = false;
    c.logToFile = false;
    return c;
  }
  void SetUp() override {
    std::string err;
    renderer = Renderer::Create({200, 200, true}, &err);
    ASSERT_NE(renderer, nullptr) << err;
    app.logger().AddListener([this](const LogLine& l) {
      if (l.level == LogLevel::Error) errors.push_back(l.text);
    });
    obj = GameObject::Create("Level");
    anim = obj->AddComponent<SkeletonAnimation>(testing_skel::SampleLevel());
    skin = obj->AddComponent<SkeletonRenderer>();
    // 0.4 px per unit; x from -150 to 350, y from -100 to 400.
    camera.orthographicSize = 250;
    camera.position = {100, 150};
    camera.viewport = {0, 0, 200, 200};
  }
  Rgba8 PixelAt(const PixelImage& img, Vec2 world) const {
    Vec2 p = camera.WorldToPixel(world);
    return img.At(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  PixelImage Draw(TextRenderer* text = nullptr) {
    renderer->Clear(Color::White());
    {
      ShapeBatch batch(*renderer);
      skin->Render(batch, camera, text);
    }
    return renderer->ReadPixels();
  }

  std::vector<std::string> errors;
  App app{Config()};
  std::unique_ptr<Renderer> renderer;
  Camera2D camera;
  GameObject* obj = nullptr;
  SkeletonAnimation* anim = nullptr;
  SkeletonRenderer* skin = nullptr;
};

TEST_F(SkeletonRendererTest, DrawsShapesInDrawOrderAndSkipsHitBoxes) {
  PixelImage img = Draw();
  // The body's fill (#3a7bd5) at its centre, the arm (#f0c090) on top of the body's edge.
  EXPECT_EQ(PixelAt(img, {0, 200}), (Rgba8{0x3a, 0x7b, 0xd5, 255}));
  EXPECT_EQ(PixelAt(img, {-60, 290}), (Rgba8{0xf0, 0xc0, 0x90, 255}));
  // The prop's image has no texture file: reported once, nothing drawn, and the invisible hit
  // box around it leaves the background alone.
  EXPECT_EQ(PixelAt(img, {330, 30}), (Rgba8{255, 255, 255, 255}));
  Draw();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("texture \"props/box.png\" not found"), std::string::npos);
}

TEST_F(SkeletonRendererTest, ImagesComeFromTheTextureLoaderAndFollowTheObject) {
  PixelImage red;
  red.width = 64;
  red.height = 32;
  for (int i = 0; i < 64 * 32; ++i) red.rgba.insert(red.rgba.end(), {220, 20, 20, 255});
  auto tex = Texture::FromImage(red);
  std::vector<std::string> asked;
  skin->SetTextureLoader([&](const std::string& key) {
    asked.push_back(key);
    return tex;
  });
  PixelImage img = Draw();
  EXPECT_EQ(PixelAt(img, {300, 0}), (Rgba8{220, 20, 20, 255}));
  // Moving the object moves the drawing without another update.
  obj->transform()->SetPosition({-300, 100, 0});
  img = Draw();
  EXPECT_EQ(PixelAt(img, {0, 100}), (Rgba8{220, 20, 20, 255}));
  EXPECT_EQ(PixelAt(img, {300, 0}), (Rgba8{255, 255, 255, 255}));
  EXPECT_EQ(asked, std::vector<std::string>{"props/box.png"});  // loaded once
}

TEST_F(SkeletonRendererTest, FadedSlotsAndTextFollowTheirColour) {
  static FontLibrary fonts;
  if (!fonts.usable()) GTEST_SKIP() << "no fonts on this machine";
  TextRenderer text(*renderer, fonts);
  anim->Skeleton()->FindSlot("body")->color.a = 0;
  PixelImage img = Draw(&text);
  EXPECT_EQ(PixelAt(img, {0, 200}), (Rgba8{255, 255, 255, 255}));
  // "Hello" in #202020 around (0, -60): some pixels there are dark.
  int dark = 0;
  Vec2 c = camera.WorldToPixel({0, -60});
  for (int y = static_cast<int>(c.y) - 6; y <= static_cast<int>(c.y) + 6; ++y)
    for (int x = static_cast<int>(c.x) - 15; x <= static_cast<int>(c.x) + 15; ++x)
      if (img.At(x, y).r < 128) ++dark;
  EXPECT_GT(dark, 5);
}

// Inside a running App the render system draws skeletons among the other world renderers.
TEST(SkeletonRendererWorld, SortsWithSpritesByLayerAndOrder) {
  AppConfig config;
  config.dataDir = std::filesystem::path(::testing::TempDir()) / "skeleton-world";
  config.logToStderr = false;
  config.logToFile = false;
  App app(config);
  auto& display = app.AddModule<Display>(DisplayOptions{.headless = true, .width = 100, .height = 200});
  ASSERT_TRUE(display.ok()) << display.error();
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform()->SetPosition({0, 0, -10});
  cam->AddComponent<Camera>()->SetOrthographicSize(5);  // 20 px per unit, origin at (50, 100)

  GameObject* level = GameObject::Create("Level");
  level->transform()->SetLocalScale({0.01f, 0.01f, 1});
  level->AddComponent<SkeletonAnimation>(testing_skel::SampleLevel());
  auto* drawn = level->AddComponent<SkeletonRenderer>();
  GameObject* box = GameObject::Create("Box");
  box->transform()->SetPosition({0, 2, 0});  // over the body's centre
  auto* shape = box->AddComponent<ShapeRenderer>();
  shape->size = {0.5f, 0.5f};
  shape->fill = Paint(Color{1, 0, 0, 1});

  auto pixel = [&] { return display.renderer()->ReadPixels().At(50, 60); };
  app.Step();
  EXPECT_EQ(pixel(), (Rgba8{255, 0, 0, 255}));  // same order: the later object is on top
  drawn->SetSortingOrder(1);
  app.Step();
  EXPECT_EQ(pixel(), (Rgba8{0x3a, 0x7b, 0xd5, 255}));
  EXPECT_GT(drawn->lastDrawCount(), 5);
}

}  // namespace
}  // namespace tt
