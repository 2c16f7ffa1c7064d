/*
 * Throws coins outward from a point and then draws them to a target, driving their transforms by
 * hand. Emit creates the coin objects and starts a tween for the burst; LateUpdate ages the coins,
 * homes those near their end and removes the finished ones. Both work on _particles, where a
 * coin's remaining seconds decide its phase. The target belongs to the emitter, so a later Emit
 * also redirects coins already in flight.
 */
#include "game/data/particle_lock_at.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/asset_data.h"
#include "engine/assets/resources.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/tween.h"
#include "engine/render/shape_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace tt {

void ParticleLockAt::AddCoinVisual(GameObject* coin) {
  if (!coinSprite) {
    if (auto art = Resources::Load<TextureAsset>("icons/coin"); art && art->texture) coinSprite = Sprite::Create(art->texture);
  }
  if (coinSprite && coinSprite->rect().width > 0) {
    auto* r = coin->AddComponent<SpriteRenderer>();
    r->SetSprite(coinSprite);
    r->SetSortingOrder(sortingOrder);
    // Sized by world units rather than by the picture's pixels, so any coin art flies at one size.
    float s = coinSize * coinSprite->pixelsPerUnit() / coinSprite->rect().width;
    // A picture 90 pixels wide at 100 pixels per unit gets 0.45 * 100 / 90 = 0.5 with the default
    // coinSize.
    coin->transform()->SetLocalScale({s, s, 1});
    return;
  }
  auto* disc = coin->AddComponent<ShapeRenderer>();
  disc->kind = ShapeKind::Ellipse;
  disc->size = {coinSize, coinSize};
  disc->fill = Paint(Color::FromRGBA8(255, 200, 40));
  disc->strokeColor = Color::FromRGBA8(200, 120, 10);
  disc->strokeWidth = coinSize * 0.12f;
  disc->SetSortingOrder(sortingOrder);
}

void ParticleLockAt::Emit(int count, Transform* from, Transform* to) {
  if (from) {
    const Vec3 p = from->position();
    transform()->SetPosition(Vec3(p.x, p.y, transform()->position().z));
  }
  target = to;
  // Requests beyond the room left are dropped: with 60 of 64 coins alive, asking for 10 makes 4.
  count = std::max(0, std::min(count, maxParticles - int(_particles.size())));
  const Vec3 origin = transform()->position();
  for (int i = 0; i < count; ++i) {
    GameObject* coin = GameObject::Create("Coin", transform());
    AddCoinVisual(coin);
    coin->transform()->SetPosition(origin);
    const float angle = Random::Range(0.f, 6.2831853f);
    const float radius = Random::Range(0.3f, 1.f) * burstRadius;
    // Tagged with the coin's transform so that LateUpdate can kill this tween by it.
    DOMove(coin->transform(), origin + Vec3(std::cos(angle) * radius, std::sin(angle) * radius, 0), burstTime)
        .SetEase(Ease::OutQuad)
        .SetTarget(coin->transform());
    _particles.push_back({coin, startLifetime});
  }
  _numParticlesAlive += count;
}

void ParticleLockAt::LateUpdate() {
  if (_particles.empty()) {
    _numParticlesAlive = 0;
    return;
  }
  const float dt = Time::deltaTime();
  for (Coin& c : _particles) c.remaining -= dt;
  Transform* to = target.get();
  if (to) {
    const Vec3 tp = to->position();
    _targetPosition = Vec3(tp.x, tp.y, posZ);
    Vec3 self = transform()->position();
    transform()->SetPosition(Vec3(self.x, self.y, tp.z));
    for (Coin& c : _particles) {
      GameObject* obj = c.object.get();
      if (!obj || c.remaining >= lockAtTime * startLifetime) continue;
      Transform* t = obj->transform();
      // The pull grows from 0 towards 1 over the last lockAtTime seconds: with lockAtTime 1 and
      // 0.75 s left, k is 0.25 and the coin covers a quarter of the distance still to go in this
      // frame.
      const float k = std::clamp((lockAtTime - c.remaining) / lockAtTime, 0.f, 1.f);
      if (k > 0) Tweens::Kill(t);  // homing takes over from the burst
      const Vec3 pos = Vec3::Lerp(t->position(), _targetPosition, k);
      t->SetPosition(pos);
      if (isRotation) {
        const Vec3 rel = _targetPosition - transform()->position();
        const Vec3 me = pos - transform()->position();
        const float aim = std::atan2(-(rel.y - me.y), rel.x - me.x) * 57.29578f + deltaAngle;
        const float now = t->localEulerAngles().z;
        const float step = std::clamp(k * dt * drift, 0.f, 1.f);
        t->SetLocalEulerAngles(Vec3(0, 0, now + (aim - now) * step));
      }
      const Vec3 d = pos - _targetPosition;
      // Only marks the coin as finished; the loop below erases it, since erasing here would break
      // the iteration.
      if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < distanceToKill) c.remaining = 0;
    }
  }
  for (auto it = _particles.begin(); it != _particles.end();) {
    if (it->remaining > 0.1f && it->object) {
      ++it;
      continue;
    }
    if (GameObject* obj = it->object.get()) GameObject::Destroy(obj);
    it = _particles.erase(it);
    _numParticlesAlive = std::max(0, _numParticlesAlive - 1);
    // Raised after the erase, so the last coin reports 0.
    OnEmitDone.Raise(int32_t(_particles.size()));
  }
  if (_particles.empty()) _numParticlesAlive = 0;
}

void ParticleLockAt::OnDestroy() { _particles.clear(); }

}  // namespace tt
