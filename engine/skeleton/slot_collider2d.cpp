#include "engine/skeleton/slot_collider2d.h"

#include "engine/core/transform.h"
#include "engine/skeleton/skeleton_animation.h"

namespace tt {

SkeletonAnimation* SlotCollider2D::target() const {
  if (SkeletonAnimation* s = skeletonAnimation.get()) return s;
  return gameObject() ? GetComponentInParent<SkeletonAnimation>() : nullptr;
}

bool SlotCollider2D::ContainsLocal(Vec2 local) const {
  SkeletonAnimation* s = target();
  if (!s) return false;
  // The query arrives in this object's space; the skeleton answers in the world.
  Vec3 world = transform()->TransformPoint({local.x + offset.x, local.y + offset.y, 0});
  return s->HitTest(slotName, {world.x, world.y});
}

}  // namespace tt
