/*
 * Decides whether a world point lies inside a collider. Circles are tested by distance in world
 * space, while other shapes go through ToLocal, which undoes the transform and the offset, and
 * then through their own ContainsLocal. Enabling and disabling a collider adds it to and removes
 * it from the list that Physics2D searches.
 */
#include "engine/physics/collider2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/physics/physics2d.h"

namespace tt {

void Collider2D::OnEnable() { Physics2D::Register(this); }
void Collider2D::OnDisable() { Physics2D::Unregister(this); }

bool Collider2D::ToLocal(Vec2 worldPoint, Vec2& local) const {
  Transform* t = transform();
  Vec3 s = t->lossyScale();
  if (std::fabs(s.x) < 1e-12f || std::fabs(s.y) < 1e-12f) return false;  // squashed flat: covers nothing
  // Queried in the object's own plane, so its depth never decides a 2D hit.
  Vec3 p = t->InverseTransformPoint({worldPoint.x, worldPoint.y, t->position().z});
  local = Vec2{p.x, p.y} - offset;
  return true;
}

bool Collider2D::OverlapPoint(Vec2 worldPoint) const {
  if (auto* circle = dynamic_cast<const CircleCollider2D*>(this)) return circle->ContainsWorld(worldPoint);
  Vec2 local;
  return ToLocal(worldPoint, local) && ContainsLocal(local);
}

bool BoxCollider2D::ContainsLocal(Vec2 p) const {
  return std::fabs(p.x) <= size.x * 0.5f && std::fabs(p.y) <= size.y * 0.5f;
}

bool CircleCollider2D::ContainsWorld(Vec2 worldPoint) const {
  Transform* t = transform();
  Vec3 s = t->lossyScale();
  // Radius 0.5 under scale (2, -3) gives 0.5 * 3 = 1.5; the absolute values keep a mirrored
  // object's radius positive.
  float r = radius * std::max(std::fabs(s.x), std::fabs(s.y));
  Vec3 c = t->TransformPoint(Vec3(offset));
  return Vec2::Distance({c.x, c.y}, worldPoint) <= r;
}

bool CircleCollider2D::ContainsLocal(Vec2 local) const { return local.Length() <= radius; }

bool PolygonCollider2D::ContainsLocal(Vec2 p) const {
  if (points.size() < 3) return false;
  bool inside = false;
  for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    Vec2 a = points[i], b = points[j];
    // Only edges with ends on opposite sides of p's height count, so level edges never reach the
    // division by b.y - a.y.
    if ((a.y > p.y) != (b.y > p.y)) {
      float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

}  // namespace tt
