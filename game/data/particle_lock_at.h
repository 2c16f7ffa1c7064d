#pragma once
// The coin emitter: coins burst out where coins were won and home in on a target (the counter)
// in the last part of their life. Each coin is a child object whose transform is driven here, so
// the flight runs headless; drawing the coins is left to the renderer.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace tt {

class ParticleLockAt : public Component {
 public:
  WeakRef<Transform> target;
  float drift = 10;
  float deltaAngle = 90;
  float lockAtTime = 1;
  float startLifetime = 5;
  float distanceToKill = 0.1f;
  bool isRotation = false;
  float posZ = 0;
  // How far the burst throws the coins before they home in.
  float burstRadius = 1.5f;
  float burstTime = 0.35f;
  // Most coins alive at once (the particle buffer's size).
  int maxParticles = 64;

  // Raised as each coin ends, with the coins still alive.
  Event<int32_t> OnEmitDone;

  void Emit(int count, Transform* from, Transform* to);
  // Coins requested and not yet finished.
  int32_t NumParticlesAlive() const { return _numParticlesAlive; }
  int32_t numParticlesAlive() const { return int32_t(_particles.size()); }
  bool isPlaying() const { return !_particles.empty(); }

 protected:
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  struct Coin {
    WeakRef<GameObject> object;
    float remaining = 0;
  };
  std::vector<Coin> _particles;
  int32_t _numParticlesAlive = 0;
  Vec3 _targetPosition;
};

}  // namespace tt
