/*
 * Computes rectangle overlap and the inverse, stretch and rotation of affine maps, each result
 * built only from the operands given.
 */
#include "engine/render/render_types.h"

#include <algorithm>

namespace tt {

RectF RectF::Intersect(const RectF& a, const RectF& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

Affine2D Affine2D::Inverse() const {
  float det = a * d - b * c;
  // A nearly flat map has no usable inverse, so the identity is returned.
  if (std::fabs(det) < 1e-12f) return {};
  float id = 1.f / det;
  Affine2D r{d * id, -b * id, -c * id, a * id, 0, 0};
  // Reuses the inverted axes: scale 2 with tx 10 gives a 0.5 and tx -5.
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

float Affine2D::MaxScale() const {
  return std::max(std::sqrt(a * a + b * b), std::sqrt(c * c + d * d));
}

Affine2D Affine2D::Rotate(float degrees) {
  float r = degrees * kDeg2Rad;
  float s = std::sin(r), co = std::cos(r);
  return {co, s, -s, co, 0, 0};
}

}  // namespace tt
