/*
 * Cuts a simple polygon into triangles by removing one ear at a time from a shrinking ring of
 * point indices. Triangulate takes the winding from SignedArea2, finds left turns with Cross and
 * uses InTriangle to reject corners that cover another ring point. The loop ends at three corners,
 * which form the last triangle.
 */
#include "engine/render/triangulate.h"

#include <cmath>

namespace tt {

float SignedArea2(std::span<const Vec2> p) {
  float a = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    const Vec2& u = p[i];
    const Vec2& v = p[(i + 1) % n];
    // For the square (0,0), (1,0), (1,1), (0,1) the terms are 0, 1, 1, 0: twice its area of 1.
    a += u.x * v.y - v.x * u.y;
  }
  return a;
}

namespace {

float Cross(Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// A zero counts for neither sign, so a point on an edge is inside and blocks the ear.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  float d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
  bool neg = d1 < 0 || d2 < 0 || d3 < 0;
  bool pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

}  // namespace

std::vector<int> Triangulate(std::span<const Vec2> points) {
  std::vector<int> out;
  size_t n = points.size();
  if (n < 3) return out;
  std::vector<int> idx(n);
  // Work counter-clockwise so every ear is a left turn.
  bool ccw = SignedArea2(points) >= 0;
  // Clockwise input is walked backwards, for 4 points as 3, 2, 1, 0; the output still indexes the
  // caller's order.
  for (size_t i = 0; i < n; ++i) idx[i] = static_cast<int>(ccw ? i : n - 1 - i);

  size_t guard = 0;
  while (idx.size() > 3 && guard < n * n) {
    ++guard;
    bool clipped = false;
    size_t m = idx.size();
    for (size_t i = 0; i < m; ++i) {
      int ia = idx[(i + m - 1) % m], ib = idx[i], ic = idx[(i + 1) % m];
      Vec2 a = points[ia], b = points[ib], c = points[ic];
      float turn = Cross(a, b, c);
      if (turn <= 0) {
        // Collinear corners carry no area: drop them so they never block the remaining ears.
        if (std::fabs(turn) < 1e-9f) {
          idx.erase(idx.begin() + static_cast<long>(i));
          clipped = true;
          break;
        }
        continue;
      }
      bool blocked = false;
      for (size_t j = 0; j < m && !blocked; ++j) {
        int k = idx[j];
        if (k == ia || k == ib || k == ic) continue;
        blocked = InTriangle(points[k], a, b, c);
      }
      if (blocked) continue;
      out.insert(out.end(), {ia, ib, ic});
      idx.erase(idx.begin() + static_cast<long>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // not a simple polygon; draw what was found
  }
  if (idx.size() == 3 && Cross(points[idx[0]], points[idx[1]], points[idx[2]]) > 0) {
    out.insert(out.end(), {idx[0], idx[1], idx[2]});
  }
  return out;
}

}  // namespace tt
