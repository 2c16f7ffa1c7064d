#include "engine/render/span_rasterizer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace tt {

namespace {

constexpr uint32_t kRB = 0x00FF00FFu;

inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// Two 8-bit channels at once (bits 0-7 and 16-23): (x + 128) / 255, rounded, for x up to 255 * 255.
inline uint32_t Div255Pair(uint32_t x) {
  x += 0x00800080u;
  return ((x + ((x >> 8) & kRB)) >> 8) & kRB;
}

// Source over destination with straight alpha: colour s·a + d·(1-a), alpha a + d·(1-a).
inline uint32_t BlendOver(uint32_t dst, uint32_t srcRB, uint32_t srcAG, uint32_t a) {
  uint32_t ia = 255 - a;
  uint32_t rb = Div255Pair(srcRB * a + (dst & kRB) * ia);
  uint32_t ag = Div255Pair(srcAG * a + ((dst >> 8) & kRB) * ia);
  return rb | ag << 8;
}

// One constant colour along a span: opaque ones are stored, the rest blended with one alpha.
void FlatSpan(uint32_t* row, int count, SDL_Color c, bool blend) {
  if (!blend || c.a == 255) {
    std::fill_n(row, count, Pack(c.a, c.r, c.g, c.b));
    return;
  }
  if (c.a == 0) return;
  const uint32_t a = c.a, srcRB = (uint32_t{c.r} << 16 | c.b), srcAG = (0xFFu << 16 | c.g);
  for (int i = 0; i < count; ++i) row[i] = BlendOver(row[i], srcRB, srcAG, a);
}

struct Channel {
  float v0, dx, dy;  // value at vertex 0 and its steps per pixel
};

// Colours vary across the triangle: each channel steps along the span in 16.16 fixed point. Every
// pixel is worked out from the span's start alone, so the compiler can do several at once.
void ShadedSpan(uint32_t* row, int count, const int32_t start[4], const int32_t step[4], bool blend) {
  const int32_t r = start[0], g = start[1], b = start[2], a = start[3];
  const int32_t sr = step[0], sg = step[1], sb = step[2], sa = step[3];
  auto ch = [](int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255 << 16)) >> 16; };
  if (!blend) {
    for (int i = 0; i < count; ++i) row[i] = Pack(ch(a + i * sa), ch(r + i * sr), ch(g + i * sg), ch(b + i * sb));
    return;
  }
  for (int i = 0; i < count; ++i) {
    row[i] = BlendOver(row[i], ch(r + i * sr) << 16 | ch(b + i * sb), 0xFFu << 16 | ch(g + i * sg), ch(a + i * sa));
  }
}

struct Edge {
  float x0, y0, slope;
  float At(float y) const { return x0 + (y - y0) * slope; }
};

// Every triangle that shares this edge sees it from the same end, so the spans meet exactly.
Edge MakeEdge(SDL_FPoint a, SDL_FPoint b) {
  if (b.y < a.y || (b.y == a.y && b.x < a.x)) std::swap(a, b);
  float dy = b.y - a.y;
  return {a.x, a.y, dy != 0 ? (b.x - a.x) / dy : 0.f};
}

// First pixel whose centre is at or past v (far-off coordinates held to a range ints can carry).
inline int FirstCentre(float v) {
  v = std::clamp(v - 0.5f, -1e8f, 1e8f);
  int i = static_cast<int>(v);  // towards zero, so one short of the ceiling for positive fractions
  return i + (static_cast<float>(i) < v);
}

inline int32_t Fixed16(float v) {
  v *= 65536.f;
  return static_cast<int32_t>(v + (v >= 0 ? 0.5f : -0.5f));
}

}  // namespace

SpanRasterizer::Target SpanRasterizer::ForSurface(SDL_Surface* surface, const SDL_Rect* clip) {
  Target t;
  if (!surface || !surface->format || surface->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(surface) ||
      !surface->pixels || surface->pitch % 4 != 0) {
    return t;
  }
  SDL_Rect whole{0, 0, surface->w, surface->h};
  SDL_Rect c = whole;
  if (clip && !SDL_IntersectRect(clip, &whole, &c)) c = {0, 0, 0, 0};
  t.pixels = static_cast<uint32_t*>(surface->pixels);
  t.pitch = surface->pitch / 4;
  t.width = surface->w;
  t.height = surface->h;
  t.clip = c;
  return t;
}

