#pragma once
// The slot for a third network that is not connected: it never loads or shows anything, reports
// every show as failed and nothing as ready, so naming it the default network means no ads.
#include <memory>
#include <string>

#include "game/ads/ads_base.h"

namespace tt {

class MaxHelper : public AdsBase<MaxHelper> {
 public:
  MaxHelper() { mediation = AdMediation::MAX; }

  static MaxHelper* instance();
  static void Init(bool isDebug);
  static void InitAdOpen();
  static bool InterIsReady() { return false; }
  static bool RewardIsReady() { return false; }
  static bool OpenIsReady() { return false; }
  static void ShowInterstitial(AdsCallback onSuccess, const std::string& placementName, const std::string& itemName);
  static void ShowRewarded(AdsCallback onSuccess, const std::string& placementName, const std::string& itemName);
  static void ShowOpenAdIfAvailable(const std::string& placement);
  static void InitBanner(BannerPos pos);
  static void LoadBanner();
  static void DestroyBanner();
  static void HideBanner() {}
  static void ShowBanner() {}

  void RewardInit() override {}
  void RewardLoad() override {}
  void RewardOnReady(bool) override {}
  void RewardOnLoadFailed(const sdk::AdError* obj) override;
  void RewardOnShowFailed(const sdk::AdError* obj) override;
  void InterInit() override {}
  void InterLoad() override {}
  void InterOnReady() override {}
  void InterOnLoadFailed(const sdk::AdError* obj) override;
  void InterOnShowFailed(const sdk::AdError* obj) override;

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
};

}  // namespace tt
