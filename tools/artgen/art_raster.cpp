/*
 * Turns outlines into pixels in stages that pass plain values along. A Path, already in pixel
 * coordinates, becomes a Coverage: a rectangle of 0 to 1 weights placed at x0, y0 on the canvas.
 * Blur and Intersect reshape those weights, and Canvas::Fill blends a Paint through them. The
 * canvas keeps float colour premultiplied by alpha, so later fills lie over earlier ones and call
 * order decides what is on top. Pixel, Bytes and SavePng undo the premultiplying on the way out.
 */
#include "tools/artgen/art_raster.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace tt::art {

namespace {
constexpr int kSub = 16;  // sub-scanlines per pixel row
constexpr float kPi = 3.14159265358979f;

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Shoelace sum, with the modulo closing the contour. The sign tells the direction: (0,0), (1,0),
// (1,1), (0,1) gives +1, and the same points reversed give -1.
float SignedArea(const Contour& c) {
  float a = 0;
  for (size_t i = 0, n = c.size(); i < n; ++i) {
    const P2& p = c[i];
    const P2& q = c[(i + 1) % n];
    a += p.x * q.y - q.x * p.y;
  }
  return a * 0.5f;
}

// Gives a contour non-negative area, so that overlapping pieces add to the winding count instead
// of cancelling.
Contour Oriented(Contour c) {
  if (SignedArea(c) < 0) std::reverse(c.begin(), c.end());
  return c;
}
}  // namespace

// Under uneven scaling the larger stretch wins; a pure rotation gives 1.
float Xform::Scale() const { return std::max(std::sqrt(a * a + b * b), std::sqrt(c * c + d * d)); }

Xform Xform::Rotate(float degrees) {
  float r = degrees * kPi / 180.f, cs = std::cos(r), sn = std::sin(r);
  return {cs, sn, -sn, cs, 0, 0};
}

Path Path::Transformed(const Xform& t) const {
  Path out;
  for (auto& c : contours) {
    Contour d;
    d.reserve(c.size());
    for (auto& p : c) d.push_back(t.Apply(p));
    out.contours.push_back(std::move(d));
  }
  return out;
}

