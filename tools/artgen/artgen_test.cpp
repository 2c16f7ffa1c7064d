// The art rasteriser's coverage and paints, and the source format's rules and faults.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/artgen/art_document.h"

namespace tt::art {
namespace {

// Checks the art code from the bottom up: coverage and strokes first, then colours, gradients and
// compositing, and last whole JSON documents loaded and rendered through the library. Expected
// values are worked out from geometry or colour arithmetic, with tolerances for floating point and
// for curves cut into straight pieces. The fault tests split errors found while loading from those
// found while rendering, and look for fragments of the message. Sum adds up a coverage, which
// gives the covered area in pixels.
float Sum(const Coverage& c) {
  float s = 0;
  for (float v : c.v) s += v;
  return s;
}

TEST(ArtRaster, CoverageIsTheAreaInsideEachPixel) {
  Path half;
  // 2.5 wide and 2 high gives an area of 5: columns 0 and 1 are full, column 2 is half covered and
  // column 3 is untouched.
  half.Add({{0, 0}, {2.5f, 0}, {2.5f, 2}, {0, 2}});
  Coverage c = Rasterize(half, 10, 10);
  EXPECT_NEAR(c.At(1, 1), 1.f, 1e-4);
  EXPECT_NEAR(c.At(2, 1), 0.5f, 1e-4);
  EXPECT_NEAR(c.At(3, 1), 0.f, 1e-4);
  EXPECT_NEAR(Sum(c), 5.f, 1e-3);

  Path disc = ShapeOutline({{"type", "circle"}, {"cx", 50}, {"cy", 50}, {"r", 30}}, 1);
  // The circle's area is about 2827. The outline is a polygon, so a difference of 15, roughly half
  // a percent, is allowed.
  EXPECT_NEAR(Sum(Rasterize(disc, 100, 100)), 3.14159f * 900, 15);
  // Outside the picture is cut, not wrapped.
  Path off;
  // The square is 8 by 8, but just its 3 by 3 corner lies on the picture, hence 9.
  off.Add({{-5, -5}, {3, -5}, {3, 3}, {-5, 3}});
  EXPECT_NEAR(Sum(Rasterize(off, 10, 10)), 9.f, 1e-3);
}

TEST(ArtRaster, StrokesAreTheUnionOfTheirPieces) {
  // (30, 10) is the middle of the first segment and (30, 20) the middle of the diagonal. The
  // lowest segment runs at y = 30 and reaches 3 further, so y = 40 stays empty.
  Contour zigzag = {{10, 10}, {50, 10}, {10, 30}, {50, 30}};
  Coverage c = Rasterize(StrokePath(zigzag, 6, false), 64, 64);
  for (float v : c.v) EXPECT_LE(v, 1.f);
  EXPECT_NEAR(c.At(30, 10), 1.f, 1e-3) << "overlapping pieces leave no hole";
  EXPECT_NEAR(c.At(30, 20), 1.f, 1e-3);
  EXPECT_EQ(c.At(30, 40), 0.f);
}

TEST(ArtRaster, PaintsAndCompositing) {
  Rgba c = ParseColor("#f80");
  // A short digit is doubled: 8 becomes 0x88, which is 136.
  EXPECT_NEAR(c.g, 136 / 255.f, 1e-4);
  EXPECT_NEAR(ParseColor("#ff000080").a, 128 / 255.f, 1e-4);
  // A factor below 1 scales the channel: 0x80 is 128, and half of it is 64.
  EXPECT_NEAR(ParseColor("#804020~0.5").r, 64 / 255.f, 1e-3);
  // Plain multiplication would leave black at 0, so a factor above 1 must lighten in another way:
  // 1.5 gives 0.5.
  EXPECT_NEAR(ParseColor("#000000~1.5").b, 0.5f, 1e-3);
  for (const char* bad : {"red", "#12", "#12345g", "#123456~x", ""}) EXPECT_THROW(ParseColor(bad), ArtError) << bad;

  Paint g;
  g.kind = Paint::Kind::Linear;
  g.p0 = {0, 0};
  g.p1 = {10, 0};
  g.stops = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
  // x = 5 is half way along the axis and y has no effect on a horizontal one. Points before p0
  // take the first stop's colour.
  EXPECT_NEAR(g.At(5, 3).r, 0.5f, 1e-4);
  EXPECT_NEAR(g.At(-4, 0).r, 1.f, 1e-4);

  // Half-covered red over nothing stays pure red at half alpha (no dark fringe).
  Canvas canvas(4, 4);
  Path half;
  half.Add({{0, 0}, {1.5f, 0}, {1.5f, 4}, {0, 4}});
  Paint red;
  red.color = {1, 0, 0, 1};
  canvas.Fill(Rasterize(half, 4, 4), red);
  Rgba edge = canvas.Pixel(1, 1);
  EXPECT_NEAR(edge.r, 1.f, 1e-4);
  EXPECT_NEAR(edge.a, 0.5f, 1e-4);
  EXPECT_EQ(canvas.Pixel(3, 3).a, 0.f);
}

TEST(ArtDocument, TemplatesVariablesAndUses) {
  ArtLibrary lib;
  // The template's view of 10 is drawn at size 20, so the dot doubles to centre (10, 10) and
  // radius 8, leaving the corner at (0, 0) clear. The first picture keeps the template's colour
  // and the second overrides it.
  lib.AddDocument(nlohmann::json::parse(R"({
    "templates": {"dot": {"size": [20, 20], "view": [10, 10], "vars": {"c": "#00ff00"},
                          "shapes": [{"type": "circle", "cx": 5, "cy": 5, "r": 4, "fill": "$c"}]}},
    "pictures": [
      {"key": "dots/green", "template": "dot"},
      {"key": "dots/red", "template": "dot", "vars": {"c": "#ff0000"}},
      {"key": "card", "size": [40, 40], "shapes": [
        {"type": "rect", "x": 0, "y": 0, "w": 40, "h": 40, "r": 8, "fill": {"linear": [0, 0, 0, 40], "stops": [[0, "#ffffff"], [1, "#000000"]]}},
        {"type": "use", "picture": "dots/red", "x": 10, "y": 10, "w": 20, "h": 20}]}
    ]})"), "test.json");
  ASSERT_EQ(lib.pictures().size(), 3u);
  Canvas red = lib.Render(*lib.Find("dots/red"));
  EXPECT_EQ(red.width(), 20);
  EXPECT_NEAR(red.Pixel(10, 10).r, 1.f, 1e-3);
  EXPECT_EQ(red.Pixel(0, 0).a, 0.f);
  EXPECT_NEAR(lib.Render(*lib.Find("dots/green")).Pixel(10, 10).g, 1.f, 1e-3);
  Canvas card = lib.Render(*lib.Find("card"));
  EXPECT_NEAR(card.Pixel(20, 20).r, 1.f, 1e-3) << "the used picture sits in its box";
  // The used dot ends at y = 28, so this pixel shows the card's own gradient, about 0.05 near its
  // black end.
  EXPECT_LT(card.Pixel(20, 38).g, 0.1f);
  EXPECT_EQ(card.Pixel(0, 0).a, 0.f) << "rounded corner";
}

TEST(ArtDocument, FaultsNameThePictureAndTheShape) {
  struct Case {
    const char* doc;
    const char* error;
  } cases[] = {
      {R"({"pictures": [{"size": [4, 4], "shapes": []}]})", "no \"key\""},
      {R"({"pictures": [{"key": "a", "template": "nope"}]})", "unknown template"},
      {R"({"pictures": [{"key": "a", "size": [4, 4], "shapes": [{"type": "rect", "fill": "$x"}]}]})", "$x is not set"},
      {R"({"pictures": [{"key": "a", "size": [0, 4], "shapes": []}]})", "1 to 4096"},
      {R"({"pictures": [{"key": "a", "size": [4, 4], "shapes": []}, {"key": "a", "size": [4, 4], "shapes": []}]})",
       "already used"},
  };
  // These faults must surface while loading. Each message has to give the reason and the name the
  // document was loaded under.
  for (auto& c : cases) {
    ArtLibrary lib;
    try {
      lib.AddDocument(nlohmann::json::parse(c.doc), "f.json");
      ADD_FAILURE() << c.doc;
    } catch (const ArtError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("f.json"), std::string::npos);
    }
  }
  struct RenderCase {
    const char* shape;
    const char* error;
  } renders[] = {
      {R"({"type": "blob"})", "unknown shape type 'blob'"},
      {R"({"type": "rect", "x": 0, "y": 0, "w": 2})", "\"h\" is missing"},
      {R"({"type": "rect", "x": 0, "y": 0, "w": 2, "h": 2, "fill": "blue"})", "colour 'blue'"},
      {R"({"type": "path", "d": "M 0 0 L 3"})", "a number is expected"},
      {R"({"type": "use", "picture": "loop", "x": 0, "y": 0, "w": 4, "h": 4})", "nest too deeply"},
  };
  for (auto& r : renders) {
    ArtLibrary lib;
    nlohmann::json doc = {{"pictures", {{{"key", "loop"}, {"size", {4, 4}}, {"shapes", {nlohmann::json::parse(r.shape)}}}}}};
    // Loading stands outside the try because it must accept these documents; the faults appear
    // when the picture is rendered. In the last case the picture uses itself.
    lib.AddDocument(doc, "f.json");
    try {
      lib.Render(lib.pictures()[0]);
      ADD_FAILURE() << r.shape;
    } catch (const ArtError& e) {
      EXPECT_NE(std::string(e.what()).find(r.error), std::string::npos) << e.what();
      // The message locates the fault by picture key and shape index, here the first shape of
      // 'loop'.
      EXPECT_NE(std::string(e.what()).find("'loop'/0"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace tt::art
