// The canvases drawn headless: what lands in the pixels.
#include <gtest/gtest.h>

#include "engine/render/font_library.h"
#include "engine/render/renderer.h"
#include "engine/render/shape_batch.h"
#include "engine/render/text_renderer.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_effects.h"
#include "tests/engine/ui/ui_test_util.h"

namespace tt {
namespace {

// A 108 × 192 surface: one tenth of the reference, so a canvas unit is a tenth of a pixel.
class UIDrawTest : public test::UITest {
 protected:
  UIDrawTest() {
    renderer = Renderer::Create({108, 192, true});
    input.SetScreenSize(108, 192);
  }
  PixelImage Draw() {
    renderer->Clear(Color::Black());
    {
      ShapeBatch batch(*renderer);
      TextRenderer text(*renderer, UIFonts());
      UISystem::DrawCanvases(batch, &text, {108, 192});
      batch.Flush();
    }
    return renderer->ReadPixels();
  }
  // Pixel (x, y) counted from the bottom-left, as canvas space is.
  static Rgba8 At(const PixelImage& img, int x, int y) { return img.At(x, img.height - 1 - y); }

  std::unique_ptr<Renderer> renderer;
  GameObject* canvas = MakeCanvas();
};

TEST_F(UIDrawTest, ImagesDrawInHierarchyOrderAtTheCanvasScale) {
  ASSERT_TRUE(renderer);
  MakeImage("Red", canvas, {540, 960}, {600, 600}, {1, 0, 0, 1});     // 60 px square in the middle
  MakeImage("Blue", canvas, {700, 1100}, {200, 200}, {0, 0, 1, 1});   // over its top-right part
  PixelImage img = Draw();
  EXPECT_EQ(At(img, 54, 96), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(At(img, 70, 110), (Rgba8{0, 0, 255, 255}));
  EXPECT_EQ(At(img, 20, 96), (Rgba8{0, 0, 0, 255}));   // outside both
  EXPECT_EQ(At(img, 54, 130), (Rgba8{0, 0, 0, 255}));  // above the red square (it ends at 126)
}

TEST_F(UIDrawTest, CanvasGroupAlphaMultipliesAndMasksClip) {
  ASSERT_TRUE(renderer);
  auto* panel = MakeRect("Panel", canvas, {540, 960}, {1080, 1920})->gameObject();
  auto* group = panel->AddComponent<CanvasGroup>();
  group->alpha = 0.5f;
  auto* sub = MakeRect("Sub", panel, {540, 960}, {1080, 1920})->gameObject();
  sub->AddComponent<CanvasGroup>()->alpha = 0.5f;
  MakeImage("White", sub, {540, 960}, {400, 400});
  auto* viewport = MakeRect("Viewport", canvas, {300, 300}, {200, 200});
  viewport->gameObject()->AddComponent<RectMask2D>();
  MakeImage("Long", viewport->gameObject(), {100, 100}, {1000, 100}, {0, 1, 0, 1});
  PixelImage img = Draw();
  Rgba8 faded = At(img, 54, 96);
  EXPECT_NEAR(faded.r, 64, 2);  // a quarter of white over black
  EXPECT_EQ(At(img, 30, 30), (Rgba8{0, 255, 0, 255}));
  EXPECT_EQ(At(img, 45, 30), (Rgba8{0, 0, 0, 255}));  // past the viewport's right edge at 40
  group->alpha = 0;
  EXPECT_EQ(At(Draw(), 54, 96), (Rgba8{0, 0, 0, 255}));
}

TEST_F(UIDrawTest, FilledImagesShowTheirPart) {
  ASSERT_TRUE(renderer);
  Image* bar = MakeImage("Bar", canvas, {540, 960}, {1000, 200}, {1, 1, 1, 1});  // x 4..104 px
  bar->type = ImageType::Filled;
  bar->SetFillAmount(0.25f);
  PixelImage img = Draw();
  EXPECT_EQ(At(img, 20, 96).r, 255);
  EXPECT_EQ(At(img, 40, 96).r, 0);
  bar->fillOrigin = FillOrigin::Right;
  img = Draw();
  EXPECT_EQ(At(img, 20, 96).r, 0);
  EXPECT_EQ(At(img, 95, 96).r, 255);
  // A radial fill of a quarter from the top, clockwise, covers the top-right quadrant.
  bar->fillMethod = FillMethod::Radial360;
  bar->fillOrigin = FillOrigin::RadialTop;
  img = Draw();
  EXPECT_EQ(At(img, 80, 101).r, 255);
  EXPECT_EQ(At(img, 30, 101).r, 0);
  EXPECT_EQ(At(img, 80, 91).r, 0);
}

TEST_F(UIDrawTest, TextDrawsInsideItsBox) {
  ASSERT_TRUE(renderer);
  if (!UIFonts().usable()) GTEST_SKIP() << "no fonts on this machine";
  auto* rt = MakeRect("Title", canvas, {540, 960}, {1000, 300});
  auto* text = rt->gameObject()->AddComponent<Text>();
  text->text = "<color=#FF0000>TALE</color> TAP";
  text->fontSize = 150;
  text->alignment = TextAnchor::MiddleCenter;
  PixelImage img = Draw();
  int red = 0, white = 0, outside = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      Rgba8 p = At(img, x, y);
      bool inBox = x >= 4 && x < 104 && y >= 81 && y < 111;
      if (p.r > 128 && p.g < 64) red += inBox;
      if (p.r > 128 && p.g > 128) white += inBox;
      if ((p.r | p.g | p.b) != 0 && !inBox) ++outside;
    }
  EXPECT_GT(red, 10);
  EXPECT_GT(white, 10);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(text->PlainText(), "TALE TAP");
  EXPECT_GT(text->preferredWidth(), 300);
}

}  // namespace
}  // namespace tt

