#pragma once
// A set of authored positions (posList) copied onto other objects by index, with the step numbers
// at which each applies.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace tt {

class Transform;

class ShapeTransform : public Component {
 public:
  std::vector<int> steps;
  std::vector<WeakRef<Transform>> posList;

  int totalPos() const { return static_cast<int>(posList.size()); }
  // Gives transforms[i] the local position of posList[i], for every index both lists hold.
  ShapeTransform* SetChildPos(const std::vector<Transform*>& transforms);

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
};

}  // namespace tt
