/*
 * Changes the player's coin balance, then animates the counter from the old balance to the new
 * one. The balance sits in DataManager's user data and the component just supplies the scene
 * references, so Add works without a live manager but needs loaded player data. A rewarded video
 * feeds its coins back through Add.
 */
#include "game/data/coin_manager.h"

#include <algorithm>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/data/data_hooks.h"
#include "game/data/data_manager.h"

namespace tt {

namespace {

struct CoinManagerStatics {
  CoinManager* instance = nullptr;
};

CoinManagerStatics& S() { return App::Current().Statics<CoinManagerStatics>(); }

}  // namespace

void CoinManager::Awake() {
  S().instance = this;
  DataManager::OnLoaded().Subscribe(this, [this](GameData*) {
    // Zero duration and delay make the counter show the loaded balance at once.
    if (CoinCounter* n = number.get()) n->DOAnimation(0, totalCoin(), 0, 0, "{0}");
  });
}

void CoinManager::OnDestroy() {
  // A newer manager may have registered itself since; destroying the older one must not clear
  // that.
  if (S().instance == this) S().instance = nullptr;
  DataManager::OnLoaded().UnsubscribeAll(this);
}

CoinManager* CoinManager::instance() { return S().instance; }
CoinCounter* CoinManager::Number() { return S().instance ? S().instance->number.get() : nullptr; }
ParticleLockAt* CoinManager::Particle() { return S().instance ? S().instance->particle.get() : nullptr; }

int32_t CoinManager::totalCoin() {
  auto* u = DataManager::UserData();
  return u ? u->coin : 0;
}

void CoinManager::SetTotalCoin(int32_t value) {
  if (auto* u = DataManager::UserData()) u->SetTotalCoin(value);
}

int32_t CoinManager::CoinByAds() {
  auto* config = DataManager::GameConfig();
  return config ? config->goldByAds() : 150;
}

void CoinManager::Add(int32_t numb, Transform* fromTrans, Transform* toTrans) {
  if (!DataManager::UserData()) {
    Log::Error("[CoinManager] Add before the player data is loaded");
    return;
  }
  const int32_t before = totalCoin();
  // Summed in 64 bits so the clamp sees the true result: 2147483000 plus 1000 is stored as
  // 2147483647 instead of overflowing.
  const int64_t wanted = int64_t(before) + numb;
  SetTotalCoin(int32_t(std::clamp<int64_t>(wanted, INT32_MIN, INT32_MAX)));
  CoinManager* self = S().instance;
  CoinCounter* counter = self ? self->number.get() : nullptr;
  if (!counter) return;
  if (numb <= 0) {
    counter->DOAnimation(before, totalCoin(), 0, 0, "{0}");
    return;
  }
  // A win of 3 coins emits 4 particles; from 9 coins up the number stays at 10.
  ParticleLockAt* emitter = self->particle.get();
  // numb + 1 would overflow at the int limit
  if (fromTrans && emitter) emitter->Emit(numb >= 9 ? 10 : numb + 1, fromTrans, toTrans ? toTrans : self->defaultTarget.get());
  counter->DOAnimation(before, totalCoin(), emitter ? emitter->startLifetime / 2 : 0.5f, 0, "{0}");
}

void CoinManager::GetByAds(Transform* fromTrans, const std::string& placement, std::function<void(bool, int)> status) {
  auto& ads = RewardedHooks::Current();
  if (!ads.showRewarded) {
    Log::Warning("[CoinManager] no ads manager to show a rewarded video");
    if (status) status(false, -1);
    return;
  }
  // The transform may be destroyed while the video plays. The weak reference then yields null, and
  // Add pays the coins without particles.
  WeakRef<Transform> from(fromTrans);
  ads.showRewarded(placement, "coin", [from, status](bool success, int adEvent) {
    // Paid before status runs, so the caller's callback already sees the new balance.
    if (success) Add(CoinByAds(), from.get());
    if (auto& notice = RewardedHooks::Current().showNotice) notice(adEvent);
    if (status) status(success, adEvent);
  });
}

std::string CoinManager::CoinByAdsFormat(int32_t fontSize) {
  return "<size=" + std::to_string(fontSize) + ">+</size>" + std::to_string(CoinByAds());
}

void CoinManager::Ins_GetByAds(Transform* fromTrans) { GetByAds(fromTrans, gameObject()->name()); }

}  // namespace tt
