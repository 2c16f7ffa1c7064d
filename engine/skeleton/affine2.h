#pragma once
// A 2D affine transform (x' = a*x + b*y + tx, y' = c*x + d*y + ty): what a bone's world pose is.
// Skeleton space has y up and angles in degrees, counter-clockwise, like the world.
#include <cmath>

#include "engine/core/math.h"

namespace tt {

struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  // Translate, then rotate, then scale, applied to a point in reverse (scale first).
  static Affine2 TRS(float x, float y, float degrees, float scaleX, float scaleY) {
    float r = degrees * kDeg2Rad;
    float cs = std::cos(r), sn = std::sin(r);
    return {cs * scaleX, -sn * scaleY, sn * scaleX, cs * scaleY, x, y};
  }
  Affine2 operator*(const Affine2& o) const {
    return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d,
            a * o.tx + b * o.ty + tx, c * o.tx + d * o.ty + ty};
  }
  Vec2 Apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
  Vec2 ApplyVector(Vec2 v) const { return {a * v.x + b * v.y, c * v.x + d * v.y}; }
  float Determinant() const { return a * d - b * c; }
  // The inverse; a degenerate transform (a bone scaled to zero) maps everything to its origin.
  Affine2 Inverse() const {
    float det = Determinant();
    if (std::fabs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};
    float id = 1.f / det;
    Affine2 r{d * id, -b * id, -c * id, a * id, 0, 0};
    r.tx = -(r.a * tx + r.b * ty);
    r.ty = -(r.c * tx + r.d * ty);
    return r;
  }
  // The world angle of the local x axis, in degrees.
  float RotationX() const { return std::atan2(c, a) * kRad2Deg; }
  float ScaleX() const { return std::sqrt(a * a + c * c); }
  float ScaleY() const { return std::sqrt(b * b + d * d); }
  // Mean scale, used to scale stroke widths and text.
  float UniformScale() const { return std::sqrt(std::fabs(Determinant())); }
};

}  // namespace tt