namespace tt {
namespace {

using TextLayoutTest = test::UITest;

TEST_F(TextLayoutTest, WrappedTextsSizeTheirRowsAndBestFitShrinks) {
  if (!UIFonts().usable()) GTEST_SKIP() << "no fonts on this machine";
  GameObject* canvas = MakeCanvas();
  auto* column = MakeRect("Column", canvas, {540, 960}, {600, 1500});
  auto* group = column->gameObject()->AddComponent<VerticalLayoutGroup>();
  group->childControlWidth = group->childControlHeight = true;
  group->childForceExpandHeight = false;
  auto* row = MakeRect("Row", column->gameObject(), {0, 0}, {10, 10});
  auto* text = row->gameObject()->AddComponent<Text>();
  text->text = "Decorate your room with lamps, chairs and pictures from the shop";
  text->fontSize = 40;
  Canvas::ForceUpdateCanvases();
  float wide = row->rect().height;
  EXPECT_NEAR(row->rect().width, 600, 1e-3f);
  column->SetSizeDelta({300, 1500});
  Canvas::ForceUpdateCanvases();  // widths first, then heights measured at the new width
  EXPECT_GT(row->rect().height, wide * 1.5f);  // half as wide: at least half as many lines again

  TextSettings s = text->settings();
  s.bestFit = true;
  s.minSize = 10;
  s.maxSize = 80;
  TextLayout fitted = LayoutText(UIFonts(), text->text, s, {300, 100});
  EXPECT_LT(fitted.fontSize, 40);
  EXPECT_TRUE(fitted.fits);
}

}  // namespace
}  // namespace tt

namespace tt {
namespace {

TEST_F(UIDrawTest, ShadowDrawsUnderTheShapeShifted) {
  ASSERT_TRUE(renderer);
  Image* card = MakeImage("Card", canvas, {540, 960}, {400, 400}, {1, 1, 1, 1});  // x 34..74, y 76..116 px
  auto* shadow = card->gameObject()->AddComponent<Shadow>();
  shadow->effectColor = {1, 0, 0, 1};
  shadow->effectDistance = {100, -100};  // 10 px right and down
  PixelImage img = Draw();
  EXPECT_EQ(At(img, 54, 96), (Rgba8{255, 255, 255, 255}));  // the card itself on top
  EXPECT_EQ(At(img, 80, 70), (Rgba8{255, 0, 0, 255}));      // the shadow peeks out bottom-right
  EXPECT_EQ(At(img, 30, 120), (Rgba8{0, 0, 0, 255}));
}

}  // namespace
}  // namespace tt

namespace tt {
namespace {

// A 20 × 10 picture: its left half red, its right half blue.
std::shared_ptr<Sprite> TwoToneSprite() {
  PixelImage pic;
  pic.width = 20;
  pic.height = 10;
  pic.rgba.resize(20 * 10 * 4);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      uint8_t* p = &pic.rgba[static_cast<size_t>((y * 20 + x) * 4)];
      p[0] = x < 10 ? 255 : 0;
      p[2] = x < 10 ? 0 : 255;
      p[3] = 255;
    }
  auto tex = Texture::FromImage(pic);
  tex->SetFilterMode(FilterMode::Point);
  return Sprite::Create(tex);
}

TEST_F(UIDrawTest, SpritesStretchKeepAspectAndTakeTheirNativeSize) {
  ASSERT_TRUE(renderer);
  Image* img = MakeImage("Pic", canvas, {540, 960}, {800, 800});  // 80 × 80 px, x 14..94, y 56..136
  img->sprite = TwoToneSprite();
  PixelImage px = Draw();
  EXPECT_EQ(At(px, 30, 60), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(At(px, 80, 130), (Rgba8{0, 0, 255, 255}));
  img->preserveAspect = true;  // 2 : 1 in a square: 80 × 40 centred, y 76..116
  px = Draw();
  EXPECT_EQ(At(px, 30, 96), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(At(px, 30, 60), (Rgba8{0, 0, 0, 255}));
  img->SetNativeSize();
  EXPECT_EQ(RectOf(img)->sizeDelta(), Vec2(20, 10));
  EXPECT_EQ(img->preferredSize(), Vec2(20, 10));
}

}  // namespace
}  // namespace tt
