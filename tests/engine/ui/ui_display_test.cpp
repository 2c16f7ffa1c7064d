// The UI inside a running App with a headless display: SDL events in, pixels out.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/core/test_app.h"

namespace tt {
namespace {

TEST(UIWithDisplay, SdlClicksReachTheButtonAndTheCanvasIsDrawn) {
  App app(test::TestConfig("UIWithDisplay"));
  Display& display = app.AddModule<Display>(DisplayOptions{});  // headless 540 × 960
  ASSERT_TRUE(display.ok()) << display.error();
  app.AddModule<InputSystem>();
  app.AddModule<UISystem>(app);

  GameObject* canvas = GameObject::CreateWith<RectTransform>("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<CanvasScaler>();
  GameObject* btn = GameObject::CreateWith<RectTransform>("Btn", canvas->transform());
  // The canvas scaler halves the 1080 × 1920 reference to fit 540 × 960, so the button covers x
  // 170..370 and y 430..530.
  static_cast<RectTransform*>(btn->transform())->SetSizeDelta({400, 200});  // 200 × 100 px in the middle
  btn->AddComponent<Image>()->color = {1, 0, 0, 1};
  int clicks = 0;
  btn->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  app.Step();

  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 300;  // window coordinates, from the top-left
  e.button.y = 500;
  display.HandleEvent(app, e);
  e.type = SDL_MOUSEBUTTONUP;
  // Press and release both arrive before the next Step, so a click that begins and ends within one
  // frame must still count.
  display.HandleEvent(app, e);
  app.Step();
  EXPECT_EQ(clicks, 1);
  e.button.y = 100;  // above the button
  // The event is reused and still holds the release type, so it has to be set back to a press.
  e.type = SDL_MOUSEBUTTONDOWN;
  display.HandleEvent(app, e);
  e.type = SDL_MOUSEBUTTONUP;
  display.HandleEvent(app, e);
  app.Step();
  EXPECT_EQ(clicks, 1);

  PixelImage img = display.renderer()->ReadPixels();
  // Read after the last Step: the centre of the window is inside the button, while 100 px down is
  // well above its top at 430.
  EXPECT_EQ(img.At(270, 480), (Rgba8{255, 0, 0, 255}));
  EXPECT_NE(img.At(270, 100), (Rgba8{255, 0, 0, 255}));
}

}  // namespace
}  // namespace tt
