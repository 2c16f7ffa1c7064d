#pragma once
// Launch parameters of a jump: a constant pull and the starting speed.
#include "engine/core/math.h"

namespace tt {

struct JumpData {
  float gravity = 0;
  float initialVelocity = 0;
};

struct JumpData3D {
  Vec3 gravity;
  Vec3 initialVelocity;
};

}  // namespace tt