namespace {

// Wholly outside the clip (a redraw of one small rectangle passes over most of a batch's triangles).
bool OutsideClip(const SDL_Rect& clip, const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
  const float x0 = static_cast<float>(clip.x) - 1, y0 = static_cast<float>(clip.y) - 1;
  const float x1 = static_cast<float>(clip.x + clip.w) + 1, y1 = static_cast<float>(clip.y + clip.h) + 1;
  const float ax = a.position.x, bx = b.position.x, cx = c.position.x;
  const float ay = a.position.y, by = b.position.y, cy = c.position.y;
  return (ax < x0 && bx < x0 && cx < x0) || (ax > x1 && bx > x1 && cx > x1) || (ay < y0 && by < y0 && cy < y0) ||
         (ay > y1 && by > y1 && cy > y1);
}

}  // namespace

void SpanRasterizer::DrawTriangles(const Target& target, std::span<const SDL_Vertex> vertices,
                                   std::span<const int> indices, bool blend) {
  if (!target.pixels || target.clip.w <= 0 || target.clip.h <= 0) return;
  const int n = static_cast<int>(vertices.size());
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    int a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
    if (OutsideClip(target.clip, vertices[static_cast<size_t>(a)], vertices[static_cast<size_t>(b)],
                    vertices[static_cast<size_t>(c)])) {
      continue;
    }
    DrawTriangle(target, vertices[static_cast<size_t>(a)], vertices[static_cast<size_t>(b)],
                 vertices[static_cast<size_t>(c)], blend);
  }
}

namespace {

// Where a shape's inside falls on each row, unclipped: its edge pixels are those outside. A
// convex shape has one run a row; others keep their further runs aside.
struct RowSpans {
  struct Span {
    int y, x0, x1;
  };
  int y0 = 0;
  std::vector<int> lo, hi;
  std::vector<Span> extra;
  void Reset(int first, int rows) {
    y0 = first;
    lo.assign(static_cast<size_t>(std::max(rows, 0)), 0);
    hi.assign(static_cast<size_t>(std::max(rows, 0)), 0);
    extra.clear();
  }
  void Note(int y, int x0, int x1) {
    const int k = y - y0;
    if (x0 >= x1 || k < 0 || k >= static_cast<int>(lo.size())) return;
    int &l = lo[static_cast<size_t>(k)], &h = hi[static_cast<size_t>(k)];
    if (l == h) l = x0, h = x1;
    else if (x0 <= h && x1 >= l) l = std::min(l, x0), h = std::max(h, x1);
    else extra.push_back({y, x0, x1});
  }
  // The further runs sorted by row, once the inside is drawn.
  void Settle() {
    std::sort(extra.begin(), extra.end(), [](const Span& a, const Span& b) { return a.y < b.y; });
  }
};

void RasterTriangle(const SpanRasterizer::Target& t, const SDL_Vertex& va, const SDL_Vertex& vb, const SDL_Vertex& vc,
                    bool blend, RowSpans* spans);

}  // namespace

void SpanRasterizer::DrawTriangle(const Target& t, const SDL_Vertex& va, const SDL_Vertex& vb, const SDL_Vertex& vc,
                                  bool blend) {
  RasterTriangle(t, va, vb, vc, blend, nullptr);
}