// Scanline fill by the nonzero winding rule. Vertically it samples kSub lines per pixel row, while
// horizontally each span's ends are measured exactly. A path without points, or one wholly outside
// the width by height area, gives an empty Coverage.
Coverage Rasterize(const Path& path, int width, int height) {
  Coverage cov;
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (auto& c : path.contours)
    for (auto& p : c) {
      minX = std::min(minX, p.x);
      minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x);
      maxY = std::max(maxY, p.y);
    }
  if (minX > maxX) return cov;
  cov.x0 = std::max(0, static_cast<int>(std::floor(minX)));
  cov.y0 = std::max(0, static_cast<int>(std::floor(minY)));
  int x1 = std::min(width, static_cast<int>(std::ceil(maxX)) + 1);
  int y1 = std::min(height, static_cast<int>(std::ceil(maxY)) + 1);
  cov.w = x1 - cov.x0;
  cov.h = y1 - cov.y0;
  if (cov.w <= 0 || cov.h <= 0) return Coverage{};
  cov.v.assign(static_cast<size_t>(cov.w) * cov.h, 0.f);

  // Stored with y0 < y1, while dir remembers which way the contour ran. Horizontal edges are
  // dropped: no sample line can cross them, and the slope would divide by zero.
  struct Edge {
    float x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  for (auto& c : path.contours)
    for (size_t i = 0, n = c.size(); i < n; ++i) {
      P2 p = c[i], q = c[(i + 1) % n];
      if (p.y == q.y) continue;
      if (p.y < q.y) edges.push_back({p.x, p.y, q.x, q.y, 1});
      else edges.push_back({q.x, q.y, p.x, p.y, -1});
    }
  std::vector<std::pair<float, int>> xs;
  std::vector<float> row(static_cast<size_t>(cov.w) + 2);
  for (int py = 0; py < cov.h; ++py) {
    std::fill(row.begin(), row.end(), 0.f);
    bool any = false;
    for (int s = 0; s < kSub; ++s) {
      float y = static_cast<float>(cov.y0 + py) + (s + 0.5f) / kSub;
      xs.clear();
      // The half-open test counts a vertex shared by two stacked edges once; counting it twice
      // would upset the winding for the rest of the line.
      for (auto& e : edges)
        if (y >= e.y0 && y < e.y1) xs.push_back({e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
      if (xs.size() < 2) continue;
      std::sort(xs.begin(), xs.end());
      int wind = 0;
      // wind holds for the stretch from crossing i to i + 1. Directions +1, +1, -1, -1 give 1, 2,
      // 1, so overlapping shapes merge; +1, -1, +1, -1 give 1, 0, 1, which leaves a hole.
      for (size_t i = 0; i + 1 < xs.size(); ++i) {
        wind += xs[i].second;
        if (wind == 0) continue;
        // A covered span [a, b): full pixels inside, fractions at both ends.
        float a = std::max(xs[i].first - cov.x0, 0.f), b = std::min(xs[i + 1].first - cov.x0, static_cast<float>(cov.w));
        if (b <= a) continue;
        any = true;
        // A span from 2.25 to 5.5 adds 0.75 to cell 2, 1 to cells 3 and 4, and 0.5 to cell 5. When
        // b equals the width, ib is one past the last cell and has no fraction to add.
        int ia = static_cast<int>(a), ib = static_cast<int>(b);
        if (ia == ib) {
          row[ia] += b - a;
        } else {
          row[ia] += (ia + 1) - a;
          for (int k = ia + 1; k < ib; ++k) row[k] += 1;
          if (ib < cov.w) row[ib] += b - ib;
        }
      }
    }
    if (!any) continue;
    float* out = &cov.v[static_cast<size_t>(py) * cov.w];
    for (int x = 0; x < cov.w; ++x) out[x] = std::min(1.f, row[x] / kSub);
  }
  return cov;
}

// The result covers a larger rectangle than the input, cut to the canvas. Radius 5 gives r = 3, a
// window of 7 cells and a margin of 9, since each of the three rounds spreads by r.
Coverage Blur(const Coverage& c, float radius, int width, int height) {
  if (c.empty() || radius <= 0.5f) return c;
  int r = static_cast<int>(std::lround(radius / 1.7f));  // three boxes of r approximate a Gaussian of radius
  if (r < 1) r = 1;
  int grow = 3 * r;
  Coverage out;
  out.x0 = std::max(0, c.x0 - grow);
  out.y0 = std::max(0, c.y0 - grow);
  int x1 = std::min(width, c.x0 + c.w + grow), y1 = std::min(height, c.y0 + c.h + grow);
  out.w = x1 - out.x0;
  out.h = y1 - out.y0;
  out.v.assign(static_cast<size_t>(out.w) * out.h, 0.f);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) out.v[static_cast<size_t>(y) * out.w + x] = c.At(out.x0 + x, out.y0 + y);
  std::vector<float> tmp(out.v.size());
  auto pass = [&](bool horizontal) {
    int n = horizontal ? out.w : out.h, m = horizontal ? out.h : out.w;
    for (int j = 0; j < m; ++j) {
      auto at = [&](int i) -> float& {
        return horizontal ? out.v[static_cast<size_t>(j) * out.w + i] : out.v[static_cast<size_t>(i) * out.w + j];
      };
      auto to = [&](int i) -> float& {
        return horizontal ? tmp[static_cast<size_t>(j) * out.w + i] : tmp[static_cast<size_t>(i) * out.w + j];
      };
      // Running sum over i - r to i + r, so the cost doesn't depend on the radius. Cells beyond
      // the ends count as zero but the divisor stays full, which fades the edges.
      float sum = 0;
      for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < n) ? at(i) : 0;
      for (int i = 0; i < n; ++i) {
        to(i) = sum / (2 * r + 1);
        int add = i + r + 1, sub = i - r;
        if (add < n) sum += at(add);
        if (sub >= 0) sum -= at(sub);
      }
    }
    // Each pass reads out.v and writes tmp, so the swap makes its result the input of the next
    // one.
    out.v.swap(tmp);
  };
  for (int k = 0; k < 3; ++k) {
    pass(true);
    pass(false);
  }
  return out;
}

// Multiplies the weights in place, so soft clip edges stay soft; the rectangle of c is not shrunk.
void Intersect(Coverage& c, const Coverage& clip) {
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) c.v[static_cast<size_t>(y) * c.w + x] *= clip.At(c.x0 + x, c.y0 + y);
}

// Stops must be in ascending t; beyond the first and last the end colours hold. With stops at 0
// and 0.5, t = 0.25 gives u = 0.5, an even mix. A gradient without stops falls back to color, and
// a linear one of zero length uses t = 0.
Rgba Paint::At(float x, float y) const {
  Rgba col = color;
  if (kind != Kind::Solid && !stops.empty()) {
    float t;
    if (kind == Kind::Linear) {
      float dx = p1.x - p0.x, dy = p1.y - p0.y, len2 = dx * dx + dy * dy;
      t = len2 > 0 ? ((x - p0.x) * dx + (y - p0.y) * dy) / len2 : 0;
    } else {
      t = std::hypot(x - center.x, y - center.y) / std::max(radius, 1e-3f);
    }
    t = Clamp01(t);
    if (t <= stops.front().t) col = stops.front().color;
    else if (t >= stops.back().t) col = stops.back().color;
    else
      for (size_t i = 1; i < stops.size(); ++i)
        if (t <= stops[i].t) {
          const auto& s0 = stops[i - 1];
          const auto& s1 = stops[i];
          float u = (t - s0.t) / std::max(s1.t - s0.t, 1e-6f);
          col = {s0.color.r + (s1.color.r - s0.color.r) * u, s0.color.g + (s1.color.g - s0.color.g) * u,
                 s0.color.b + (s1.color.b - s0.color.b) * u, s0.color.a + (s1.color.a - s0.color.a) * u};
          break;
        }
  }
  col.a *= opacity;
  return col;
}

