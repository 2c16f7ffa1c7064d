/*
 * Copies local positions from posList onto the given transforms by index, skipping pairs where
 * either side is gone, and returns itself for chaining.
 */
#include "game/util/shape_transform.h"

#include "engine/core/transform.h"

namespace tt {

ShapeTransform* ShapeTransform::SetChildPos(const std::vector<Transform*>& transforms) {
  for (size_t i = 0; i < posList.size() && i < transforms.size(); ++i) {
    Transform* from = posList[i].get();
    Transform* to = transforms[i];
    if (from && to && to->IsAlive()) to->SetLocalPosition(from->localPosition());
  }
  return this;
}

}  // namespace tt