namespace {

void RasterTriangle(const SpanRasterizer::Target& t, const SDL_Vertex& va, const SDL_Vertex& vb, const SDL_Vertex& vc,
                    bool blend, RowSpans* spans) {
  const SDL_Vertex* v[3] = {&va, &vb, &vc};
  for (const SDL_Vertex* p : v) {
    if (!std::isfinite(p->position.x) || !std::isfinite(p->position.y)) return;
  }
  std::sort(v, v + 3, [](const SDL_Vertex* p, const SDL_Vertex* q) { return p->position.y < q->position.y; });
  const SDL_FPoint p0 = v[0]->position, p1 = v[1]->position, p2 = v[2]->position;
  const float det = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
  if (std::fabs(det) < 1e-9f) return;

  int y0 = std::max(FirstCentre(p0.y), t.clip.y);
  int y1 = std::min(FirstCentre(p2.y), t.clip.y + t.clip.h);
  if (y0 >= y1) return;
  const int cx0 = t.clip.x, cx1 = t.clip.x + t.clip.w;

  const SDL_Color c0 = v[0]->color, c1 = v[1]->color, c2 = v[2]->color;
  const bool flat = c0.r == c1.r && c0.r == c2.r && c0.g == c1.g && c0.g == c2.g && c0.b == c1.b && c0.b == c2.b &&
                    c0.a == c1.a && c0.a == c2.a;
  if (flat && blend && c0.a == 0) return;
  Channel ch[4];
  if (!flat) {
    const float q0[4] = {float(c0.r), float(c0.g), float(c0.b), float(c0.a)};
    const float q1[4] = {float(c1.r), float(c1.g), float(c1.b), float(c1.a)};
    const float q2[4] = {float(c2.r), float(c2.g), float(c2.b), float(c2.a)};
    for (int k = 0; k < 4; ++k) {
      float d1 = q1[k] - q0[k], d2 = q2[k] - q0[k];
      ch[k] = {q0[k], (d1 * (p2.y - p0.y) - d2 * (p1.y - p0.y)) / det, (d2 * (p1.x - p0.x) - d1 * (p2.x - p0.x)) / det};
    }
  }

  int32_t steps[4] = {0, 0, 0, 0};
  if (!flat) {
    for (int k = 0; k < 4; ++k) steps[k] = Fixed16(ch[k].dx);
  }
  const Edge longEdge = MakeEdge(p0, p2), upper = MakeEdge(p0, p1), lower = MakeEdge(p1, p2);
  for (int y = y0; y < y1; ++y) {
    const float yc = static_cast<float>(y) + 0.5f;
    float xa = longEdge.At(yc), xb = (yc < p1.y ? upper : lower).At(yc);
    if (xa > xb) std::swap(xa, xb);
    const int xs = FirstCentre(xa), xe = FirstCentre(xb);
    if (spans) spans->Note(y, xs, xe);
    int x0 = std::max(xs, cx0), x1 = std::min(xe, cx1);
    if (x0 >= x1) continue;
    uint32_t* row = t.pixels + static_cast<ptrdiff_t>(y) * t.pitch + x0;
    if (flat) {
      FlatSpan(row, x1 - x0, c0, blend);
      continue;
    }
    // Stepped from the span's own start whatever the clip, so a clipped redraw gives the same bytes.
    const float px = static_cast<float>(xs) + 0.5f - p0.x, py = yc - p0.y;
    int32_t start[4], step[4];
    for (int k = 0; k < 4; ++k) {
      // Rounded to the nearest level: the half is added once, at the start.
      start[k] = Fixed16(ch[k].v0 + px * ch[k].dx + py * ch[k].dy) + 0x8000 + (x0 - xs) * steps[k];
      step[k] = steps[k];
    }
    ShadedSpan(row, x1 - x0, start, step, blend);
  }
}

// One edge of a covered outline, and the rows it can reach.
struct CoverEdge {
  float ax, ay, dx, dy, inv;  // start, direction, 1 / squared length
  float slope;                // x per y along it (0 when it runs level)
  float strip;                // half the width of its one-pixel strip along a row
  float top, bottom;          // the rows it crosses: top <= y < bottom
  float y0, y1, x0, x1;       // its box grown by a pixel
  int winding;                // +1 down, -1 up
  SDL_Color ca, cb;
};

struct Run {
  int x0, x1;
};

}  // namespace