Canvas::Canvas(int width, int height) : _w(width), _h(height), _px(static_cast<size_t>(width) * height * 4, 0.f) {}

void Canvas::Fill(const Coverage& c, const Paint& paint) {
  bool solid = paint.kind == Paint::Kind::Solid;
  Rgba fixed = paint.At(0, 0);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      float k = c.v[static_cast<size_t>(y) * c.w + x];
      if (k <= 0) continue;
      int px = c.x0 + x, py = c.y0 + y;
      if (px < 0 || py < 0 || px >= _w || py >= _h) continue;  // moved coverage (shadows) may reach past an edge
      // Gradients are sampled at the pixel centre.
      Rgba s = solid ? fixed : paint.At(px + 0.5f, py + 0.5f);
      // Source-over blending on premultiplied values. Opaque white at half coverage on an empty
      // pixel stores 0.5 in all four channels, which Pixel reads back as white with alpha 0.5.
      float a = Clamp01(s.a * k);
      float* d = &_px[(static_cast<size_t>(py) * _w + px) * 4];
      d[0] = s.r * a + d[0] * (1 - a);
      d[1] = s.g * a + d[1] * (1 - a);
      d[2] = s.b * a + d[2] * (1 - a);
      d[3] = a + d[3] * (1 - a);
    }
}

// Coordinates must lie inside the canvas. A fully transparent pixel has no colour to recover, so
// it returns early rather than divide by zero.
Rgba Canvas::Pixel(int x, int y) const {
  const float* p = &_px[(static_cast<size_t>(y) * _w + x) * 4];
  if (p[3] <= 0) return {};
  return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

std::vector<uint8_t> Canvas::Bytes() const {
  std::vector<uint8_t> out(static_cast<size_t>(_w) * _h * 4);
  for (int y = 0; y < _h; ++y)
    for (int x = 0; x < _w; ++x) {
      Rgba p = Pixel(x, y);
      uint8_t* o = &out[(static_cast<size_t>(y) * _w + x) * 4];
      auto q = [](float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.f)); };
      o[0] = q(p.r);
      o[1] = q(p.g);
      o[2] = q(p.b);
      o[3] = q(p.a);
    }
  return out;
}

bool Canvas::SavePng(const std::string& path, std::string* error) const {
  auto bytes = Bytes();
  // The surface borrows the memory of bytes instead of copying it, so bytes must outlive it.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(bytes.data(), _w, _h, 32, _w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    if (error) *error = SDL_GetError();
    return false;
  }
  int rc = IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  if (rc != 0 && error) *error = IMG_GetError();
  return rc == 0;
}

// Builds the stroke as one quad per segment plus a disc at every point, which makes joins and open
// ends round. The pieces overlap, so each goes through Oriented for Rasterize to merge them. A
// single point becomes a dot.
Path StrokePath(const Contour& pts, float width, bool closed) {
  Path out;
  float r = width * 0.5f;
  size_t n = pts.size();
  if (n == 0 || r <= 0) return out;
  // More sides for wider strokes: width 20 gives r = 10 and 15 sides.
  int discSides = std::clamp(static_cast<int>(r * 1.5f), 8, 48);
  auto disc = [&](P2 c) {
    Contour d;
    for (int i = 0; i < discSides; ++i) {
      float a = 2 * kPi * i / discSides;
      d.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    out.Add(Oriented(std::move(d)));
  };
  size_t segs = closed ? n : n - 1;
  for (size_t i = 0; i < segs; ++i) {
    P2 p = pts[i], q = pts[(i + 1) % n];
    float dx = q.x - p.x, dy = q.y - p.y, len = std::hypot(dx, dy);
    // Repeated points have no direction to offset from; their discs still cover the spot.
    if (len < 1e-4f) continue;
    float nx = -dy / len * r, ny = dx / len * r;
    out.Add(Oriented({{p.x + nx, p.y + ny}, {q.x + nx, q.y + ny}, {q.x - nx, q.y - ny}, {p.x - nx, p.y - ny}}));
  }
  for (size_t i = 0; i < n; ++i) disc(pts[i]);
  return out;
}

}  // namespace tt::art
