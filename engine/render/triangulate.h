#pragma once
// Ear clipping for simple polygons (convex or concave, no self-crossings), either winding.
#include <span>
#include <vector>

#include "engine/core/math.h"

namespace tt {

// Twice the signed area: positive for counter-clockwise in a y-up space.
float SignedArea2(std::span<const Vec2> points);

// Triangle corner indices into points; empty when fewer than 3 usable points.
std::vector<int> Triangulate(std::span<const Vec2> points);

}  // namespace tt