void SpanRasterizer::DrawCoveredShapes(const Target& t, std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                                       std::span<const CoveredShape> shapes, std::span<const int> outline) {
  if (!t.pixels || t.clip.w <= 0 || t.clip.h <= 0) return;
  static thread_local RowSpans triangles;
  static thread_local std::vector<CoverEdge> edges;
  static thread_local std::vector<const CoverEdge*> active;
  static thread_local std::vector<std::pair<float, int>> crossings;
  static thread_local std::vector<Run> inside, touched;
  // Each pixel of the row being covered: its squared distance to the nearest edge (1: none near),
  // and where along which edge that is. Kept apart so the loops over them vectorise.
  static thread_local std::vector<float> near2, along;
  static thread_local std::vector<int> nearest;
  if (near2.size() < static_cast<size_t>(t.width)) {
    near2.assign(static_cast<size_t>(t.width), 1.f);
    along.assign(static_cast<size_t>(t.width), 0.f);
    nearest.assign(static_cast<size_t>(t.width), 0);
  }
  float* const cellD = near2.data();
  float* const cellF = along.data();
  int* const cellE = nearest.data();
  const int nv = static_cast<int>(vertices.size());
  const int cx0 = t.clip.x, cx1 = t.clip.x + t.clip.w;
  const float clipTop = static_cast<float>(t.clip.y), clipBottom = static_cast<float>(t.clip.y + t.clip.h);
  auto valid = [&](int vi) {
    return vi >= 0 && vi < nv && std::isfinite(vertices[static_cast<size_t>(vi)].position.x) &&
           std::isfinite(vertices[static_cast<size_t>(vi)].position.y);
  };
  for (const CoveredShape& shape : shapes) {
    if (shape.firstIndex + static_cast<uint64_t>(shape.indexCount) > indices.size() ||
        shape.firstOutline + static_cast<uint64_t>(shape.outlineCount) > outline.size()) {
      continue;
    }
    // A shape wholly outside the clip (a small redraw passes over most of a batch) costs no more.
    {
      float x0 = 0, x1 = -1, y0 = 0, y1 = -1;
      bool any = false;
      for (uint32_t k = 0; k < shape.outlineCount; ++k) {
        const int vi = outline[shape.firstOutline + k];
        if (vi < 0 || vi >= nv) continue;
        const SDL_FPoint p = vertices[static_cast<size_t>(vi)].position;
        if (!any) x0 = x1 = p.x, y0 = y1 = p.y, any = true;
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      }
      if (!any || x1 < static_cast<float>(t.clip.x) - 2 || x0 > static_cast<float>(cx1) + 2 ||
          y1 < static_cast<float>(t.clip.y) - 2 || y0 > static_cast<float>(t.clip.y + t.clip.h) + 2) {
        continue;
      }
    }
    // The outline's edges, loop by loop (a -1 ends a loop), each closed back to its start.
    edges.clear();
    bool flatColour = true;
    SDL_Color first{};
    bool haveFirst = false;
    for (uint32_t k = 0, start = 0; k < shape.outlineCount; ++k) {
      const int vi = outline[shape.firstOutline + k];
      const bool last = k + 1 == shape.outlineCount || outline[shape.firstOutline + k + 1] < 0;
      if (vi < 0) {
        start = k + 1;
        continue;
      }
      const int vj = last ? outline[shape.firstOutline + start] : outline[shape.firstOutline + k + 1];
      if (!valid(vi) || !valid(vj)) continue;
      const SDL_Vertex &a = vertices[static_cast<size_t>(vi)], &b = vertices[static_cast<size_t>(vj)];
      if (!haveFirst) first = a.color, haveFirst = true;
      flatColour = flatColour && a.color.r == first.r && a.color.g == first.g && a.color.b == first.b && a.color.a == first.a;
      CoverEdge e;
      e.ax = a.position.x, e.ay = a.position.y;
      e.dx = b.position.x - a.position.x, e.dy = b.position.y - a.position.y;
      const float len2 = e.dx * e.dx + e.dy * e.dy;
      if (!(len2 > 1e-10f)) continue;
      e.inv = 1.f / len2;
      e.slope = e.dy != 0 ? e.dx / e.dy : 0.f;
      e.strip = std::fabs(e.dy) > 1e-3f ? std::sqrt(1.f + e.slope * e.slope) : INFINITY;
      e.top = std::min(a.position.y, b.position.y), e.bottom = std::max(a.position.y, b.position.y);
      e.winding = e.dy > 0 ? 1 : -1;
      e.x0 = std::min(a.position.x, b.position.x) - 1, e.x1 = std::max(a.position.x, b.position.x) + 1;
      e.y0 = e.top - 1, e.y1 = e.bottom + 1;
      e.ca = a.color, e.cb = b.color;
      // Rows outside the clip are not drawn: an edge away from them neither winds nor covers there.
      if (e.y1 < clipTop || e.y0 > clipBottom) continue;
      edges.push_back(e);
    }
    if (edges.empty()) continue;
    const bool solid = shape.solid && flatColour;
    float minY = edges[0].y0, maxY = edges[0].y1;
    for (const CoverEdge& e : edges) minY = std::min(minY, e.y0), maxY = std::max(maxY, e.y1);
    const int ry0 = std::max(FirstCentre(minY), t.clip.y);
    const int ry1 = std::min(FirstCentre(maxY), t.clip.y + t.clip.h);
    if (ry0 >= ry1) continue;
    // A shaded inside is drawn by its triangles, noting where it falls on each row.
    if (!solid) {
      triangles.Reset(ry0, ry1 - ry0);
      for (uint32_t i = shape.firstIndex; i + 2 < shape.firstIndex + shape.indexCount; i += 3) {
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= nv || b >= nv || c >= nv) continue;
        const SDL_Vertex &va = vertices[static_cast<size_t>(a)], &vb = vertices[static_cast<size_t>(b)],
                         &vc = vertices[static_cast<size_t>(c)];
        if (OutsideClip(t.clip, va, vb, vc)) continue;
        RasterTriangle(t, va, vb, vc, !shape.opaque, &triangles);
      }
      triangles.Settle();
    }
    std::sort(edges.begin(), edges.end(), [](const CoverEdge& a, const CoverEdge& b) { return a.y0 < b.y0; });
    active.clear();
    size_t next = 0, extra = 0;
    float firstEnd = INFINITY;  // the soonest an active edge ends
    for (int y = ry0; y < ry1; ++y) {
      const float yc = static_cast<float>(y) + 0.5f;
      for (; next < edges.size() && edges[next].y0 <= yc; ++next) {
        active.push_back(&edges[next]);
        firstEnd = std::min(firstEnd, edges[next].y1);
      }
      if (yc > firstEnd) {  // some edge ended above this row
        std::erase_if(active, [yc](const CoverEdge* e) { return e->y1 < yc; });
        firstEnd = INFINITY;
        for (const CoverEdge* e : active) firstEnd = std::min(firstEnd, e->y1);
      }
      if (active.empty()) continue;
      uint32_t* row = t.pixels + static_cast<ptrdiff_t>(y) * t.pitch;
      // The inside on this row, unclipped and in order.
      inside.clear();
      if (solid) {
        // Where the outline winds around the pixel centres, filled here.
        crossings.clear();
        for (const CoverEdge* e : active) {
          if (yc < e->top || yc >= e->bottom) continue;
          crossings.push_back({e->ax + (yc - e->ay) * e->slope, e->winding});
        }
        std::sort(crossings.begin(), crossings.end());
        int wind = 0;
        float from = 0;
        for (const auto& [x, w] : crossings) {
          const int before = wind;
          wind += w;
          if (before == 0 && wind != 0) {
            from = x;
          } else if (before != 0 && wind == 0) {
            const int x0 = FirstCentre(from), x1 = FirstCentre(x);
            if (x0 >= x1) continue;
            if (!inside.empty() && x0 <= inside.back().x1) inside.back().x1 = std::max(inside.back().x1, x1);
            else inside.push_back({x0, x1});
            const int c0 = std::max(x0, cx0), c1 = std::min(x1, cx1);
            if (c0 < c1) FlatSpan(row + c0, c1 - c0, first, !shape.opaque);
          }
        }
      } else {
        const int k = y - ry0;
        if (triangles.lo[static_cast<size_t>(k)] < triangles.hi[static_cast<size_t>(k)]) {
          inside.push_back({triangles.lo[static_cast<size_t>(k)], triangles.hi[static_cast<size_t>(k)]});
        }
        while (extra < triangles.extra.size() && triangles.extra[extra].y < y) ++extra;
        for (size_t j = extra; j < triangles.extra.size() && triangles.extra[j].y == y; ++j) {
          inside.push_back({triangles.extra[j].x0, triangles.extra[j].x1});
        }
        if (inside.size() > 1) {
          std::sort(inside.begin(), inside.end(), [](const Run& a, const Run& b) { return a.x0 < b.x0; });
          size_t out = 0;
          for (size_t j = 1; j < inside.size(); ++j) {
            if (inside[j].x0 <= inside[out].x1) inside[out].x1 = std::max(inside[out].x1, inside[j].x1);
            else inside[++out] = inside[j];
          }
          inside.resize(out + 1);
        }
      }
      // The edge pixels: outside the inside and less than a pixel from an edge, each takes the
      // colour there with alpha falling with the distance, as a feather ring gives. Each edge
      // offers itself to the pixels of its one-pixel strip on this row; the nearest wins.
      touched.clear();
      const float qyBase = yc;
      auto offer = [&](const CoverEdge* e, int x0, int x1) {
        if (x0 >= x1) return;
        touched.push_back({x0, x1});
        const float qy = qyBase - e->ay, ax = e->ax, dx = e->dx, dy = e->dy, inv = e->inv;
        const int id = static_cast<int>(e - edges.data());
        for (int x = x0; x < x1; ++x) {
          const float qx = static_cast<float>(x) + 0.5f - ax;
          const float f = std::min(std::max((qx * dx + qy * dy) * inv, 0.f), 1.f);
          const float ex = qx - f * dx, ey = qy - f * dy;
          const float d2 = ex * ex + ey * ey;
          const bool closer = d2 < cellD[x];
          cellD[x] = closer ? d2 : cellD[x];
          cellF[x] = closer ? f : cellF[x];
          cellE[x] = closer ? id : cellE[x];
        }
      };
      for (const CoverEdge* e : active) {
        float l = e->x0, r = e->x1;
        if (e->strip != INFINITY) {
          const float xm = e->ax + (yc - e->ay) * e->slope;
          l = std::max(l, xm - e->strip), r = std::min(r, xm + e->strip);
        }
        int r0 = std::max(FirstCentre(l), cx0);
        const int r1 = std::min(FirstCentre(r), cx1);
        // The gaps of the run between the inside's pieces.
        for (const Run& in : inside) {
          if (in.x1 <= r0) continue;
          if (in.x0 >= r1) break;
          offer(e, r0, std::min(in.x0, r1));
          r0 = std::max(r0, in.x1);
        }
        offer(e, r0, r1);
      }
      // A pixel offered twice is decided at its first visit, which empties its cell; blending
      // with alpha 0 leaves a pixel as it is, bit for bit, and with 255 stores the colour.
      const float firstAlpha = first.a;
      const uint32_t firstRB = uint32_t{first.r} << 16 | first.b, firstAG = 0xFFu << 16 | first.g;
      for (const Run& run : touched) {
        if (flatColour) {
          for (int x = run.x0; x < run.x1; ++x) {
            const float d2 = cellD[x];
            cellD[x] = 1.f;
            const float cover = d2 < 1.f ? 1.f - __builtin_sqrtf(d2) : 0.f;
            const uint32_t a = static_cast<uint32_t>(firstAlpha * cover + 0.5f);
            row[x] = BlendOver(row[x], firstRB, firstAG, a);
          }
          continue;
        }
        for (int x = run.x0; x < run.x1; ++x) {
          const float d2 = cellD[x];
          if (d2 >= 1.f) continue;
          cellD[x] = 1.f;
          const CoverEdge& e = edges[static_cast<size_t>(cellE[x])];
          const float cover = 1.f - std::sqrt(d2);
          auto mix = [f = cellF[x]](Uint8 u, Uint8 v) {
            return static_cast<Uint8>(static_cast<float>(u) + (static_cast<float>(v) - static_cast<float>(u)) * f + 0.5f);
          };
          const SDL_Color col{mix(e.ca.r, e.cb.r), mix(e.ca.g, e.cb.g), mix(e.ca.b, e.cb.b), mix(e.ca.a, e.cb.a)};
          const uint32_t a = static_cast<uint32_t>(static_cast<float>(col.a) * cover + 0.5f);
          row[x] = BlendOver(row[x], uint32_t{col.r} << 16 | col.b, 0xFFu << 16 | col.g, std::min(a, 255u));
        }
      }
    }
  }
}

