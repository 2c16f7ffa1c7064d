#pragma once
// The coin emitter: coins burst out where coins were won and home in on a target (the counter)
// in the last part of their life. Each coin is a child object whose transform is driven here and
// which draws the coin picture (or a gold disc when there is none), sorted above the scene.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace tt {

class Sprite;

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
  // What a coin looks like: the picture (null: the "icons/coin" art, else a drawn disc), its size
  // in world units and its order in the sorting layer.
  std::shared_ptr<Sprite> coinSprite;
  float coinSize = 0.45f;
  int sortingOrder = 100;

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
  void AddCoinVisual(GameObject* coin);

  struct Coin {
    WeakRef<GameObject> object;
    float remaining = 0;
  };
  std::vector<Coin> _particles;
  int32_t _numParticlesAlive = 0;
  Vec3 _targetPosition;
};

}  // namespace tt
