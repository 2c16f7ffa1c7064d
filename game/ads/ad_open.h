#pragma once
// App-open ads: a full-screen ad that covers the game when it starts and, under the manager's
// rules, when the player comes back to it. One ad is held at a time, for at most 3.5 hours; it is
// reloaded after every show, and every step is reported to the manager's funnel.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/sdk/ads/ad_sdk.h"
#include "game/ads/ad_enums.h"

namespace tt {

class AdOpen : public Component {
 public:
  static constexpr const char* TAG = "ADOPEN ";
  static constexpr double kMaxAgeSeconds = 3.5 * 3600;

  AdMediation mediation = AdMediation::APPOPEN;
  bool useAdmobTestAdUnitId = false;
  int idTierIndex = 0;

  static AdOpen* instance();
  static bool IsInit();
  static const std::string& adUnitId();
  static const std::string& placementName();
  // Real time the held ad finished loading (the SDK's clock).
  static double LastTimeLoaded();
  static void SetLastTimeLoaded(double realTime);
  static AdEvent Status();

  static void DOInit(std::function<void()> callback);
  static bool IsReady();
  static void Load(bool reset, std::function<void()> callback);
  static void ShowOpenAdIfAvailable(const std::string& placement);
  static void Show(const std::string& placement);
  static void DestroyAd();
  static bool HasAd();

  void OnClose();
  void OnShowFailed(const sdk::AdError& error);
  void HandleAdDidPresentFullScreenContent();
  void HandleAdDidRecordImpression();
  void HandlePaidEvent(const sdk::AdImpression* adValue);

  static constexpr const char* kSampleUnit = "sample-app-open";

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace tt
