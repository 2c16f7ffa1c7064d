// Headless drawing: what lands in which pixel, and that the same frame is the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/render/renderer.h"
#include "engine/render/shape_batch.h"
#include "engine/render/texture.h"
#include "engine/render/triangulate.h"

namespace tt {
namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

class HeadlessDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    renderer = Renderer::Create({200, 200, true}, &err);
    ASSERT_TRUE(renderer) << err;
    renderer->Clear(Color::Black());
  }
  Rgba8 Pixel(int x, int y) {
    if (image.empty()) image = renderer->ReadPixels();
    return image.At(x, y);
  }
  std::unique_ptr<Renderer> renderer;
  PixelImage image;
};

constexpr Rgba8 kRed8{255, 0, 0, 255};
constexpr Rgba8 kBlack8{0, 0, 0, 255};

TEST_F(HeadlessDraw, FilledShapesCoverTheirInsideOnly) {
  {
    ShapeBatch b(*renderer);
    b.FillRect({10, 10, 40, 30}, kRed);
    b.FillEllipse({150, 50}, {30, 20}, kRed);
    b.FillRoundedRect({10, 110, 80, 80}, 30, kRed);
    // An L shape: concave, so it goes through ear clipping.
    const Vec2 l[] = {{110, 110}, {190, 110}, {190, 130}, {130, 130}, {130, 190}, {110, 190}};
    b.FillPolygon(l, kRed);
  }
  struct Probe {
    int x, y;
    bool inside;
  };
  const Probe probes[] = {
      {30, 25, true},   {11, 11, true},    {55, 25, false},  {30, 45, false},   // rect
      {150, 50, true},  {176, 50, true},   {150, 35, true},  {150, 25, false},  // ellipse
      {182, 50, false}, {174, 66, false},                                        // outside the curve
      {50, 150, true},  {12, 150, true},   {12, 112, false}, {88, 188, false},   // rounded corners cut
      {16, 116, false}, {25, 125, true},                                         // near the corner arc
      {180, 120, true}, {120, 180, true},  {160, 160, false}, {135, 135, false}, // the L's notch is empty
  };
  for (const auto& p : probes) {
    if (p.inside) EXPECT_EQ(Pixel(p.x, p.y), kRed8) << p.x << "," << p.y;
    else EXPECT_EQ(Pixel(p.x, p.y), kBlack8) << p.x << "," << p.y;
  }
}

TEST_F(HeadlessDraw, EdgesAreFeatheredNotHard) {
  {
    ShapeBatch b(*renderer);
    b.FillEllipse({100, 100}, {60, 60}, Color::White());
  }
  // The rim (about 377 px around) is a ring of partly covered pixels.
  auto countPartial = [&]() {
    int partial = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) {
        Rgba8 p = Pixel(x, y);
        if (p.r > 0 && p.r < 255) ++partial;
      }
    return partial;
  };
  EXPECT_GT(countPartial(), 250);
  // Without antialiasing there is nothing in between.
  renderer->Clear(Color::Black());
  image = {};
  {
    ShapeBatch b(*renderer);
    b.SetAntialias(false);
    b.FillEllipse({100, 100}, {60, 60}, Color::White());
  }
  EXPECT_EQ(countPartial(), 0);
}

TEST_F(HeadlessDraw, StrokesLeaveTheMiddleEmpty) {
  {
    ShapeBatch b(*renderer);
    b.StrokeRect({20, 20, 160, 160}, 6, kRed);
    b.StrokeEllipse({100, 100}, {40, 40}, 4, kBlue);
    const Vec2 line[] = {{10, 195}, {190, 195}};
    b.StrokePolyline(line, 2, false, kRed);
  }
  EXPECT_EQ(Pixel(20, 100), kRed8);
  EXPECT_EQ(Pixel(100, 179), kRed8);
  EXPECT_EQ(Pixel(30, 100), kBlack8);
  EXPECT_EQ(Pixel(100, 100), kBlack8);
  Rgba8 ring = Pixel(140, 100);
  EXPECT_EQ(ring.b, 255);
  EXPECT_EQ(ring.r, 0);
  EXPECT_EQ(Pixel(100, 195).r, 255);
  EXPECT_EQ(Pixel(100, 190), kBlack8);
}

