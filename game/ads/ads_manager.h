#pragma once
// The one place the game asks for advertisements. Screens call ShowInterstitial / ShowVideoReward
// and continue in the callback, which always receives the outcome exactly once as (AdEvent,
// AdType); a reward is granted only on AdEvent::ShowSuccess. The manager applies the interstitial
// policy, hands requests to the default network's adapter, funnels every ad event of every
// network through SetStatus (counters, save file, analytics, attribution, notices) and freezes the
// game and fades the sound out while a full-screen ad covers it.
//
//   AdsManager::ShowVideoReward([](AdEvent e, AdType) {
//     if (e == AdEvent::ShowSuccess) GrantReward(); else AdsManager::ShowNotice(e);
//   }, "gameover_x_coin", "default");
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/sequence.h"
#include "engine/sdk/ads/ad_impression.h"
#include "game/ads/ad_enums.h"
#include "game/ads/ads_settings.h"

namespace tt {

class Button;
class GameConfig;
class RectTransform;
class Toggle;
class UserData;

using AdsCallback = std::function<void(AdEvent, AdType)>;
// Analytics parameters in the order they are sent.
using AdsParams = std::vector<std::pair<std::string, std::string>>;

class AdsManager : public Component {
 public:
  // ---- set when the scene is built
  // Networks in use; the first is the default network.
  std::vector<AdMediation> adsNetWork{AdMediation::IRON};
  WeakRef<Button> interstitialButton;
  WeakRef<Button> videoRewarded;
  WeakRef<Toggle> removeAdsToggle;  // test switch that suppresses ads
  bool loadBackupOnInitDone = false;
  // Adapters use the networks' test ad units.
  bool testForceBackup = false;
  std::string testDeviceId;
  float bannerHeight = 68;          // UI units, for the banner areas
  WeakRef<RectTransform> parentTransform;

  // ---- requests
  static void ShowInterstitial(AdsCallback onSuccess, const std::string& placementName, const std::string& itemName,
                               bool forceToShow = false);
  // For binding to a control: only when the configuration forces interstitials everywhere.
  void Ins_ShowInterstitial(const std::string& item);
  static void ShowVideoReward(AdsCallback onSuccess, const std::string& placementName, const std::string& itemName);
  // The player-facing notice for an outcome (a toast or a log line).
  static void ShowNotice(AdEvent adEvent);

  static void InitBanner(BannerPos bannerPos);
  static void DestroyBanner();
  static void ShowBanner();
  static void HideBanner();
  // A zero customPosition places the rectangle at its default edge position.
  static void ShowBannerMediumRectangle(const std::string& placementName, Vec2 customPosition = {});
  static void HideBannerMediumRectangle();
  static void UpdateBannerArea();

  // The start-up sequence: consent check, the default network, banner areas, app-open ads.
  static Sequence DOInit();
  // The player's answer to the consent popup, handed to the networks.
  static void SetConsent(bool consent);
  // The last consent answer given this run (nullopt: not asked yet).
  static std::optional<bool> Consent();

  // The advertising object (and a main-thread dispatcher when the scene has none). The manager
  // adds the network adapters, app-open ads and the in-game placement switchboard to its object.
  static AdsManager* Create();

  // ---- queries
  static AdsManager* instance();
  static AdMediation DefaultMediation();
  static const std::vector<AdMediation>& AdsNetwork();
  static bool IsTimeToShowAds();
  static bool IsTimeToShowAdOpen();
  static bool IsNotShowAds();
  static bool InterIsReady();
  static bool RewardIsReady();
  static bool IsConnected();
  // "Carrier", "Wifi" or "None".
  static std::string InternetStatus();
  static bool IsDebug();
  // The debug switch: verbose network diagnostics (the debug panel sets it).
  static void SetIsDebug(bool on);
  static tt::BannerPos BannerPos();
  static const AdsSettings& Settings();
  static tt::UserData* UserData();
  static tt::GameConfig* GameConfig();
  static bool IsInit();
  static AdEvent LastAdEvent();
  static AdType LastAdType();
  static AdMediation LastMediation();
  // Real time (seconds since start-up) when the last full-screen ad ended: the cool-down clock.
  static double LastTimeShowAd();
  static void SetLastTimeShowAd(double realTime);
  // Successful shows this run.
  static int totalInterSuccess();
  static int totalRewardSuccess();
  static int totalSuccess();
  // Raised for every status report: (type, event, placement, item).
  static Event<AdType, AdEvent, std::string, std::string>& OnStateChanged();

  // ---- reports from the adapters
  static void SetStatus(AdType adType, AdEvent adEvent, const std::string& placementName, const std::string& itemName,
                        AdMediation mediation);
  static void LogImpressionData(AdMediation mediation, const sdk::AdImpression& data, const std::string& adUnitId);
  // Freezes (time scale 0, volume faded out) or resumes the game around a full-screen ad.
  static void PauseApp(bool pause);
  static void SetVolumeFade(float endValue, float duration);
  static void LogEvent(const std::string& eventName, AdsParams params);
  static void LogEvent(AdType adType, AdEvent adEvent, AdsParams params);
  static AdsParams ParamsBase(const std::string& placementName, const std::string& itemName, AdMediation mediation);
  // "AdUnit" -> "ad_unit": the shape analytics parameter values are sent in.
  static std::string RegexString(const std::string& value);

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
};

}  // namespace tt
