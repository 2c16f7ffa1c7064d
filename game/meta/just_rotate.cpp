#include "game/meta/just_rotate.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace tt {

void JustRotate::LateUpdate() {
  // Kept as a plain angle: Euler angles read back from the rotation would fold at ±180.
  if (!_read) _angle = transform()->localEulerAngles().z;
  _read = true;
  _angle = std::fmod(_angle - speed * Time::deltaTime(), 360.f);
  Vec3 e = transform()->localEulerAngles();
  transform()->SetLocalEulerAngles({e.x, e.y, _angle});
}

}  // namespace tt
