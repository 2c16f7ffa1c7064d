/*
 * Routes ad requests either to a replacement stored for the running App or to AdsManager, and
 * turns the manager's AdEvent into the plain int that callers receive.
 */
#include "game/meta/meta_ads.h"

#include "engine/core/app.h"
#include "game/ads/ads_manager.h"

namespace tt {

// Callers compare that int with kShowSuccess, so a renumbered AdEvent must stop the build.
static_assert(MetaAds::kShowSuccess == static_cast<int>(AdEvent::ShowSuccess));

MetaAds& MetaAds::Current() { return App::Current().Statics<MetaAds>(); }

void MetaAds::ShowVideoReward(Done done, const std::string& placement, const std::string& item) {
  if (auto& f = Current().showVideoReward) return f(std::move(done), placement, item);
  AdsManager::ShowVideoReward(
      [done](AdEvent e, AdType) {
        // done may be empty, as a caller with no interest in the outcome can pass nullptr.
        if (done) done(static_cast<int>(e));
      },
      placement, item);
}

void MetaAds::ShowInterstitial(Done done, const std::string& placement, const std::string& item, bool force) {
  if (auto& f = Current().showInterstitial) return f(std::move(done), placement, item, force);
  AdsManager::ShowInterstitial(
      [done](AdEvent e, AdType) {
        if (done) done(static_cast<int>(e));
      },
      placement, item, force);
}

void MetaAds::ShowNotice(int adEvent) {
  if (auto& f = Current().showNotice) return f(adEvent);
  AdsManager::ShowNotice(static_cast<AdEvent>(adEvent));
}

}  // namespace tt