TEST_F(HeadlessDraw, TranslucentFillBlendsOverWhatIsThere) {
  {
    ShapeBatch b(*renderer);
    b.FillRect({0, 0, 200, 200}, kBlue);
    b.FillRect({50, 50, 100, 100}, Color{1, 0, 0, 0.5f});
  }
  Rgba8 p = Pixel(100, 100);
  EXPECT_NEAR(p.r, 128, 2);
  EXPECT_NEAR(p.b, 127, 2);
  // No seams where the rectangle's two triangles meet.
  for (int i = 55; i < 145; ++i) EXPECT_EQ(Pixel(i, i), p) << i;

  // Curved and turned shapes: no pixel is covered twice (it would come out redder than one coat).
  renderer->Clear(Color::Black());
  image = {};
  {
    ShapeBatch b(*renderer);
    b.FillRect({0, 0, 200, 200}, kBlue);
    b.FillEllipse({60, 60}, {45, 30}, Color{1, 0, 0, 0.5f});
    b.FillRoundedRect({-40, -15, 80, 30}, 10, Color{1, 0, 0, 0.5f}, Affine2D::Translate(140, 140) * Affine2D::Rotate(33));
    b.StrokeEllipse({140, 50}, {30, 30}, 6, Color{1, 0, 0, 0.5f});
  }
  int maxRed = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) maxRed = std::max<int>(maxRed, Pixel(x, y).r);
  EXPECT_GE(maxRed, 126);
  EXPECT_LE(maxRed, 130);
}

TEST_F(HeadlessDraw, GradientsRunBetweenTheirStops) {
  {
    ShapeBatch b(*renderer);
    b.FillRect({0, 0, 200, 100}, Gradient::Linear({0, 0}, {200, 0}, kRed, kBlue));
    b.FillEllipse({100, 150}, {50, 50}, Gradient::Radial({100, 150}, 50, Color::White(), Color::Black()));
  }
  Rgba8 left = Pixel(5, 50), mid = Pixel(100, 50), right = Pixel(195, 50);
  EXPECT_GT(left.r, 240);
  EXPECT_LT(right.r, 15);
  EXPECT_NEAR(mid.r, 128, 8);
  EXPECT_NEAR(mid.b, 128, 8);
  Rgba8 centre = Pixel(100, 150), halfway = Pixel(125, 150);
  EXPECT_GT(centre.r, 230);
  EXPECT_NEAR(halfway.r, 128, 16);
}

TEST_F(HeadlessDraw, TransformsMoveScaleAndRotateShapes) {
  {
    ShapeBatch b(*renderer);
    Affine2D t = Affine2D::Translate(100, 100) * Affine2D::Rotate(45) * Affine2D::Scale(2, 2);
    b.FillRect({-20, -2, 40, 4}, kRed, t);  // a bar turned 45 degrees around (100, 100)
  }
  EXPECT_EQ(Pixel(100, 100), kRed8);
  EXPECT_EQ(Pixel(125, 125), kRed8);
  EXPECT_EQ(Pixel(75, 75), kRed8);
  EXPECT_EQ(Pixel(125, 100), kBlack8);
  EXPECT_EQ(Pixel(140, 100), kBlack8);
}

