/*
 * Draws an image as a sprite or a vector shape, whole or partly filled. Draw works out the colour,
 * the transform and the aspect-fitted rect, then branches: filled images are cut down to their
 * visible part and return early, while the others draw their shadows first and themselves on top.
 * DrawShape serves both the spriteless image and its shadow silhouettes. Coordinates stay in rect
 * space, y down, until the batch applies the transform.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/render/shape_batch.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_effects.h"

namespace tt {

void Image::SetNativeSize() {
  auto* rt = rectTransform();
  if (!rt || !sprite) return;
  // Bringing the anchors together makes the size delta the full size, with no stretch from the
  // parent added.
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta({sprite->rect().width, sprite->rect().height});
}

Vec2 Image::preferredSize() const {
  if (!sprite) return {-1, -1};
  return {sprite->rect().width, sprite->rect().height};
}

// Casts rays from the centre to the rect's edge at the two ends of the sweep and at each corner
// between them. A clockwise quarter from the bottom of a 100 by 100 rect gives (50, 50), (50,
// 100), (0, 100), (0, 50).
std::vector<Vec2> Image::RadialFillPolygon(Vec2 size, float amount, int origin, bool clockwise) {
  std::vector<Vec2> pts;
  amount = Clamp01(amount);
  if (amount <= 0) return pts;
  Vec2 c{size.x * 0.5f, size.y * 0.5f};
  // Angles on screen (y down): 90° points down, so "bottom" starts at 90 and clockwise adds.
  static const float kStart[4] = {90, 0, -90, 180};
  float start = kStart[std::clamp(origin, 0, 3)];
  float sweep = 360.f * amount * (clockwise ? 1.f : -1.f);
  auto edge = [&](float deg) {
    float r = deg * kDeg2Rad;
    Vec2 d{std::cos(r), std::sin(r)};
    float tx = std::fabs(d.x) > 1e-6f ? c.x / std::fabs(d.x) : 1e30f;
    float ty = std::fabs(d.y) > 1e-6f ? c.y / std::fabs(d.y) : 1e30f;
    // The nearer side stops the ray. In a 100 by 50 rect at 0°, tx is 50 and ty is huge, so the
    // point is (100, 25).
    return c + d * std::min(tx, ty);
  };
  // The rect's corners inside the sweep keep the edge straight between samples.
  std::vector<float> angles{start, start + sweep};
  float cornerDeg[4];
  cornerDeg[0] = std::atan2(c.y, c.x) * kRad2Deg;
  cornerDeg[1] = 180 - cornerDeg[0];
  cornerDeg[2] = -cornerDeg[1];
  cornerDeg[3] = -cornerDeg[0];
  for (float cd : cornerDeg)
    for (int k = -2; k <= 2; ++k) {
      float a = cd + 360.f * k;
      float lo = std::min(start, start + sweep), hi = std::max(start, start + sweep);
      if (a > lo && a < hi) angles.push_back(a);
    }
  std::sort(angles.begin(), angles.end());
  // Keeps the points in sweep order, beginning at start, when the angles run downwards.
  if (!clockwise) std::reverse(angles.begin(), angles.end());
  if (amount < 1) pts.push_back(c);
  for (float a : angles) pts.push_back(edge(a));
  if (amount >= 1) pts.pop_back();  // the full turn ends where it began
  return pts;
}

void Image::DrawShape(UIDrawContext& ctx, const Affine2D& t, const RectF& r, Color c, bool silhouette) {
  auto paint = [&]() -> Paint {
    if (!gradient || silhouette) return Paint(c);
    // Works on a copy so the stored gradient stays normalised and follows later changes of size.
    // In a 200 by 50 rect at the origin, (0, 1) maps to (0, 50).
    Gradient g = *gradient;
    Vec2 scale{r.width, r.height};
    auto map = [&](Vec2 p) { return Vec2{r.x + p.x * scale.x, r.y + p.y * scale.y}; };
    g.start = map(g.start);
    g.end = map(g.end);
    g.center = map(g.center);
    g.radius = {g.radius.x * scale.x, g.radius.y * scale.y};
    return Paint(std::move(g)).Tinted(c);
  }();
  // Limits the corners to half the shorter side: a radius of 40 on a 100 by 50 rect becomes 25.
  float radius = std::min(cornerRadius, std::min(r.width, r.height) * 0.5f);
  switch (shape) {
    case ImageShape::Rectangle: ctx.batch.FillRect(r, paint, t); break;
    case ImageShape::RoundedRect: ctx.batch.FillRoundedRect(r, radius, paint, t); break;
    case ImageShape::Ellipse: ctx.batch.FillEllipse(r.center(), {r.width * 0.5f, r.height * 0.5f}, paint, t); break;
  }
  if (outlineWidth > 0 && !silhouette) {
    // The outline takes the tint and group alpha but not color, so it can show around a fully
    // transparent fill.
    Color oc = outlineColor * tint();
    oc.a *= ctx.alpha;
    float hw = outlineWidth * 0.5f;
    // Insets the path by half the stroke to keep the outline inside the edge: a width of 4 on a
    // 100 wide rect runs from 2 to 98.
    RectF in{r.x + hw, r.y + hw, r.width - outlineWidth, r.height - outlineWidth};
    switch (shape) {
      case ImageShape::Rectangle: ctx.batch.StrokeRect(in, outlineWidth, oc, t); break;
      case ImageShape::RoundedRect: ctx.batch.StrokeRoundedRect(in, std::max(0.f, radius - hw), outlineWidth, oc, t); break;
      case ImageShape::Ellipse:
        ctx.batch.StrokeEllipse(in.center(), {in.width * 0.5f, in.height * 0.5f}, outlineWidth, oc, t);
        break;
    }
  }
}

void Image::Draw(UIDrawContext& ctx) {
  auto* rt = rectTransform();
  if (!rt) return;
  Color c = DrawColor(ctx.alpha);
  if (c.a <= 0 && (outlineWidth <= 0 || outlineColor.a <= 0)) return;
  Vec2 size = rt->size();
  if (size.x <= 0 || size.y <= 0) return;
  Affine2D t = ctx.RectSpace(*rt);
  RectF full{0, 0, size.x, size.y};
  if (sprite && preserveAspect && sprite->rect().height > 0) {
    float aspect = sprite->rect().width / sprite->rect().height;
    // Fits the sprite inside the rect: a square sprite in 200 by 100 gets w = 100 and h = 100, and
    // is centred at x = 50.
    float w = std::min(size.x, size.y * aspect), h = w / aspect;
    full = {(size.x - w) * 0.5f, (size.y - h) * 0.5f, w, h};
  }
  RectF uv = sprite ? sprite->uvRect() : RectF{0, 0, 1, 1};

  if (type == ImageType::Filled) {
    float f = _fillAmount;
    if (f <= 0) return;
    if (fillMethod == FillMethod::Radial360) {
      auto pts = RadialFillPolygon({full.width, full.height}, f, fillOrigin, fillClockwise);
      // The polygon was built from (0, 0), so it is moved to where the aspect fit put the rect.
      for (auto& p : pts) p += Vec2{full.x, full.y};
      // A radial fill is drawn in plain colour; the game's wheels and timers are vector shapes.
      ctx.batch.FillPolygon(pts, c, t);
      return;
    }
    RectF part = full;
    RectF partUv = uv;
    if (fillMethod == FillMethod::Horizontal) {
      // Rect and uv shrink by the same fraction, so the picture is cut off rather than squeezed.
      // At f = 0.25 a 200 wide bar is 50 wide; filled from the right, it starts at x = 150.
      part.width = full.width * f;
      partUv.width = uv.width * f;
      if (fillOrigin == FillOrigin::Right) {
        part.x = full.xMax() - part.width;
        partUv.x = uv.xMax() - partUv.width;
      }
    } else {
      part.height = full.height * f;
      partUv.height = uv.height * f;
      if (fillOrigin == FillOrigin::Bottom) {  // y runs down in rect space
        part.y = full.yMax() - part.height;
        partUv.y = uv.yMax() - partUv.height;
      }
    }
    if (sprite) {
      ctx.batch.DrawImage(*sprite->texture(), part, c, t, partUv);
    } else if (shape == ImageShape::Rectangle && !gradient && outlineWidth <= 0) {
      ctx.batch.FillRect(part, c, t);
    } else {
      // Rounded bars keep their shape: the whole shape, clipped to the filled part.
      Vec2 a = t.Apply({part.x, part.y}), b = t.Apply({part.xMax(), part.yMax()});
      // The y flip can swap which corner comes first, so the minimum and absolute differences keep
      // the clip's size positive.
      ctx.batch.PushClip({std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)});
      DrawShape(ctx, t, full, c);
      ctx.batch.PopClip();
    }
    return;
  }
  if (!sprite) {
    for (auto* fx : gameObject()->GetComponents<Shadow>()) {
      if (!fx->enabled()) continue;
      Color sc = fx->effectColor;
      if (fx->useGraphicAlpha) sc.a *= c.a;
      // The offset's y points up and rect space runs down, hence the minus: (2, -3) moves the
      // shadow 2 right and 3 down. Multiplying on the right keeps the offset in canvas units, so
      // it scales and turns with the rect.
      for (Vec2 d : fx->Offsets()) DrawShape(ctx, t * Affine2D::Translate(d.x, -d.y), full, sc, true);
    }
    DrawShape(ctx, t, full, c);
    return;
  }
  for (auto* fx : gameObject()->GetComponents<Shadow>()) {
    if (!fx->enabled()) continue;
    Color sc = fx->effectColor;
    if (fx->useGraphicAlpha) sc.a *= c.a;
    for (Vec2 d : fx->Offsets()) {
      Affine2D st = t * Affine2D::Translate(d.x, -d.y);
      if (type == ImageType::Sliced && !sprite->border().IsZero()) ctx.batch.DrawSlicedImage(*sprite, full, sc, st);
      else ctx.batch.DrawImage(*sprite->texture(), full, sc, st, uv);
    }
  }
  // A sliced sprite with no border has nothing to hold fixed at its edges and is drawn as a plain
  // image.
  if (type == ImageType::Sliced && !sprite->border().IsZero()) ctx.batch.DrawSlicedImage(*sprite, full, c, t);
  else ctx.batch.DrawImage(*sprite->texture(), full, c, t, uv);
}

}  // namespace tt
