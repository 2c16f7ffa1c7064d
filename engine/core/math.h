/*
 * Defines plain value types that are copied freely and own nothing, with the short operations
 * inline and the longer quaternion and matrix work in math.cpp. Defaults are neutral: vectors
 * start at zero, colours at opaque white, rotations and matrices at the identity. Interpolation
 * factors are not clamped here, so callers that need a bounded result pass theirs through Clamp01.
 */
#pragma once
// Small value types for positions, colours and rotations. Angles are in degrees at the API and
// rotations compose in the engine's Z, then X, then Y order.
#include <cmath>
#include <cstdint>

namespace tt {

constexpr float kPi = 3.14159265358979323846f;
// Multiply by this before calling sin or cos: 90 degrees becomes about 1.5708.
constexpr float kDeg2Rad = kPi / 180.f;
constexpr float kRad2Deg = 180.f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  // No check for zero: dividing by 0 gives infinities or NaN, so test the length before
  // normalising.
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  // Exact comparison of each component; after arithmetic, NearlyEqual is the better test.
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
  static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
  static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
  // A t outside 0 to 1 extrapolates: from 0 to 10 with t = 1.5 gives 15.
  static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Sets z to 0, so converting a 3D point to Vec2 and back loses its depth.
  constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}  // NOLINT: 2D points widen implicitly, as in the game
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  constexpr Vec2 xy() const { return {x, y}; }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
  static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
  // Multiplies component by component, unlike operator*, which takes one factor for all three.
  static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
};

// Approximate equality with the engine's vector tolerance.
inline bool NearlyEqual(Vec3 a, Vec3 b, float eps = 1e-5f) { return (a - b).Length() < eps; }
// The tolerance bounds the distance between the points, not each component. The comparison is
// strict, so an eps of 0 is false even for equal points.
inline bool NearlyEqual(Vec2 a, Vec2 b, float eps = 1e-5f) { return (a - b).Length() < eps; }

struct Color {
  // White is the neutral value for operator*: tinting by a default colour changes nothing.
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  // Alpha is multiplied as well, and results are not limited to 1.
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  static constexpr Color Lerp(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  // Maps 0 to 255 onto 0 to 1, so 255 gives exactly 1 and 128 gives about 0.502.
  static constexpr Color FromRGBA8(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
  }
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr bool operator==(const Quat&) const = default;
  static constexpr Quat Identity() { return {}; }
  static Quat AngleAxis(float degrees, Vec3 axis);
  // Z first, then X, then Y, all in degrees.
  static Quat Euler(Vec3 degrees);
  static Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
  // Angles in [0, 360).
  Vec3 EulerAngles() const;
  // The conjugate, which equals the inverse only at unit length; otherwise the result is off by
  // the squared length.
  Quat Inverse() const { return {-x, -y, -z, w}; }
  Quat operator*(const Quat& o) const;
  Vec3 operator*(Vec3 v) const;
  // Both inputs should be unit quaternions, since their dot product is used as a cosine.
  static Quat Slerp(Quat a, Quat b, float t);
};

// Column-major affine transform, enough for 2D-with-depth scenes.
struct Mat4 {
  // Stored column by column: 0 to 2, 4 to 6 and 8 to 10 are the axes, 12 to 14 the translation.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
  Mat4 operator*(const Mat4& o) const;
  Vec3 MultiplyPoint(Vec3 p) const;
  Vec3 MultiplyVector(Vec3 v) const;
  Mat4 Inverse() const;
};

// NaN fails both comparisons and is returned unchanged.
inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// Wraps negative values upwards, where fmod would keep the sign: with length 3, 7 gives 1 and -1
// gives 2. The length must not be zero.
inline float Repeat(float t, float length) { return t - std::floor(t / length) * length; }

}  // namespace tt
