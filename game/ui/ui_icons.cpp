/*
 * Paints round icons pixel by pixel and keeps the finished sprites for reuse. Each public getter
 * looks up its slot in the current App's IconStatics and, when it is empty, calls PaintIcon with a
 * colour swatch and a glyph function. Glyphs are signed distance functions built from Circle,
 * Capsule, Arc and Star, and PaintIcon turns their distances into soft-edged coverage.
 */
#include "game/ui/ui_icons.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/math.h"
#include "engine/render/pixel_image.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "game/ui/theme.h"

namespace tt {

namespace {

struct IconStatics {
  std::shared_ptr<Sprite> notification, error, unlock, loading, tip;
};

// Signed distances in pixels: negative inside.
float Circle(Vec2 p, Vec2 c, float r) { return Vec2::Distance(p, c) - r; }

// Projects p onto the line a-b, clamps to the segment and measures from there. The points a and b
// must differ, or the division is 0/0. For a (64,58), b (64,92), r 8.5 and p (64,100), h clamps to
// 1 and the result is 8 - 8.5 = -0.5, just inside.
float Capsule(Vec2 p, Vec2 a, Vec2 b, float r) {
  Vec2 pa = p - a, ba = b - a;
  float h = std::clamp(Vec2::Dot(pa, ba) / Vec2::Dot(ba, ba), 0.f, 1.f);
  return (pa - ba * h).Length() - r;
}

// A ring arc from angle 0 (top) clockwise through `sweep` degrees, with round ends.
float Arc(Vec2 p, Vec2 c, float r, float width, float sweepDeg) {
  Vec2 d = p - c;
  float ang = std::atan2(d.x, -d.y) * kRad2Deg;  // 0 at the top, clockwise on a y-down image
  if (ang < 0) ang += 360;
  if (ang <= sweepDeg) return std::fabs(d.Length() - r) - width * 0.5f;
  auto end = [&](float deg) {
    float a = deg * kDeg2Rad;
    return Vec2{c.x + std::sin(a) * r, c.y - std::cos(a) * r};
  };
  // Past the sweep the nearest part of the ring is one of its two ends, so the distance to the
  // closer end point gives the round caps.
  return std::min(Vec2::Distance(p, end(0)), Vec2::Distance(p, end(sweepDeg))) - width * 0.5f;
}

float Star(Vec2 p, Vec2 c, float outer, float inner) {
  // Distance to a five-pointed star polygon (points up), by edges.
  Vec2 pts[10];
  for (int i = 0; i < 10; ++i) {
    float a = (i * 36.f) * kDeg2Rad;
    float r = i % 2 == 0 ? outer : inner;
    pts[i] = {c.x + std::sin(a) * r, c.y - std::cos(a) * r};
  }
  float d = 1e9f;
  bool inside = false;
  // j trails i by one and starts at 9, so the first edge joins the last point to the first and
  // closes the outline.
  for (int i = 0, j = 9; i < 10; j = i++) {
    Vec2 a = pts[j], b = pts[i];
    d = std::min(d, Capsule(p, a, b, 0));
    // Even-odd test: each edge crossed to the right of p flips the flag. The first condition also
    // rules out level edges, so the division never meets a.y == b.y.
    if ((b.y > p.y) != (a.y > p.y) && p.x < (a.x - b.x) * (p.y - b.y) / (a.y - b.y) + b.x) inside = !inside;
  }
  return inside ? -d : d;
}

using Shape = std::function<float(Vec2)>;

std::shared_ptr<Sprite> PaintIcon(const Swatch& swatch, const Shape& glyph, const char* name) {
  const int n = UIIcons::kSize;
  const float c = n * 0.5f;
  PixelImage img;
  img.width = img.height = n;
  img.rgba.assign(static_cast<size_t>(n * n * 4), 0);
  // Spreads an edge over one pixel: a distance of -0.5 gives 1, 0 gives 0.5 and 0.5 gives 0.
  auto cover = [](float d) { return std::clamp(0.5f - d, 0.f, 1.f); };
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      Vec2 p{x + 0.5f, y + 0.5f};
      // The disc: the darker edge shows as a rim at the bottom, the face sits a little higher.
      float rim = cover(Circle(p, {c, c + 3}, c - 5));
      float face = cover(Circle(p, {c, c - 1}, c - 8));
      float t = Clamp01(static_cast<float>(y) / n);
      Color faceColor = Color::Lerp(swatch.light, swatch.face, t);
      Color col = swatch.edge;
      float a = rim;
      col = Color::Lerp(col, faceColor, face);
      a = std::max(a, face);
      // A soft gloss on the upper half.
      float gloss = cover(Circle(p, {c, c - 22}, c - 30)) * (1 - t) * 0.35f;
      col = Color::Lerp(col, Color::White(), gloss * face);
      // The glyph is blended last so that neither the face nor the gloss tints its white.
      float g = cover(glyph(p));
      col = Color::Lerp(col, Color::White(), g);
      a = std::max(a, g);
      size_t i = static_cast<size_t>((y * n + x) * 4);
      img.rgba[i + 0] = static_cast<uint8_t>(std::lround(Clamp01(col.r) * 255));
      img.rgba[i + 1] = static_cast<uint8_t>(std::lround(Clamp01(col.g) * 255));
      img.rgba[i + 2] = static_cast<uint8_t>(std::lround(Clamp01(col.b) * 255));
      img.rgba[i + 3] = static_cast<uint8_t>(std::lround(Clamp01(a) * 255));
    }
  }
  auto tex = Texture::FromImage(img);
  tex->SetName(name);
  auto sprite = Sprite::Create(tex);
  sprite->SetName(name);
  return sprite;
}

