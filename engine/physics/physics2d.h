#pragma once
// Point queries against the enabled 2D colliders of the running App.
#include <concepts>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/collider2d.h"

namespace tt {

class Camera2D;

class Physics2D {
 public:
  static constexpr int kAllLayers = ~0;

  // The collider at the point; of several, the one nearest the viewer (lowest z), then the one
  // enabled last. Null when none.
  static Collider2D* OverlapPoint(Vec2 worldPoint, int layerMask = kAllLayers);
  static std::vector<Collider2D*> OverlapPointAll(Vec2 worldPoint, int layerMask = kAllLayers);
  // As the game writes it: OverlapPoint(camera->ScreenToWorldPoint(Input::mousePosition())); z is ignored.
  // (A template, so a braced {x, y} still means the 2D point.)
  template <class V>
    requires std::same_as<V, Vec3>
  static Collider2D* OverlapPoint(V worldPoint, int layerMask = kAllLayers) {
    return OverlapPoint(worldPoint.xy(), layerMask);
  }

  // Called by the colliders as they are enabled and disabled.
  static void Register(Collider2D* c);
  static void Unregister(Collider2D* c);
  static size_t colliderCount();
};

// A screen position (pixels, origin bottom-left, y up) to the world point under it in this camera;
// screenHeight flips y into the renderer's top-left pixels (0: the input module's screen height).
Vec2 ScreenToWorldPoint(const Camera2D& camera, Vec2 screenPosition, float screenHeight = 0);
Vec2 WorldToScreenPoint(const Camera2D& camera, Vec2 worldPoint, float screenHeight = 0);

}  // namespace tt
