#pragma once
// How a timeline moves from one key to the next: straight, held until the next key, or along a
// cubic bezier from (0,0) to (1,1) with two control points, as in CSS timing functions.
#include <cstdint>

namespace tt {

struct Curve {
  enum class Kind : uint8_t { Linear, Stepped, Bezier };
  Kind kind = Kind::Linear;
  // Control points; x1 and x2 lie in [0, 1] so that the curve's x always grows.
  float x1 = 0, y1 = 0, x2 = 1, y2 = 1;

  static Curve Linear() { return {}; }
  static Curve Stepped() { return {Kind::Stepped}; }
  static Curve Bezier(float x1, float y1, float x2, float y2) { return {Kind::Bezier, x1, y1, x2, y2}; }

  // Maps the fraction of time between two keys (0..1) to the fraction of value change.
  float Evaluate(float t) const;
};

}  // namespace tt
