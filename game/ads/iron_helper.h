#pragma once
// The default network's adapter: initialises the mediation SDK with the application key, keeps one
// interstitial and one rewarded video loaded, shows them on the manager's request, serves the
// banner when the settings name this network, and forwards impression revenue to attribution.
#include <memory>
#include <string>

#include "engine/sdk/ads/ad_sdk.h"
#include "game/ads/ads_base.h"

namespace tt {

class IronHelper : public AdsBase<IronHelper> {
 public:
  static constexpr const char* kNetwork = "IRON";

  IronHelper() { mediation = AdMediation::IRON; }

  static IronHelper* instance();
  static const std::string& appKey();
  static bool BannerIsInit();

  static void Init(bool isDebug);
  static bool InterIsReady();
  static bool RewardIsReady();
  static void ShowInterstitial(AdsCallback onSuccess, const std::string& placementName, const std::string& itemName);
  static void ShowRewarded(AdsCallback onSuccess, const std::string& placementName, const std::string& itemName);
  static void SetConsent(bool consent);

  static void InitBanner(BannerPos pos);
  static void LoadBanner();
  static void DestroyBanner();
  static void HideBanner();
  static void ShowBanner();
  static bool BannerIsVisible();

  static void SendEventAF(const sdk::AdImpression& data);
  void OnAdEvent(AdType type, const std::string& eventName);
  void ImpressionSuccessEvent(const sdk::AdImpression& impressionData);

  void RewardInit() override;
  void RewardLoad() override;
  void RewardOnReady(bool avaiable) override;
  void RewardOnLoadFailed(const sdk::AdError* obj) override;
  void RewardOnShowFailed(const sdk::AdError* obj) override;
  void InterInit() override;
  void InterLoad() override;
  void InterOnReady() override;
  void InterOnLoadFailed(const sdk::AdError* obj) override;
  void InterOnShowFailed(const sdk::AdError* obj) override;

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  AdsParams ErrorParams(const sdk::AdError* error) const;
  void ListenForAnalytics(sdk::FullScreenAd& ad, AdType type);

  // The shared steps reach the full-screen ad of a kind, once it is set up, through this.
  friend class AdsBase<IronHelper>;
  static sdk::FullScreenAd* FullScreen(AdType type);
};

}  // namespace tt