TEST_F(HeadlessDraw, ClipRectanglesNestAndRestore) {
  {
    ShapeBatch b(*renderer);
    b.PushClip({0, 0, 100, 200});
    b.PushClip({50, 0, 100, 100});  // intersects to x 50..100, y 0..100
    b.FillRect({0, 0, 200, 200}, kRed);
    b.PopClip();
    b.FillRect({0, 150, 200, 10}, kBlue);  // only the outer clip left
    b.PushClip({150, 0, 50, 50});          // disjoint from the outer clip: nothing shows
    b.FillRect({0, 0, 200, 200}, kRed);
    b.PopClip();
    b.PopClip();
  }
  EXPECT_EQ(Pixel(75, 50), kRed8);
  EXPECT_EQ(Pixel(25, 50), kBlack8);
  EXPECT_EQ(Pixel(125, 50), kBlack8);
  EXPECT_EQ(Pixel(75, 120), kBlack8);
  EXPECT_EQ(Pixel(25, 155).b, 255);
  EXPECT_EQ(Pixel(150, 155), kBlack8);
  EXPECT_EQ(Pixel(175, 25), kBlack8);
}

TEST_F(HeadlessDraw, TexturesDrawTintedAndRepeatPastTheirEdge) {
  // Left half red, right half blue.
  PixelImage img{4, 1, {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255}};
  auto tex = Texture::FromImage(img);
  ASSERT_TRUE(tex);
  tex->SetFilterMode(FilterMode::Point);
  EXPECT_EQ(tex->width(), 4);
  {
    ShapeBatch b(*renderer);
    b.DrawImage(*tex, {0, 0, 200, 50}, Color::White());
    b.DrawImage(*tex, {0, 50, 200, 50}, Color{1, 1, 1, 0.5f});
    // Offset by half: blue first, then red from the repeat.
    b.DrawImage(*tex, {0, 100, 200, 50}, Color::White(), {}, {0.5f, 0, 1, 1});
  }
  EXPECT_EQ(Pixel(40, 25), kRed8);
  EXPECT_EQ(Pixel(160, 25).b, 255);
  EXPECT_NEAR(Pixel(40, 75).r, 128, 2);
  EXPECT_EQ(Pixel(40, 125).b, 255);
  EXPECT_EQ(Pixel(160, 125), kRed8);
}

void DrawScene(Renderer& r) {
  r.Clear(Color{0.2f, 0.3f, 0.4f, 1});
  ShapeBatch b(r);
  for (int i = 0; i < 20; ++i) {
    float f = static_cast<float>(i);
    b.FillRoundedRect({f * 9, f * 7, 60, 40}, 12, Color{f / 20, 0.5f, 1 - f / 20, 0.7f});
    b.StrokeEllipse({100 + f * 3, 100}, {30 + f, 20}, 2.5f, Color::White(), Affine2D::Rotate(f * 4));
  }
  b.FillRect({0, 150, 200, 50}, Gradient::Linear({0, 150}, {0, 200}, kRed, Color{0, 1, 0, 0.5f}));
}

TEST_F(HeadlessDraw, SameFrameTwiceGivesIdenticalBytesAndPngRoundTrips) {
  DrawScene(*renderer);
  PixelImage first = renderer->ReadPixels();
  DrawScene(*renderer);
  PixelImage second = renderer->ReadPixels();
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(first == second);

  // A renderer made afresh draws the same bytes too.
  auto other = Renderer::Create({200, 200, true});
  DrawScene(*other);
  EXPECT_TRUE(other->ReadPixels() == first);

  auto path = std::filesystem::temp_directory_path() / ("tt_render_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(renderer->SavePng(path.string()));
  PixelImage back;
  ASSERT_TRUE(PixelImage::LoadPng(path.string(), &back));
  std::filesystem::remove(path);
  EXPECT_EQ(back.width, 200);
  EXPECT_EQ(back.height, 200);
  EXPECT_TRUE(back == first);
}

TEST(Triangulate, ConcaveAndClockwiseOutlinesGiveTheirArea) {
  auto areaOf = [](std::span<const Vec2> pts) {
    auto idx = Triangulate(pts);
    float sum = 0;
    for (size_t i = 0; i < idx.size(); i += 3) {
      const Vec2 tri[] = {pts[idx[i]], pts[idx[i + 1]], pts[idx[i + 2]]};
      sum += std::fabs(SignedArea2(tri)) * 0.5f;
    }
    return sum;
  };
  const Vec2 l[] = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}};
  EXPECT_FLOAT_EQ(areaOf(l), 7.f);
  const Vec2 lcw[] = {{0, 4}, {1, 4}, {1, 1}, {4, 1}, {4, 0}, {0, 0}};
  EXPECT_FLOAT_EQ(areaOf(lcw), 7.f);
  const Vec2 star[] = {{0, 3}, {1, 1}, {3, 0}, {1, -1}, {0, -3}, {-1, -1}, {-3, 0}, {-1, 1}};
  EXPECT_FLOAT_EQ(areaOf(star), 12.f);  // a 2 x 2 square and four arms of 2
  const Vec2 withCollinear[] = {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}};
  EXPECT_FLOAT_EQ(areaOf(withCollinear), 4.f);
  const Vec2 line[] = {{0, 0}, {1, 1}};
  EXPECT_TRUE(Triangulate(line).empty());
}

