#pragma once
// The payload of the Ready transition; the story levels leave both counts at 0.
#include <cstdint>

namespace tt {

struct MessageGSReady {
  int32_t stageIndex = 0;
  int32_t enemyTotal = 0;
};

}  // namespace tt
