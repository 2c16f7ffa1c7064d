// The world drawn through cameras inside a running App, the display's event handling and the
// screenshot recorder.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/screen.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/screenshot_recorder.h"
#include "engine/render/shape_batch.h"
#include "engine/render/shape_renderer.h"
#include "engine/render/sorting_layer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"

namespace tt {
namespace {

std::filesystem::path TempDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("tt-render-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

AppConfig Config(const std::string& name) {
  AppConfig c;
  c.dataDir = TempDir(name);
  c.logToStderr = false;
  c.logToFile = false;
  return c;
}

class RenderWorld : public ::testing::Test {
 protected:
  RenderWorld() : app(Config(::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    display = &app.AddModule<Display>(DisplayOptions{.headless = true, .width = 100, .height = 200});
  }
  ~RenderWorld() override { std::filesystem::remove_all(app.config().dataDir); }

  // A camera 10 units tall: 20 pixels per unit, (0, 0) in the middle of the 100 × 200 surface.
  Camera* MakeCamera() {
    GameObject* go = GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    go->transform()->SetPosition({0, 0, -10});
    auto* cam = go->AddComponent<Camera>();
    cam->SetOrthographicSize(5);
    cam->SetBackgroundColor(Color::Black());
    return cam;
  }
  ShapeRenderer* Box(const char* name, Color c, Vec2 at, Vec2 size, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetPosition({at.x, at.y, 0});
    auto* s = go->AddComponent<ShapeRenderer>();
    s->size = size;
    s->fill = Paint(c);
    return s;
  }
  Rgba8 Pixel(int x, int y) { return display->renderer()->ReadPixels().At(x, y); }

  App app;
  Display* display;
};

constexpr Rgba8 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

TEST_F(RenderWorld, DrawOrderIsLayerThenOrderThenHierarchy) {
  ASSERT_TRUE(display->ok()) << display->error();
  SortingLayer::SetLayers({"Background", "Default", "Foreground"});
  MakeCamera();
  // Three boxes overlapping at the centre.
  auto* a = Box("A", Color{1, 0, 0, 1}, {0, 0}, {2, 2});
  auto* b = Box("B", Color{0, 1, 0, 1}, {0, 0}, {2, 2});
  app.Step();
  EXPECT_EQ(Pixel(50, 100), kGreen);  // same layer and order: later in the hierarchy on top

  a->SetSortingOrder(1);
  app.Step();
  EXPECT_EQ(Pixel(50, 100), kRed);

  b->SetSortingLayerName("Foreground");
  app.Step();
  EXPECT_EQ(Pixel(50, 100), kGreen);  // a later layer beats any order

  // A child comes after its parent; moving a root first sends it under everything.
  a->SetSortingOrder(0);
  b->SetSortingLayerName("Default");
  auto* child = Box("Child", Color{0, 0, 1, 1}, {0, 0}, {1, 1}, a->transform());
  app.Step();
  EXPECT_EQ(Pixel(50, 100), kGreen);
  b->transform()->SetAsFirstSibling();
  app.Step();
  EXPECT_EQ(Pixel(50, 100), kBlue);
  child->gameObject()->SetActive(false);
  app.Step();
  EXPECT_EQ(Pixel(50, 100), kRed);
  EXPECT_EQ(Pixel(5, 5), kBlack);  // the camera's background elsewhere
  auto order = RenderSystem::CollectSorted(app);
  ASSERT_EQ(order.size(), 2u);
}

TEST_F(RenderWorld, CameraPlacesTheWorldOnScreen) {
  Camera* cam = MakeCamera();
  Box("Right", Color{1, 0, 0, 1}, {2, 0}, {1, 1});
  Box("Up", Color{0, 1, 0, 1}, {0, 3}, {1, 1});
  app.Step();
  EXPECT_EQ(Pixel(90, 100), kRed);  // 2 units right = 40 px from the centre
  EXPECT_EQ(Pixel(50, 40), kGreen);  // 3 units up = 60 px above the centre
  EXPECT_EQ(Pixel(50, 100), kBlack);

  cam->transform()->SetPosition({2, 0, -10});
  cam->SetOrthographicSize(2.5f);  // 40 px per unit
  app.Step();
  EXPECT_EQ(Pixel(50, 100), kRed);
  EXPECT_EQ(Pixel(75, 100), kBlack);

  // Screen points count from the bottom-left; z is the distance in front of the camera.
  EXPECT_EQ(Screen::width(), 100);
  EXPECT_EQ(Screen::height(), 200);
  Vec3 s = cam->WorldToScreenPoint({3, 1, 0});
  EXPECT_TRUE(NearlyEqual(s, Vec3{90, 140, 10}, 1e-3f));
  EXPECT_TRUE(NearlyEqual(cam->ScreenToWorldPoint(s), Vec3{3, 1, 0}, 1e-4f));
  EXPECT_TRUE(NearlyEqual(cam->ScreenToWorldPoint({50, 100, 10}), Vec3{2, 0, 0}, 1e-4f));
  EXPECT_TRUE(NearlyEqual(cam->ViewportToWorldPoint({0, 0, 0}), Vec3{0.75f, -2.5f, -10}, 1e-4f));
  EXPECT_EQ(Camera::main(), cam);
}

TEST_F(RenderWorld, CullingMaskAndDisabledRenderersHideObjects) {
  Camera* cam = MakeCamera();
  auto* box = Box("Box", Color{1, 0, 0, 1}, {0, 0}, {2, 2});
  box->gameObject()->SetLayer(5);
  cam->SetCullingMask(~(1 << 5));
  app.Step();
  EXPECT_EQ(Pixel(50, 100), kBlack);
  cam->SetCullingMask(~0);
  box->SetEnabled(false);
  app.Step();
  EXPECT_EQ(Pixel(50, 100), kBlack);
  box->SetEnabled(true);
  app.Step();
  EXPECT_EQ(Pixel(50, 100), kRed);
}

TEST_F(RenderWorld, SpritesKeepTheirPixelSizeAndFlip) {
  MakeCamera();
  // 40 × 20 pixels: left half red, right half blue; at 100 pixels per unit that is 0.4 × 0.2 units.
  PixelImage img{40, 20, {}};
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      uint8_t r = x < 20 ? 255 : 0, b = x < 20 ? 0 : 255;
      img.rgba.insert(img.rgba.end(), {r, 0, b, 255});
    }
  auto sprite = Sprite::Create(Texture::FromImage(img), {0, 0, 40, 20}, {0.5f, 0.5f}, 10.f);  // 4 × 2 units
  GameObject* go = GameObject::Create("Sprite");
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->SetSprite(sprite);
  EXPECT_TRUE(NearlyEqual(sprite->size(), Vec2{4, 2}));
  app.Step();
  // 80 × 40 pixels around the centre.
  EXPECT_EQ(Pixel(15, 100), kRed);
  EXPECT_EQ(Pixel(85, 100), kBlue);
  EXPECT_EQ(Pixel(50, 125), kBlack);
  sr->SetFlipX(true);
  app.Step();
  EXPECT_EQ(Pixel(15, 100), kBlue);
  sr->SetColor(Color{1, 1, 1, 0.5f});
  app.Step();
  EXPECT_NEAR(Pixel(15, 100).b, 128, 2);
  RectF b = sr->bounds();
  EXPECT_FLOAT_EQ(b.width, 4);
  EXPECT_FLOAT_EQ(b.x, -2);
}

TEST_F(RenderWorld, MaterialOffsetScrollsAMeshTexture) {
  MakeCamera();
  PixelImage img{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}};
  auto shared = std::make_shared<Material>("Background");
  auto tex = Texture::FromImage(img);
  tex->SetFilterMode(FilterMode::Point);
  shared->SetMainTexture(tex);
  GameObject* go = GameObject::Create("Quad");
  go->transform()->SetLocalScale({4, 4, 1});
  auto* mr = go->AddComponent<MeshRenderer>();
  mr->SetSharedMaterial(shared);
  app.Step();
  EXPECT_EQ(Pixel(20, 100), kRed);
  EXPECT_EQ(Pixel(80, 100), kBlue);
  // Game code changes its own copy; the shared one stays as it was.
  mr->material()->SetMainTextureOffset({0.5f, 0});
  EXPECT_EQ(shared->mainTextureOffset(), (Vec2{0, 0}));
  app.Step();
  EXPECT_EQ(Pixel(20, 100), kBlue);
  EXPECT_EQ(Pixel(80, 100), kRed);
  mr->material()->SetColor(Color{0, 1, 0, 1});
  app.Step();
  EXPECT_EQ(Pixel(80, 100), kBlack);  // red × green
}

TEST_F(RenderWorld, CanvasHooksDrawOverTheWorldInOrder) {
  MakeCamera();
  Box("World", Color{1, 0, 0, 1}, {0, 0}, {10, 10});
  std::vector<int> calls;
  CanvasHooks::Add(10, [&](CanvasDrawContext& c) {
    calls.push_back(10);
    c.batch.FillRect({0, 0, 50, 200}, Color{0, 0, 1, 1});
  });
  int id = CanvasHooks::Add(5, [&](CanvasDrawContext& c) {
    calls.push_back(5);
    EXPECT_EQ(c.screenSize, (Vec2{100, 200}));
    c.batch.FillRect({0, 0, 100, 200}, Color{0, 1, 0, 1});
  });
  app.Step();
  EXPECT_EQ(calls, (std::vector<int>{5, 10}));
  EXPECT_EQ(Pixel(25, 100), kBlue);
  EXPECT_EQ(Pixel(75, 100), kGreen);
  CanvasHooks::Remove(id);
  app.Step();
  EXPECT_EQ(Pixel(75, 100), kRed);
}

// Frames are drawn over the last picture where it is still the system's own: drawn over by
// anyone else, or still, the next frame is what a full redraw gives.
TEST_F(RenderWorld, AFrameDrawnOverTheLastStillShowsTheWholeScene) {
  MakeCamera();
  ShapeRenderer* box = Box("World", Color{1, 0, 0, 1}, {0, 0}, {2, 2});
  app.Step();
  EXPECT_EQ(Pixel(50, 100), kRed);
  app.Step();
  EXPECT_EQ(display->renderSystem()->lastStats().redrawnPixels, 0) << "nothing changed, nothing drawn";
  EXPECT_EQ(Pixel(50, 100), kRed);
  box->gameObject()->transform()->SetPosition({-1.5f, 0, 0});
  app.Step();
  const int64_t moved = display->renderSystem()->lastStats().redrawnPixels;
  EXPECT_GT(moved, 0);
  EXPECT_LT(moved, 100 * 200);
  EXPECT_EQ(Pixel(50, 100), kBlack) << "where the box was";
  EXPECT_EQ(Pixel(25, 100), kRed);
  {
    ShapeBatch b(*display->renderer());
    b.FillRect({70, 10, 20, 20}, Color{0, 1, 0, 1});
  }
  app.Step();
  EXPECT_EQ(Pixel(80, 20), kBlack) << "a draw from outside is painted over by the next frame";
  EXPECT_EQ(Pixel(25, 100), kRed);
}

TEST_F(RenderWorld, WorldTextSitsInItsBoxAndScreenFollowsAResize) {
  MakeCamera();
  GameObject* go = GameObject::Create("Label");
  go->transform()->SetPosition({0, 2, 0});
  auto* t = go->AddComponent<TextMesh>();
  t->SetText("Hi");
  t->settings.fontSize = 60;  // 0.6 units tall at 100 px per unit: 12 px on this camera
  t->settings.alignment = TextAnchor::MiddleCenter;
  t->boxSize = {4, 1};
  app.Step();
  // The box spans x 10..90 and y 50..70 in pixels; the lit text is inside it, nothing outside.
  PixelImage img = display->renderer()->ReadPixels();
  int inside = 0, outside = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 100; ++x) {
      if (img.At(x, y).r < 100) continue;
      (x >= 10 && x < 90 && y >= 50 && y < 70 ? inside : outside)++;
    }
  EXPECT_GT(inside, 10);
  EXPECT_EQ(outside, 0);