// ---------------------------------------------------------------- pictures

namespace {

struct Picture {
  SDL_Surface* pixels = nullptr;
  uint64_t serial = 0;
};

std::unordered_map<SDL_Texture*, Picture>& Pictures() {
  static std::unordered_map<SDL_Texture*, Picture> pictures;
  return pictures;
}

const Picture* FindPicture(SDL_Texture* texture) {
  auto it = Pictures().find(texture);
  if (it == Pictures().end()) return nullptr;
  // A texture freed with its renderer leaves its entry; a new one at that address has its own serial.
  if (it->second.serial != SpanRasterizer::TextureSerial(texture)) return nullptr;
  return &it->second;
}

struct Sampler {
  const uint8_t* base;
  int pitch, w, h;
  int rs, gs, bs, as;  // shifts of the channels in a texel
  bool linear;
  float uw, vh;  // texture size, to turn 0..1 into texels

  inline uint32_t Texel(int x, int y) const {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    return *reinterpret_cast<const uint32_t*>(base + static_cast<ptrdiff_t>(y) * pitch + x * 4);
  }
  // The colour at (u, v) in texels, as ARGB.
  inline uint32_t At(float u, float v) const {
    uint32_t t;
    if (!linear) {
      t = Texel(static_cast<int>(std::floor(u)), static_cast<int>(std::floor(v)));
      return (t >> as & 255) << 24 | (t >> rs & 255) << 16 | (t >> gs & 255) << 8 | (t >> bs & 255);
    }
    const float fx = u - 0.5f, fy = v - 0.5f;
    const float flx = std::floor(fx), fly = std::floor(fy);
    const int ix = static_cast<int>(flx), iy = static_cast<int>(fly);
    const uint32_t ax = static_cast<uint32_t>((fx - flx) * 256.f), ay = static_cast<uint32_t>((fy - fly) * 256.f);
    const uint32_t t00 = Texel(ix, iy), t10 = Texel(ix + 1, iy), t01 = Texel(ix, iy + 1), t11 = Texel(ix + 1, iy + 1);
    auto mix = [&](int shift) {
      uint32_t a = t00 >> shift & 255, b = t10 >> shift & 255, c = t01 >> shift & 255, d = t11 >> shift & 255;
      uint32_t top = a * (256 - ax) + b * ax, bottom = c * (256 - ax) + d * ax;
      return (top * (256 - ay) + bottom * ay + 32768) >> 16;
    };
    return mix(as) << 24 | mix(rs) << 16 | mix(gs) << 8 | mix(bs);
  }
};

}  // namespace

