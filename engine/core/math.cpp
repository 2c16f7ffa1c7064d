/*
 * Implements rotations as quaternions and affine transforms as column-major matrices. Euler builds
 * a quaternion from three AngleAxis turns, and EulerAngles reads the angles back from the matching
 * matrix terms. TRS turns a position, rotation and scale into a matrix, products chain such
 * matrices, and Inverse undoes them. The rotation formulas expect unit quaternions, which
 * AngleAxis produces.
 */
#include "engine/core/math.h"

namespace tt {

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  float len = axis.Length();
  // An axis with practically no length has no direction, so the result is the identity instead of
  // a division by zero.
  if (len < 1e-12f) return {};
  axis = axis / len;
  // A quaternion holds half the angle: 90 degrees about Z gives (0, 0, 0.7071, 0.7071).
  float half = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(half);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quat Quat::Euler(Vec3 d) {
  // Applied to a vector: Z first, then X, then Y.
  return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

static float Wrap360(float deg) {
  // fmod keeps the sign, so -30 stays -30 and becomes 330 below, while 725 becomes 5.
  float r = std::fmod(deg, 360.f);
  if (r < 0) r += 360.f;
  if (r >= 359.9995f) r = 0;  // keep 360 from showing up through rounding
  return r;
}

Vec3 Quat::EulerAngles() const {
  // Inverse of Euler(): rotation matrix R = Ry * Rx * Rz.
  float r12 = 2 * (y * z - w * x);  // -sin(x)
  float sx = -r12;
  // Rounding can push the value just past 1, where asin would return NaN.
  sx = sx > 1 ? 1 : (sx < -1 ? -1 : sx);
  float ax = std::asin(sx);
  float ay, az;
  // Away from the poles both atan2 arguments carry the same positive factor cos(x), which cancels.
  // Because asin yields -90 to 90, an X of 120 comes back as the equal rotation (60, 180, 180).
  if (std::fabs(sx) < 0.9999f) {
    float r02 = 2 * (x * z + w * y);
    float r22 = 1 - 2 * (x * x + y * y);
    float r10 = 2 * (x * y + w * z);
    float r11 = 1 - 2 * (x * x + z * z);
    ay = std::atan2(r02, r22);
    az = std::atan2(r10, r11);
  } else {
    float r01 = 2 * (x * y - w * z);
    float r00 = 1 - 2 * (y * y + z * z);
    // Within about a degree of straight up or down, Y and Z turn around nearly the same axis, so
    // the whole turn is given to Z.
    ay = 0;
    az = std::atan2(-r01, r00);
  }
  return {Wrap360(ax * kRad2Deg), Wrap360(ay * kRad2Deg), Wrap360(az * kRad2Deg)};
}

Quat Quat::operator*(const Quat& o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
          w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::operator*(Vec3 v) const {
  Vec3 u{x, y, z};
  auto cross = [](Vec3 a, Vec3 b) { return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; };
  // Short form of q * v * inverse(q) with two cross products; it holds for unit quaternions only.
  Vec3 t = cross(u, v) * 2.f;
  return v + t * w + cross(u, t);
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation; flipping one makes the blend take the shorter way.
  if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
  // Near 1 the sine used as divisor below approaches zero, so a normalised straight blend stands
  // in.
  if (d > 0.9995f) {
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    float n = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    return {r.x / n, r.y / n, r.z / n, r.w / n};
  }
  float th = std::acos(d), s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Mat4 Mat4::TRS(Vec3 t, Quat q, Vec3 s) {
  // Each column is a scaled axis after rotation, so a point is scaled first, then rotated, then
  // moved.
  Vec3 cx = q * Vec3{s.x, 0, 0}, cy = q * Vec3{0, s.y, 0}, cz = q * Vec3{0, 0, s.z};
  Mat4 r;
  r.m[0] = cx.x; r.m[1] = cx.y; r.m[2] = cx.z; r.m[3] = 0;
  r.m[4] = cy.x; r.m[5] = cy.y; r.m[6] = cy.z; r.m[7] = 0;
  r.m[8] = cz.x; r.m[9] = cz.y; r.m[10] = cz.z; r.m[11] = 0;
  r.m[12] = t.x; r.m[13] = t.y; r.m[14] = t.z; r.m[15] = 1;
  return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float v = 0;
      // The element at a row and column sits at column * 4 + row. In a * b, b acts on a point
      // first.
      for (int k = 0; k < 4; ++k) v += m[k * 4 + row] * o.m[c * 4 + k];
      r.m[c * 4 + row] = v;
    }
  return r;
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Leaves out the translation column, as directions have no position.
Vec3 Mat4::MultiplyVector(Vec3 v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z, m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Mat4 Mat4::Inverse() const {
  // Affine inverse: invert the 3x3 part, then the translation.
  const float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
  float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  float det = a * A + b * B + c * C;
  Mat4 r;
  // A matrix that can't be inverted, such as one with a zero scale, yields the identity, which is
  // what r starts as.
  if (std::fabs(det) < 1e-20f) return r;
  float inv = 1.f / det;
  r.m[0] = A * inv; r.m[4] = -(b * i - c * h) * inv; r.m[8] = (b * f - c * e) * inv;
  r.m[1] = B * inv; r.m[5] = (a * i - c * g) * inv; r.m[9] = -(a * f - c * d) * inv;
  r.m[2] = C * inv; r.m[6] = -(a * h - b * g) * inv; r.m[10] = (a * e - b * d) * inv;
  Vec3 t{m[12], m[13], m[14]};
  // Needs the 3x3 part filled in above. Scale 2 with offset 6 inverts to scale 0.5 with offset -3.
  Vec3 it = r.MultiplyVector(t);
  r.m[12] = -it.x; r.m[13] = -it.y; r.m[14] = -it.z;
  return r;
}

}  // namespace tt