  ASSERT_TRUE(display->ResizeHeadless(200, 100));
  app.Step();
  EXPECT_EQ(Screen::orientation(), DeviceOrientation::LandscapeLeft);
  EXPECT_EQ(display->renderer()->ReadPixels().width, 200);
}

TEST_F(RenderWorld, WindowEventsBecomePauseFocusAndQuit) {
  std::vector<std::string> seen;
  app.applicationPaused.Subscribe([&](bool p) { seen.push_back(p ? "pause" : "resume"); });
  app.applicationFocused.Subscribe([&](bool f) { seen.push_back(f ? "focus" : "blur"); });
  int events = 0;
  int id = display->AddEventListener([&](const SDL_Event&) { ++events; });
  auto window = [&](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    display->HandleEvent(app, e);
  };
  window(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_TRUE(app.isPaused());
  window(SDL_WINDOWEVENT_MINIMIZED);
  window(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_TRUE(app.isPaused());  // still minimised
  window(SDL_WINDOWEVENT_RESTORED);
  EXPECT_FALSE(app.isPaused());
  EXPECT_EQ(seen, (std::vector<std::string>{"blur", "pause", "focus", "resume"}));
  EXPECT_EQ(events, 4);

  display->RemoveEventListener(id);
  // SDL turns SIGTERM and the window's close button into a quit event; it arrives by the pump.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(app.quitRequested());
  app.Step();
  EXPECT_TRUE(app.quitRequested());
  EXPECT_EQ(events, 4);
}

TEST_F(RenderWorld, RenderAtSizeDrawsTheSameSceneLarger) {
  MakeCamera();
  Box("Box", Color{1, 0, 0, 1}, {2, 0}, {1, 1});  // 40 px right of the centre at 1x
  app.Step();
  PixelImage big = display->RenderAtSize(app, 400, 800);
  ASSERT_EQ(big.width, 400);
  EXPECT_EQ(big.At(360, 400), kRed);  // 4x: 160 px right of the centre
  EXPECT_EQ(big.At(200, 400), kBlack);
  EXPECT_EQ(Screen::width(), 100);  // the screen is untouched
  EXPECT_EQ(Pixel(90, 100), kRed);
}

TEST_F(RenderWorld, SigtermBecomesAQuitOnTheNextFrame) {
  ASSERT_TRUE(display->ok());
  // SDL's handler (installed with its event loop) turns the signal into a quit event.
  std::raise(SIGTERM);
  app.Step();
  EXPECT_TRUE(app.quitRequested());
}

TEST_F(RenderWorld, RecorderSavesEveryKFramesAndTheLast) {
  MakeCamera();
  Box("Box", Color{1, 0, 0, 1}, {0, 0}, {2, 2});
  auto dir = app.config().dataDir / "shots";
  auto& rec = app.AddModule<ScreenshotRecorder>(dir, 2);
  app.RunFrames(5);
  EXPECT_TRUE(std::filesystem::exists(dir / "frame-000002.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "frame-000004.png"));
  EXPECT_FALSE(std::filesystem::exists(dir / "last.png"));
  EXPECT_TRUE(rec.Finish(app));
  EXPECT_TRUE(rec.Finish(app));  // once per frame
  EXPECT_EQ(rec.saved().size(), 3u);
  PixelImage last;
  ASSERT_TRUE(PixelImage::LoadPng((dir / "last.png").string(), &last));
  EXPECT_EQ(last.At(50, 100), kRed);
  EXPECT_TRUE(last == display->renderer()->ReadPixels());
  app.Quit();
  app.Step();
  EXPECT_EQ(rec.saved().size(), 5u);  // frame 6, and last.png again as the App quits
  EXPECT_EQ(rec.saved().back().filename(), "last.png");
}

// Two Apps, one after the other, building the same scene: the frames match byte for byte.
TEST(RenderDeterminism, SameSceneInTwoRunsGivesTheSameFrame) {
  auto run = [](const std::string& name) {
    App app(Config(name));
    auto& display = app.AddModule<Display>(DisplayOptions{.headless = true, .width = 180, .height = 320});
    GameObject* camGo = GameObject::Create("Camera");
    camGo->transform()->SetPosition({0, 0, -10});
    camGo->AddComponent<Camera>();
    for (int i = 0; i < 12; ++i) {
      GameObject* go = GameObject::Create("Shape");
      go->transform()->SetPosition({-3.f + i * 0.5f, -4.f + i * 0.7f, 0});
      go->transform()->SetLocalEulerAngles({0, 0, i * 15.f});
      auto* s = go->AddComponent<ShapeRenderer>();
      s->kind = static_cast<ShapeKind>(i % 3);
      s->size = {1.5f, 1};
      s->fill = Paint(Color{i / 12.f, 0.5f, 1 - i / 12.f, 0.8f});
      s->strokeColor = Color::White();
    }
    GameObject* label = GameObject::Create("Label");
    auto* t = label->AddComponent<TextMesh>();
    t->SetText("Tale <b>Tap</b> 关卡");
    t->settings.fontSize = 50;
    app.RunFrames(3);
    PixelImage img = display.renderer()->ReadPixels();
    std::filesystem::remove_all(app.config().dataDir);
    return img;
  };
  PixelImage a = run("det-a"), b = run("det-b");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b);
}

}  // namespace
}  // namespace tt
