#pragma once
// The second network's adapter: interstitial and rewarded ads (the backup when the default network
// fails to load and the configuration allows it), the standard banner when the settings name this
// network, and the medium rectangle game screens can place. Paid reports and banner load failures
// arrive off the main thread and are handed to it through the main-thread dispatcher.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/sequence.h"
#include "engine/sdk/ads/ad_sdk.h"
#include "game/ads/ads_base.h"

namespace tt {

enum class AdBannerPosition : int32_t { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

class AdmobHelper : public AdsBase<AdmobHelper> {
 public:
  static constexpr const char* kNetwork = "ADMOB";

  std::string adRewardUnitId;
  std::string adInterUnitId;

  AdmobHelper() { mediation = AdMediation::ADMOD; }

  static AdmobHelper* instance();
  static bool IsInit();
  static AdEvent StatusAdInter();
  static bool bannerMediumRectangleIsLoaded();

  static Sequence DOInit(bool isDebug, std::function<void()> onInitDone, bool loadOnInitDone);
  static void InitInter();
  static void InitReward();
  static bool InterIsReady();
  static bool RewardIsReady();
  static void ShowInterstitial(AdsCallback onSuccess, const std::string& placementName, const std::string& itemName);
  static void ShowRewarded(AdsCallback onSuccess, const std::string& placementName, const std::string& itemName);

  static void InitBanner(BannerPos bannerPos);
  static void LoadBanner();
  static void DestroyBanner();
  static void HideBanner();
  static void ShowBanner();
  static bool BannerIsVisible();

  static void ShowBannerMediumRectangle(const std::string& placement, Vec2 customPosition);
  static void ShowBannerMediumRectangle(AdBannerPosition position, const std::string& placement, Vec2 customPosition,
                                        const std::string& adRectangleUnitId);
  static void HideBannerMediumRectangle();
  static bool BannerMediumRectangleIsVisible();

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

  // The published sample units used in test mode (the built-in test network fills them).
  static constexpr const char* kSampleInterUnit = "sample-interstitial";
  static constexpr const char* kSampleRewardUnit = "sample-rewarded";

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static void OnPaidEvent(const sdk::AdImpression& report);
  std::string LoadFailDetail(const sdk::AdError* error) const;

  // The shared steps reach the full-screen ad of a kind, once it is set up, through this.
  friend class AdsBase<AdmobHelper>;
  static sdk::FullScreenAd* FullScreen(AdType type);
};

}  // namespace tt