IconStatics& Statics() { return App::Current().Statics<IconStatics>(); }

}  // namespace

std::shared_ptr<Sprite> UIIcons::Notification() {
  // This must stay a reference: the assignment below fills the shared slot, and a copy would make
  // every call paint again.
  auto& s = Statics().notification;
  if (!s)
    s = PaintIcon(Theme::Blue, [](Vec2 p) {
      // The smaller of two signed distances joins the shapes. Glyph coordinates are fixed for a
      // 128-pixel image, so changing kSize means changing them too.
      return std::min(Circle(p, {64, 38}, 9.5f), Capsule(p, {64, 58}, {64, 92}, 8.5f));
    }, "icon_notification");
  return s;
}

std::shared_ptr<Sprite> UIIcons::Error() {
  auto& s = Statics().error;
  if (!s)
    s = PaintIcon(Theme::Red, [](Vec2 p) {
      return std::min(Capsule(p, {64, 32}, {64, 70}, 9.f), Circle(p, {64, 92}, 9.5f));
    }, "icon_error");
  return s;
}

std::shared_ptr<Sprite> UIIcons::Unlock() {
  auto& s = Statics().unlock;
  if (!s)
    s = PaintIcon(Theme::Green, [](Vec2 p) {
      return std::min(Capsule(p, {38, 64}, {56, 82}, 9.f), Capsule(p, {56, 82}, {90, 44}, 9.f));
    }, "icon_unlock");
  return s;
}

std::shared_ptr<Sprite> UIIcons::Loading() {
  auto& s = Statics().loading;
  if (!s) s = PaintIcon(Theme::Purple, [](Vec2 p) { return Arc(p, {64, 63}, 30, 15, 270); }, "icon_loading");
  return s;
}

std::shared_ptr<Sprite> UIIcons::Tip() {
  auto& s = Statics().tip;
  // The centre sits at 66 because the star reaches 38 up but only about 31 down. Subtracting 1.5
  // grows the outline by that much and rounds its tips.
  if (!s) s = PaintIcon(Theme::Orange, [](Vec2 p) { return Star(p, {64, 66}, 38, 17) - 1.5f; }, "icon_tip");
  return s;
}

}  // namespace tt