// A scene of every kind of shape, drawn by SDL's path, our rasteriser with feather triangles, or
// our rasteriser covering the edges itself.
enum class Path { Sdl, Feathered, Covered };

PixelImage DrawEveryKindOfShape(Path path) {
  auto draw = [](Path path) {
    auto r = Renderer::Create({240, 240, true});
    r->directRaster = path != Path::Sdl;
    r->analyticEdges = path == Path::Covered;
    r->Clear(Color{0.9f, 0.85f, 0.8f, 1});
    {
      ShapeBatch b(*r);
      for (int i = 0; i < 40; ++i) {
        float x = static_cast<float>((i * 53) % 200), y = static_cast<float>((i * 97) % 200);
        Color c{(i % 7) / 7.f, (i % 5) / 5.f, (i % 3) / 3.f, i % 4 == 0 ? 0.6f : 1.f};
        switch (i % 6) {
          case 0: b.FillRect({x, y, 30.5f, 20.25f}, c); break;
          case 1: b.FillRoundedRect({x, y, 40, 25}, 7, c); break;
          case 2: b.FillEllipse({x + 15, y + 15}, {15, 11}, c); break;
          case 3: {
            const Vec2 star[] = {{0, -15}, {4, -5}, {15, -4}, {6, 3}, {9, 14}, {0, 8}, {-9, 14}, {-6, 3}, {-15, -4}, {-4, -5}};
            b.FillPolygon(star, c, Affine2D::Translate(x + 15, y + 15) * Affine2D::Rotate(i * 7.f));
            break;
          }
          case 4: b.StrokeRoundedRect({x, y, 35, 22}, 6, 2.5f, c); break;
          case 5: b.FillRoundedRect({x, y, 45, 18}, 9, Gradient::Linear({0, y}, {0, y + 18}, c, Color::White())); break;
        }
      }
      b.PushClip({20, 30, 150.5f, 120});
      b.FillEllipse({100, 100}, {90, 70}, Color{0.2f, 0.6f, 0.3f, 0.5f});
      b.PopClip();
      // Pictures: a smooth one scaled up, tinted, and a strip stretched over a band.
      PixelImage img{16, 16, {}};
      img.rgba.resize(16 * 16 * 4);
      for (int k = 0; k < 16 * 16; ++k) {
        img.rgba[k * 4 + 0] = static_cast<uint8_t>(k % 16 * 16);
        img.rgba[k * 4 + 1] = static_cast<uint8_t>(k / 16 * 16);
        img.rgba[k * 4 + 2] = 128;
        img.rgba[k * 4 + 3] = static_cast<uint8_t>(k % 16 < 8 ? 255 : 160);
      }
      auto tex = Texture::FromImage(img);
      b.DrawImage(*tex, {130, 140, 96, 96}, Color{1, 0.9f, 0.8f, 1});
      PixelImage strip{1, 8, {}};
      for (int k = 0; k < 8; ++k) strip.rgba.insert(strip.rgba.end(), {static_cast<uint8_t>(k * 30), 90, 200, 255});
      auto band = Texture::FromImage(strip);
      b.DrawImage(*band, {0, 200, 240, 40}, Color::White());
    }
    PixelImage out = r->ReadPixels();
    return out;
  };
  return draw(path);
}

