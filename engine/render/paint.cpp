/*
 * Finds how far along a gradient a local point lies, then blends the two sorted stops around that
 * position.
 */
#include "engine/render/paint.h"

#include <cmath>

namespace tt {

Color Gradient::Evaluate(Vec2 p) const {
  if (stops.empty()) return Color::White();
  float t;
  if (kind == Kind::Linear) {
    Vec2 d = end - start;
    float len2 = Vec2::Dot(d, d);
    // Projects the point on the line: from (0, 0) to (0, 10), the point (3, 4) gives 40 / 100 =
    // 0.4. A line of no length gives 0.
    t = len2 > 0 ? Vec2::Dot(p - start, d) / len2 : 0.f;
  } else {
    float rx = radius.x != 0 ? (p.x - center.x) / radius.x : 0.f;
    float ry = radius.y != 0 ? (p.y - center.y) / radius.y : 0.f;
    t = std::sqrt(rx * rx + ry * ry);
  }
  if (t <= stops.front().t) return stops.front().color;
  if (t >= stops.back().t) return stops.back().color;
  for (size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].t) {
      float span = stops[i].t - stops[i - 1].t;
      // Stops at 0.2 and 0.6 with t = 0.3 give f = 0.1 / 0.4 = 0.25.
      float f = span > 0 ? (t - stops[i - 1].t) / span : 1.f;
      return Color::Lerp(stops[i - 1].color, stops[i].color, f);
    }
  }
  return stops.back().color;
}

bool Gradient::IsOpaque() const {
  // No stops counts as opaque, in step with the white that Evaluate returns then.
  for (const auto& s : stops) {
    if (s.color.a < 1.f) return false;
  }
  return true;
}

Gradient Gradient::Linear(Vec2 from, Vec2 to, Color a, Color b) {
  Gradient g;
  g.kind = Kind::Linear;
  g.start = from;
  g.end = to;
  g.stops = {{0, a}, {1, b}};
  return g;
}

Gradient Gradient::Radial(Vec2 center, float radius, Color inner, Color outer) {
  Gradient g;
  g.kind = Kind::Radial;
  g.center = center;
  g.radius = {radius, radius};
  g.stops = {{0, inner}, {1, outer}};
  return g;
}

}  // namespace tt
