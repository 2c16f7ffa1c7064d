/*
 * Answers an ad network's calls without contacting any SDK. A show request stores its placement
 * and item, then reports ShowFailed to the caller at once; the banner calls only check the unit
 * identifier and write to the log. The failure handlers log an analytics event before handing over
 * to AdsBase. Placement names are kept in S(), while the instance and the open-ad state sit in the
 * App's statics.
 */
#include "game/ads/max_helper.h"

#include "game/data/game_config.h"

namespace tt {

namespace {

struct MaxStatics {
  WeakRef<MaxHelper> instance;
  std::string lastPlacement = "default";
  int openCountTry = 0;
};

MaxStatics& M() { return App::Current().Statics<MaxStatics>(); }

// Read from the settings on each call and not cached here. Platforms are not told apart: the
// Android identifier is used on all of them.
const std::string& BannerId() { return AdsManager::Settings().maxAndroidBannerUnitId; }

}  // namespace

MaxHelper* MaxHelper::instance() { return M().instance.get(); }

void MaxHelper::Awake() {
  M().instance = this;
  S().TAG = "MAX ";
}

void MaxHelper::Init(bool) {}
void MaxHelper::InitAdOpen() {}

void MaxHelper::ShowInterstitial(AdsCallback onSuccess, const std::string& placementName, const std::string& itemName) {
  // Without a registered helper the call ends in a warning: nothing is stored and the callback is
  // not run.
  if (!instance()) {
    Log::Warning(S().TAG + "instance NULL");
    return;
  }
  S().interPlacemenetName = placementName;
  S().interItemName = itemName;
  // The callback runs before this method returns, so the caller must have its own state ready
  // beforehand. An empty callback is allowed.
  if (onSuccess) onSuccess(AdEvent::ShowFailed, AdType::Inter);
}

void MaxHelper::ShowRewarded(AdsCallback onSuccess, const std::string& placementName, const std::string& itemName) {
  if (!instance()) {
    Log::Warning(S().TAG + "instance NULL");
    return;
  }
  S().rewardPlacementName = placementName;
  S().rewardItemName = itemName;
  // Answers within the call, as ShowInterstitial does.
  if (onSuccess) onSuccess(AdEvent::ShowFailed, AdType::Reward);
}

void MaxHelper::ShowOpenAdIfAvailable(const std::string& placement) {
  // With the backup switched off, not even the placement is recorded.
  if (!AdsManager::GameConfig()->adUseOpenBackup) return;
  M().lastPlacement = placement;
  M().openCountTry = 0;
  const AdEvent last = AdsManager::LastAdEvent();
  // No branch shows an ad; the chain only picks the reason to log. Timing is checked first, then
  // whether an ad is on screen or has just ended, so a last event of Close at a permitted time
  // logs the second reason.
  if (!AdsManager::IsTimeToShowAdOpen()) Log::Info(S().TAG + "ShowOpenAdIfAvailable: not time --> return");
  else if (last == AdEvent::ShowStart || last == AdEvent::Show || last == AdEvent::Close || last == AdEvent::ShowSuccess)
    Log::Info(S().TAG + "ShowOpenAdIfAvailable: LastAdEvent " + EnumName(last) + " --> return");
  else Log::Info(S().TAG + "ShowOpenAdIfAvailable: not initialised --> return");
}

void MaxHelper::InitBanner(BannerPos) {
  if (!instance()) return;
  if (BannerId().empty()) Log::Error(S().TAG + "Banner Id is NULL or EMPTY");
  else Log::Info(S().TAG + "InitBanner IsNotShowAds: " + (AdsManager::IsNotShowAds() ? "True" : "False"));
}

void MaxHelper::LoadBanner() {
  if (BannerId().empty()) Log::Error(S().TAG + "Banner Id is NULL or EMPTY");
}

void MaxHelper::DestroyBanner() {
  if (BannerId().empty()) Log::Error(S().TAG + "Banner Id is NULL or EMPTY");
}

void MaxHelper::InterOnLoadFailed(const sdk::AdError* obj) {
  // The event is logged before the shared step runs, an order all four failure handlers here keep.
  AdsManager::LogEvent(AdType::Inter, AdEvent::LoadNotAvaiable, AdsManager::ParamsBase(S().interPlacemenetName, S().interItemName, mediation));
  AdsBase::InterOnLoadFailed(obj);
}

void MaxHelper::RewardOnLoadFailed(const sdk::AdError* obj) {
  AdsManager::LogEvent(AdType::Reward, AdEvent::LoadNotAvaiable, AdsManager::ParamsBase(S().interPlacemenetName, S().interItemName, mediation));
  AdsBase::RewardOnLoadFailed(obj);
}

void MaxHelper::RewardOnShowFailed(const sdk::AdError* obj) {
  AdsManager::LogEvent(AdType::Reward, AdEvent::ShowFailed, AdsManager::ParamsBase(S().interPlacemenetName, S().interItemName, mediation));
  AdsBase::RewardOnShowFailed(obj);
}

void MaxHelper::InterOnShowFailed(const sdk::AdError* obj) {
  AdsManager::LogEvent("ad_" + EnumName(AdType::Inter) + "show_error", AdsManager::ParamsBase(S().interPlacemenetName, S().interItemName, mediation));
  AdsBase::InterOnShowFailed(obj);
}

}  // namespace tt
