/*
 * Multiplies vectors axis by axis and keeps no state, so (1, 2, 3) with (2, 0, -1) gives (2, 0,
 * -3).
 */
#pragma once
// Component-wise products of vectors.
#include "engine/core/math.h"

namespace tt {

struct VectorExtend {
  static constexpr Vec3 Multi(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr Vec3 Multi(Vec3 a, float x, float y, float z) { return {a.x * x, a.y * y, a.z * z}; }
  static constexpr Vec2 Multi(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
};

}  // namespace tt
