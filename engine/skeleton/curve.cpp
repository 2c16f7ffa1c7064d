#include "engine/skeleton/curve.h"

#include <cmath>

namespace tt {

namespace {
// One coordinate of the cubic bezier with end points 0 and 1.
float BezierAt(float p1, float p2, float s) {
  float u = 1 - s;
  return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}
float BezierSlope(float p1, float p2, float s) {
  float u = 1 - s;
  return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
}
}  // namespace

float Curve::Evaluate(float t) const {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (kind) {
    case Kind::Linear: return t;
    case Kind::Stepped: return 0;
    case Kind::Bezier: break;
  }
  // Solve x(s) = t for s: Newton from a good start, falling back to bisection where the slope is
  // flat (control points on the ends make Newton stall).
  float s = t;
  for (int i = 0; i < 8; ++i) {
    float err = BezierAt(x1, x2, s) - t;
    if (std::fabs(err) < 1e-6f) return BezierAt(y1, y2, s);
    float slope = BezierSlope(x1, x2, s);
    if (std::fabs(slope) < 1e-6f) break;
    s -= err / slope;
    if (s < 0 || s > 1) break;
  }
  float lo = 0, hi = 1;
  s = t;
  for (int i = 0; i < 40; ++i) {
    float x = BezierAt(x1, x2, s);
    if (std::fabs(x - t) < 1e-6f) break;
    if (x < t) lo = s; else hi = s;
    s = (lo + hi) * 0.5f;
  }
  return BezierAt(y1, y2, s);
}

}  // namespace tt