// The direct rasteriser against SDL's own: the same picture but for where each edge falls inside
// its pixel.
TEST(DirectRaster, MatchesSdlsSoftwarePathWithinEdgeRounding) {
  PixelImage sdl = DrawEveryKindOfShape(Path::Sdl), direct = DrawEveryKindOfShape(Path::Covered);
  ASSERT_EQ(sdl.rgba.size(), direct.rgba.size());
  // Inside a shape (SDL's picture uniform 2 px around) the two agree to blend rounding; near an
  // edge they differ by where the edge falls inside its pixel, which SDL rounds to a whole pixel.
  auto at = [](const PixelImage& im, int x, int y) { return im.At(x, y); };
  int interiorWorst = 0, interior = 0;
  double sum = 0;
  for (int y = 0; y < sdl.height; ++y)
    for (int x = 0; x < sdl.width; ++x) {
      Rgba8 p = at(sdl, x, y), q = at(direct, x, y);
      int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
      sum += d;
      bool uniform = x >= 2 && y >= 2 && x < sdl.width - 2 && y < sdl.height - 2;
      for (int dy = -2; dy <= 2 && uniform; ++dy)
        for (int dx = -2; dx <= 2 && uniform; ++dx) uniform = at(sdl, x + dx, y + dy) == p;
      if (!uniform) continue;
      ++interior;
      interiorWorst = std::max(interiorWorst, d);
    }
  EXPECT_GT(interior, sdl.width * sdl.height / 3);
  EXPECT_LE(interiorWorst, 3);
  EXPECT_LT(sum / (sdl.width * sdl.height), 5.0);
}

// Edges covered by the rasteriser look as the feather ring did: the insides are the same bytes,
// and an edge pixel is off by a few levels where the ring's triangles interpolated its alpha.
TEST(DirectRaster, CoveredEdgesMatchTheFeatherRing) {
  PixelImage feathered = DrawEveryKindOfShape(Path::Feathered), covered = DrawEveryKindOfShape(Path::Covered);
  ASSERT_EQ(feathered.rgba.size(), covered.rgba.size());
  int interiorWorst = 0, interior = 0, off = 0;
  double sum = 0;
  for (int y = 2; y < covered.height - 2; ++y)
    for (int x = 2; x < covered.width - 2; ++x) {
      Rgba8 p = feathered.At(x, y), q = covered.At(x, y);
      int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
      sum += d;
      off += d > 48;
      bool uniform = true;
      for (int dy = -2; dy <= 2 && uniform; ++dy)
        for (int dx = -2; dx <= 2 && uniform; ++dx) uniform = feathered.At(x + dx, y + dy) == p;
      if (!uniform) continue;
      ++interior;
      interiorWorst = std::max(interiorWorst, d);
    }
  EXPECT_GT(interior, covered.width * covered.height / 3);
  EXPECT_EQ(interiorWorst, 0);
  EXPECT_LT(sum / (covered.width * covered.height), 1.0);
  EXPECT_LT(off, covered.width * covered.height / 200) << "pixels far from the feathered picture";
}

// A translucent fill or stroke is blended once everywhere: where its inside meets its covered
// edge, where a stroke's sides meet, and on a shape that winds over itself.
TEST(DirectRaster, TranslucentShapesBlendEachPixelOnce) {
  auto r = Renderer::Create({120, 120, true});
  r->Clear(Color::Black());
  const Color half{1, 1, 1, 0.5f};
  {
    ShapeBatch b(*r);
    b.FillRoundedRect({10.3f, 10.6f, 40.2f, 30.5f}, 9, half);
    b.StrokeEllipse({85, 30}, {22.5f, 15.25f}, 3.5f, half);
    b.StrokeRect({10.5f, 60.5f, 30, 30}, 4, half);
    const Vec2 bow[] = {{60, 60}, {110, 110}, {110, 60}, {60, 110}};  // crosses itself
    b.FillPolygon(bow, half);
    const Vec2 zig[] = {{10, 114}, {30, 104}, {50, 116}, {54, 106}};
    b.StrokePolyline(zig, 3, false, half);
  }
  PixelImage im = r->ReadPixels();
  int brightest = 0, lit = 0;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) {
      brightest = std::max(brightest, int{im.At(x, y).r});
      lit += im.At(x, y).r > 0;
    }
  EXPECT_LE(brightest, 129) << "a pixel blended twice";
  EXPECT_GT(lit, 2500);
}

