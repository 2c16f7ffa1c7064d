#include "game/ads/ad_networks.h"

#include "engine/core/app.h"
#include "engine/core/log.h"

namespace tt {

namespace {

struct NetworkStatics {
  bool isDebug = false;
};

NetworkStatics& N() { return App::Current().Statics<NetworkStatics>(); }

}  // namespace

// No network adapter is connected yet: nothing is ever loaded, so every show is refused by the
// manager with ShowNotAvailable.
bool AdNetworks::InterIsReady(AdMediation) { return false; }
bool AdNetworks::RewardIsReady(AdMediation) { return false; }

void AdNetworks::ShowInterstitial(AdMediation, AdsCallback onSuccess, const std::string&, const std::string&) {
  if (onSuccess) onSuccess(AdEvent::ShowNotAvailable, AdType::Inter);
}

void AdNetworks::ShowRewarded(AdMediation, AdsCallback onSuccess, const std::string&, const std::string&) {
  if (onSuccess) onSuccess(AdEvent::ShowNotAvailable, AdType::Reward);
}

bool AdNetworks::IsConnected() { return true; }
std::string AdNetworks::InternetStatus() { return IsConnected() ? "Wifi" : "None"; }
bool AdNetworks::IsDebug() { return N().isDebug; }
void AdNetworks::SetIsDebug(bool on) { N().isDebug = on; }

void AdNetworks::InitBanner(AdMediation, BannerPos) {}
void AdNetworks::DestroyBanner(AdMediation) {}
void AdNetworks::ShowBanner(AdMediation) {}
void AdNetworks::HideBanner(AdMediation) {}
void AdNetworks::ShowBannerMediumRectangle(const std::string&, Vec2) {}
void AdNetworks::HideBannerMediumRectangle() {}
void AdNetworks::UpdateBannerArea(AdsManager*) {}

Sequence AdNetworks::CheckTrackingConsent() { co_await WaitFrame{}; }
Sequence AdNetworks::InitNetwork(AdMediation, bool) { co_return; }
void AdNetworks::InitAppOpen() {}
void AdNetworks::SetConsent(bool) {}
void AdNetworks::LoadBackup(AdType) {}
void AdNetworks::ListenBackFromStore(AdsManager*, bool) {}
void AdNetworks::OnApplicationPause(bool) {}
bool AdNetworks::PauseExpired(double pausedAt, double now) { return now - pausedAt > AdsManager::kPauseWatchdogSeconds; }

void AdNetworks::LogAnalytics(const std::string& eventName, const AdsParams&) { Log::Debug("[AdsManager] event " + eventName); }
void AdNetworks::LogAppsFlyer(AdType, AdEvent, const std::string&, const std::string&, const std::string&) {}
void AdNetworks::LogImpression(AdMediation, const sdk::AdImpression&, const std::string&) {}

}  // namespace tt