uint64_t SpanRasterizer::TextureSerial(SDL_Texture* texture) {
  if (!texture) return 0;
  static uint64_t next = 1;
  auto id = reinterpret_cast<uintptr_t>(SDL_GetTextureUserData(texture));
  if (id == 0) {
    id = static_cast<uintptr_t>(next++);
    SDL_SetTextureUserData(texture, reinterpret_cast<void*>(id));
  }
  return id;
}

void SpanRasterizer::RegisterTexture(SDL_Texture* texture, SDL_Surface* pixels) {
  if (!texture || !pixels || !pixels->format || pixels->format->BytesPerPixel != 4 || SDL_MUSTLOCK(pixels) ||
      pixels->w <= 0 || pixels->h <= 0) {
    return;
  }
  Pictures()[texture] = {pixels, TextureSerial(texture)};
}

void SpanRasterizer::ForgetTexture(SDL_Texture* texture) { Pictures().erase(texture); }

bool SpanRasterizer::CanDraw(SDL_Texture* texture) { return FindPicture(texture) != nullptr; }

bool SpanRasterizer::ConstantTintPerTriangle(std::span<const SDL_Vertex> vertices, std::span<const int> indices) {
  const int n = static_cast<int>(vertices.size());
  auto same = [](const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
    const SDL_Color& ca = vertices[static_cast<size_t>(a)].color;
    if (!same(ca, vertices[static_cast<size_t>(b)].color) || !same(ca, vertices[static_cast<size_t>(c)].color)) return false;
  }
  return true;
}

