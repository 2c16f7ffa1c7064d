/*
 * Forwards the screens' ad requests to a replacement held by the running App if one is set,
 * otherwise to AdsManager, turning its AdEvent into the plain int the screens use.
 */
#include "game/screens/screen_ads.h"

#include "engine/core/app.h"
#include "game/ads/ads_manager.h"

namespace tt {

// The header repeats these codes as numbers; if the enum is renumbered, the build stops here
// instead of rewards going wrong.
static_assert(ScreenAds::kShowSuccess == static_cast<int>(AdEvent::ShowSuccess));
static_assert(ScreenAds::kShowNotAvailable == static_cast<int>(AdEvent::ShowNotAvailable));

ScreenAds& ScreenAds::Current() { return App::Current().Statics<ScreenAds>(); }

void ScreenAds::ShowVideoReward(Done done, const std::string& placement, const std::string& item) {
  if (auto& f = Current().showVideoReward) return f(std::move(done), placement, item);
  AdsManager::ShowVideoReward(
      [done](AdEvent e, AdType) {
        // An empty callback is allowed on this path; the ad type is dropped.
        if (done) done(static_cast<int>(e));
      },
      placement, item);
}

void ScreenAds::ShowInterstitial(Done done, const std::string& placement, const std::string& item, bool force) {
  if (auto& f = Current().showInterstitial) return f(std::move(done), placement, item, force);
  AdsManager::ShowInterstitial(
      [done](AdEvent e, AdType) {
        if (done) done(static_cast<int>(e));
      },
      placement, item, force);
}

void ScreenAds::ShowNotice(int adEvent) {
  if (auto& f = Current().showNotice) return f(adEvent);
  AdsManager::ShowNotice(static_cast<AdEvent>(adEvent));
}

void ScreenAds::SetConsent(bool consent) {
  if (auto& f = Current().setConsent) return f(consent);
  AdsManager::SetConsent(consent);
}

}  // namespace tt
