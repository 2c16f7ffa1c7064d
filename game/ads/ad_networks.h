#pragma once
// The ads manager's side of the network adapters: readiness, shows, banners, start-up and the
// outside services the funnel reports to. Kept apart from the manager so its policy reads on its
// own and the adapters can be swapped without touching it.
#include <string>

#include "engine/core/math.h"
#include "engine/core/sequence.h"
#include "engine/sdk/ads/ad_impression.h"
#include "game/ads/ads_manager.h"
#include "game/bus/event_param.h"

namespace tt {

struct AdNetworks {
  static bool InterIsReady(AdMediation net);
  static bool RewardIsReady(AdMediation net);
  static void ShowInterstitial(AdMediation net, AdsCallback onSuccess, const std::string& placement, const std::string& item);
  static void ShowRewarded(AdMediation net, AdsCallback onSuccess, const std::string& placement, const std::string& item);

  static bool IsConnected();
  static std::string InternetStatus();
  static bool IsDebug();
  static void SetIsDebug(bool on);

  static void InitBanner(AdMediation net, BannerPos pos);
  static void DestroyBanner(AdMediation net);
  static void ShowBanner(AdMediation net);
  static void HideBanner(AdMediation net);
  static void ShowBannerMediumRectangle(const std::string& placement, Vec2 customPosition);
  static void HideBannerMediumRectangle();
  static void UpdateBannerArea(AdsManager* manager);

  static Sequence CheckTrackingConsent();
  static Sequence InitNetwork(AdMediation net, bool isDebug);
  static void InitAppOpen();
  static void SetConsent(bool consent);
  static void LoadBackup(AdType type);
  static void ListenBackFromStore(AdsManager* manager, bool listen);
  static void BackFromStoreHandler(const EventParam&);
  static void OnApplicationPause(bool paused);
  // Whether a freeze that began at pausedAt has outlived any ad that could explain it.
  static bool PauseExpired(double pausedAt, double now);
  // The freeze was lifted without the ad's word: callers still waiting are told.
  static void OnPauseExpired();

  static void LogAnalytics(const std::string& eventName, const AdsParams& params);
  static void LogAppsFlyer(AdType type, AdEvent event, const std::string& placement, const std::string& item,
                           const std::string& internet);
  static void LogImpression(AdMediation mediation, const sdk::AdImpression& data, const std::string& adUnitId);
};

}  // namespace tt
