#pragma once
// A 2D collider whose shape is whatever a skeleton slot shows right now (its attachment, hit boxes
// included), so taps and drags find parts of an animated skeleton through the ordinary point
// queries. Put it on an object named for what the game looks for ("Bubble"); the object's own
// transform does not matter, only that it is not scaled to nothing.
#include <string>

#include "engine/core/object.h"
#include "engine/physics/collider2d.h"

namespace tt {

class SkeletonAnimation;

class SlotCollider2D : public Collider2D {
 public:
  SlotCollider2D() = default;
  SlotCollider2D(SkeletonAnimation* skeleton, std::string slot) : skeletonAnimation(skeleton), slotName(std::move(slot)) {}
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

  // Null: the SkeletonAnimation on this object or the nearest parent.
  WeakRef<SkeletonAnimation> skeletonAnimation;
  std::string slotName;

  // The skeleton the collider reads.
  SkeletonAnimation* target() const;

 protected:
  bool ContainsLocal(Vec2 local) const override;
};

}  // namespace tt
