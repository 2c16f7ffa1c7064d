#pragma once
// The one place coins change during play: moves the balance, keeps the on-screen counter in step
// and sends coin particles flying when coins are won at a point on the screen.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/data/coin_counter.h"
#include "game/data/particle_lock_at.h"

namespace tt {

class CoinManager : public Component {
 public:
  WeakRef<CoinCounter> number;
  WeakRef<ParticleLockAt> particle;
  WeakRef<Transform> defaultTarget;

  static CoinManager* instance();
  static CoinCounter* Number();
  static ParticleLockAt* Particle();
  static int32_t totalCoin();
  // Coins for one rewarded video (the configuration's goldByAds).
  static int32_t CoinByAds();

  // Changes the balance by numb (negative spends); callers check affordability.
  static void Add(int32_t numb, Transform* fromTrans = nullptr, Transform* toTrans = nullptr);
  // A rewarded video for CoinByAds coins; status (when given) receives whether it was watched
  // and the ads manager's event code.
  static void GetByAds(Transform* fromTrans, const std::string& placement, std::function<void(bool, int)> status = {});
  // "<size=N>+</size>150": the caption of the coin button.
  static std::string CoinByAdsFormat(int32_t fontSize);
  void Ins_GetByAds(Transform* fromTrans);
  void Test(int32_t numb) { Add(numb, nullptr, nullptr); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static void SetTotalCoin(int32_t value);
};

}  // namespace tt