bool SpanRasterizer::DrawTexturedTriangles(const Target& t, SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                                           std::span<const int> indices, bool blend) {
  const Picture* pic = FindPicture(texture);
  if (!pic || !t.pixels) return false;
  if (!ConstantTintPerTriangle(vertices, indices)) return false;
  if (vertices.empty() || t.clip.w <= 0 || t.clip.h <= 0) return true;
  SDL_ScaleMode mode = SDL_ScaleModeLinear;
  SDL_GetTextureScaleMode(texture, &mode);
  const SDL_PixelFormat* f = pic->pixels->format;
  Sampler smp{static_cast<const uint8_t*>(pic->pixels->pixels), pic->pixels->pitch, pic->pixels->w, pic->pixels->h,
              f->Rshift, f->Gshift, f->Bshift, f->Amask ? f->Ashift : 24, mode != SDL_ScaleModeNearest,
              static_cast<float>(pic->pixels->w), static_cast<float>(pic->pixels->h)};
  const bool opaqueTexels = f->Amask == 0;
  const int n = static_cast<int>(vertices.size());
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    int ia = indices[i], ib = indices[i + 1], ic = indices[i + 2];
    if (ia < 0 || ib < 0 || ic < 0 || ia >= n || ib >= n || ic >= n) continue;
    const SDL_Vertex* v[3] = {&vertices[static_cast<size_t>(ia)], &vertices[static_cast<size_t>(ib)],
                              &vertices[static_cast<size_t>(ic)]};
    // A text's shadow and its face share a batch, each quad with its own tint.
    const SDL_Color quadTint = v[0]->color;
    if (blend && quadTint.a == 0) continue;
    const uint32_t tr = quadTint.r, tg = quadTint.g, tb = quadTint.b, ta = quadTint.a;
    const bool plain = tr == 255 && tg == 255 && tb == 255;
    // A texel times the quad's tint, rounded to the nearest level.
    auto tint = [&](uint32_t& a, uint32_t& r, uint32_t& g, uint32_t& b) {
      if (!plain) r = (r * tr + 127) / 255, g = (g * tg + 127) / 255, b = (b * tb + 127) / 255;
      a = (a * ta + 127) / 255;
    };
    if (OutsideClip(t.clip, *v[0], *v[1], *v[2])) continue;
    bool finite = true;
    for (const SDL_Vertex* p : v) finite = finite && std::isfinite(p->position.x) && std::isfinite(p->position.y);
    if (!finite) continue;
    std::sort(v, v + 3, [](const SDL_Vertex* p, const SDL_Vertex* q) { return p->position.y < q->position.y; });
    const SDL_FPoint p0 = v[0]->position, p1 = v[1]->position, p2 = v[2]->position;
    const float det = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
    if (std::fabs(det) < 1e-9f) continue;
    // Texel coordinates as planes over the screen.
    const float u0 = v[0]->tex_coord.x * smp.uw, u1 = v[1]->tex_coord.x * smp.uw, u2 = v[2]->tex_coord.x * smp.uw;
    const float w0 = v[0]->tex_coord.y * smp.vh, w1 = v[1]->tex_coord.y * smp.vh, w2 = v[2]->tex_coord.y * smp.vh;
    const float dudx = ((u1 - u0) * (p2.y - p0.y) - (u2 - u0) * (p1.y - p0.y)) / det;
    const float dudy = ((u2 - u0) * (p1.x - p0.x) - (u1 - u0) * (p2.x - p0.x)) / det;
    const float dvdx = ((w1 - w0) * (p2.y - p0.y) - (w2 - w0) * (p1.y - p0.y)) / det;
    const float dvdy = ((w2 - w0) * (p1.x - p0.x) - (w1 - w0) * (p2.x - p0.x)) / det;

    int y0 = std::max(FirstCentre(p0.y), t.clip.y);
    int y1 = std::min(FirstCentre(p2.y), t.clip.y + t.clip.h);
    const int cx0 = t.clip.x, cx1 = t.clip.x + t.clip.w;
    const Edge longEdge = MakeEdge(p0, p2), upper = MakeEdge(p0, p1), lower = MakeEdge(p1, p2);
    for (int y = y0; y < y1; ++y) {
      const float yc = static_cast<float>(y) + 0.5f;
      float xa = longEdge.At(yc), xb = (yc < p1.y ? upper : lower).At(yc);
      if (xa > xb) std::swap(xa, xb);
      const int xs = FirstCentre(xa), xe = FirstCentre(xb);
      int x0 = std::max(xs, cx0), x1 = std::min(xe, cx1);
      if (x0 >= x1) continue;
      uint32_t* row = t.pixels + static_cast<ptrdiff_t>(y) * t.pitch;
      const float py = yc - p0.y;
      const float ur = u0 + py * dudy - p0.x * dudx, vr = w0 + py * dvdy - p0.x * dvdx;
      // A picture drawn at its own size on whole pixels (a glyph run): each pixel centre is a
      // texel centre, where both filters give the texel itself. Told from the span's own start,
      // so a clipped redraw decides alike.
      const float ux = ur + (static_cast<float>(xs) + 0.5f) * dudx, vx = vr + (static_cast<float>(xs) + 0.5f) * dvdx;
      if (dudx == 1.f && dvdx == 0.f && std::fabs(ux) < 1e6f && std::fabs(vx) < 1e6f &&
          ux - 0.5f == std::floor(ux - 0.5f) && vx - 0.5f == std::floor(vx - 0.5f)) {
        const int txs = static_cast<int>(ux - 0.5f), ty = static_cast<int>(vx - 0.5f);
        if (ty >= 0 && ty < smp.h && txs >= 0 && txs + (xe - xs) <= smp.w) {
          const uint32_t* texels =
              reinterpret_cast<const uint32_t*>(smp.base + static_cast<ptrdiff_t>(ty) * smp.pitch) + txs + (x0 - xs);
          for (int x = x0; x < x1; ++x) {
            const uint32_t t = texels[x - x0];
            uint32_t a = opaqueTexels ? 255 : t >> smp.as & 255;
            uint32_t r = t >> smp.rs & 255, g = t >> smp.gs & 255, b = t >> smp.bs & 255;
            tint(a, r, g, b);
            if (!blend) row[x] = Pack(a, r, g, b);
            else row[x] = BlendOver(row[x], r << 16 | b, 0xFFu << 16 | g, a);
          }
          continue;
        }
      }
      // A picture one texel wide (a gradient strip) that does not turn gives one colour per row.
      if (smp.w == 1 && dvdx == 0) {
        // One tinted colour for the whole span: stored or blended as a flat span.
        const uint32_t c = smp.At(0.5f, vr + (static_cast<float>(x0) + 0.5f) * dvdx);
        uint32_t a = opaqueTexels ? 255 : c >> 24;
        uint32_t r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
        tint(a, r, g, b);
        FlatSpan(row + x0, x1 - x0, SDL_Color{static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b),
                                              static_cast<Uint8>(a)}, blend);
        continue;
      }
      for (int x = x0; x < x1; ++x) {
        // Each pixel from its own position alone, so a clipped redraw gives the same bytes.
        const float px = static_cast<float>(x) + 0.5f;
        const uint32_t c = smp.At(ur + px * dudx, vr + px * dvdx);
        uint32_t a = opaqueTexels ? 255 : c >> 24;
        uint32_t r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
        tint(a, r, g, b);
        if (!blend) row[x] = Pack(a, r, g, b);
        else if (a == 255) row[x] = Pack(255, r, g, b);
        else if (a != 0) row[x] = BlendOver(row[x], r << 16 | b, 0xFFu << 16 | g, a);
      }
    }
  }
  return true;
}

}  // namespace tt