// Shapes drawn again with the same arguments reuse their geometry: the picture is the one a fresh
// renderer draws, and any argument that changes (colour, stop, size, transform) is drawn anew.
TEST(DirectRaster, ShapesDrawnAgainMatchAFreshDraw) {
  struct Look {
    Color face, stop;
    float width, turn;
  };
  auto draw = [](Renderer& r, const Look& look) {
    r.Clear(Color::Black());
    ShapeBatch b(r);
    b.FillRoundedRect({10.5f, 10.25f, look.width, 40}, 12, look.face);
    b.FillRoundedRect({10, 60, 80, 30}, 10, Gradient::Linear({0, 60}, {0, 90}, look.face, look.stop));
    b.StrokeRoundedRect({100, 10, 60, 40}, 9, 3, look.stop);
    b.FillEllipse({130, 80}, {20, 12}, look.face, Affine2D::Translate(0, 2) * Affine2D::Rotate(look.turn));
    b.StrokeEllipse({60, 130}, {30, 18}, 2.5f, Color{look.face.r, look.face.g, look.face.b, 0.5f});
    b.FillRect({120, 120, 40, 30}, look.stop);
  };
  const Look looks[] = {{kRed, Color::White(), 80, 0},       {kBlue, Color::White(), 80, 0},
                        {kBlue, Color{0, 1, 0, 1}, 80, 0},   {kBlue, Color{0, 1, 0, 1}, 81, 0},
                        {kBlue, Color{0, 1, 0, 1}, 81, 0.1f}, {kBlue, Color{0, 1, 0, 1}, 81, 0.1f}};
  auto kept = Renderer::Create({180, 160, true});
  ASSERT_TRUE(kept);
  for (const Look& look : looks) {
    draw(*kept, look);
    auto fresh = Renderer::Create({180, 160, true});
    draw(*fresh, look);
    EXPECT_TRUE(kept->ReadPixels().rgba == fresh->ReadPixels().rgba)
        << "width " << look.width << ", turn " << look.turn << ", stop green " << look.stop.g;
  }
}

// Edges land where they are, not on the nearest whole pixel: a quarter-pixel move of a shape moves
// its picture by a quarter pixel (SDL's own path snaps it), so slow motion glides instead of stepping.
TEST(DirectRaster, SubPixelMovesShiftThePicture) {
  auto centroid = [](bool direct, float dx) {
    auto r = Renderer::Create({64, 16, true});
    r->directRaster = direct;
    r->Clear(Color::Black());
    {
      ShapeBatch b(*r);
      b.FillRoundedRect({20 + dx, 3, 20, 10}, 3, Color::White());
    }
    PixelImage im = r->ReadPixels();
    double sum = 0, weighted = 0;
    for (int y = 0; y < im.height; ++y)
      for (int x = 0; x < im.width; ++x) {
        sum += im.At(x, y).r;
        weighted += im.At(x, y).r * (x + 0.5);
      }
    return weighted / sum;
  };
  const double base = centroid(true, 0);
  for (float dx : {0.25f, 0.5f, 0.75f}) EXPECT_NEAR(centroid(true, dx) - base, dx, 0.06) << dx;
  EXPECT_GT(std::fabs(centroid(false, 0.75f) - centroid(false, 0) - 0.75), 0.2) << "SDL's own path steps; the test tells them apart";
}

}  // namespace
}  // namespace tt
