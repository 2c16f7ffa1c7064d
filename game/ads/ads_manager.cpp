/*
 * Decides whether an interstitial, a rewarded video or an app-open ad may be shown, passes
 * requests to the first network in adsNetWork, and books what happens. A request starts DOInit if
 * that has not run, checks the policy, reports Show through SetStatus, and then either hands its
 * callback to AdNetworks or answers it at once. SetStatus turns outcomes into counters, the
 * cool-down clock, a save, analytics and OnStateChanged, and the policy checks read that state
 * back on the next request. The shared state sits in ManagerStatics, though requests and reports
 * also need a manager that Awake has registered.
 */
#include "game/ads/ads_manager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>

#include "engine/audio/audio_listener.h"
#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"
#include "engine/sdk/ads/ad_sdk.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"
#include "game/ads/ad_networks.h"
#include "game/ads/ad_open.h"
#include "game/ads/admob_helper.h"
#include "game/ads/adverty_helper.h"
#include "game/ads/iron_helper.h"
#include "game/ads/max_helper.h"
#include "game/util/main_thread_dispatcher.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/data/data_hooks.h"
#include "game/data/data_manager.h"
#include "game/data/game_config.h"
#include "game/data/user_data.h"
#include "game/ui/ui_toast.h"

namespace tt {

namespace {

constexpr const char* kTag = "[AdsManager] ";
constexpr const char* kMissing = "[AdsManager] AdsManager object is NULL --> please add it to the first scene";

// State behind the static methods, kept with the current App rather than in the component, so the
// counters and the cool-down clock outlast a destroyed manager.
struct ManagerStatics {
  WeakRef<AdsManager> instance;
  bool isInit = false;
  bool initRunning = false;
  // Tells an unset clock from a set one. lastTimeShowAd cannot do that itself, because zero and
  // negative times are valid: a first read 3 seconds after start-up stores 3 - 600 = -597.
  bool hasLastTime = false;
  double lastTimeShowAd = 0;
  int totalInterSuccess = 0, totalRewardSuccess = 0, totalSuccess = 0;
  AdEvent lastAdEvent = AdEvent::Load;
  AdType lastAdType = AdType::Inter;
  AdMediation lastMediation = AdMediation::NONE;
  bool isTimeToShowAds = true, isTimeToShowAdOpen = true;
  bool interToReward = false, rewardToInter = false;
  std::unique_ptr<tt::UserData> fallbackUser;
  std::unique_ptr<tt::GameConfig> fallbackConfig;
  Event<AdType, AdEvent, std::string, std::string> onStateChanged;
  // Returned by AdsNetwork when there is no manager. That method returns a reference, so the empty
  // list needs a lasting home.
  std::vector<AdMediation> emptyNetworks;
  std::optional<bool> consent;
  bool paused = false;
  // Real time of the latest PauseApp(true), which Update compares with the present to notice an ad
  // that gave no word.
  double pausedAt = 0;
  SubscriptionId vipSub = 0, removedAdsSub = 0;
};

ManagerStatics& S() { return App::Current().Statics<ManagerStatics>(); }

double Now() { return Time::realtimeSinceStartup(); }

// The unsigned char parameter matters: std::tolower has undefined behaviour for a negative char,
// which a byte of UTF-8 text can be.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

std::string OrDefault(const std::string& s) { return s.empty() ? "default" : s; }

// Runs a game callback behind a guard: an empty one is skipped, and a std::exception thrown by it
// is logged and goes no further. Otherwise it would reach the catch block of the request methods,
// which would answer the same callback a second time.
void Answer(const AdsCallback& cb, AdEvent e, AdType t) {
  if (!cb) return;
  try {
    cb(e, t);
  } catch (const std::exception& ex) {
    Log::Error(std::string(kTag) + "Exception: " + ex.what());
  }
}

}  // namespace

// Returns the registered manager if there is one, so repeated calls add nothing. Otherwise the
// dispatcher is made first, and the new manager becomes visible through instance() once its Awake
// has run.
AdsManager* AdsManager::Create() {
  if (auto* m = instance()) return m;
  if (!MainThreadDispatcher::Exists()) {
    auto* d = GameObject::Create("MainThreadDispatcher")->AddComponent<MainThreadDispatcher>();
    d->dontDestroyOnLoad = true;
  }
  return GameObject::Create("AdsManager")->AddComponent<AdsManager>();
}

// ---- queries

AdsManager* AdsManager::instance() { return S().instance.get(); }

AdMediation AdsManager::DefaultMediation() {
  auto* m = instance();
  if (!m || m->adsNetWork.empty()) return AdMediation::NONE;
  return m->adsNetWork.front();
}

const std::vector<AdMediation>& AdsManager::AdsNetwork() {
  auto* m = instance();
  return m ? m->adsNetWork : S().emptyNetworks;
}

// Falls back to an in-memory record while the data layer has none, so callers get counters and
// flags instead of null. The fallback is created once and kept, but a later call switches to
// DataManager's record as soon as that exists, so the pointer should not be held for long.
tt::UserData* AdsManager::UserData() {
  if (auto* u = DataManager::UserData()) return u;
  auto& s = S();
  if (!s.fallbackUser) s.fallbackUser = std::make_unique<tt::UserData>();
  return s.fallbackUser.get();
}

tt::GameConfig* AdsManager::GameConfig() {
  if (auto* c = DataManager::GameConfig()) return c;
  auto& s = S();
  // These values apply while DataManager has no configuration: a cool-down of 15 seconds for
  // interstitials and for app-open ads, and a wait above zero, which is what lets DOInit start
  // app-open ads.
  if (!s.fallbackConfig) {
    s.fallbackConfig = std::make_unique<tt::GameConfig>();
    s.fallbackConfig->SetTimePlayToShowOpenAd(15);
    s.fallbackConfig->SetTimePlayToShowAd(15);
    s.fallbackConfig->SetTimePlayToShowAdReduce(0);
    s.fallbackConfig->SetTimeToWaitOpenAd(5);
  }
  return s.fallbackConfig.get();
}

double AdsManager::LastTimeShowAd() {
  auto& s = S();
  // The clock starts ten minutes back, so the first interstitial of a run is allowed at once.
  if (!s.hasLastTime) {
    s.lastTimeShowAd = Now() - 600;
    s.hasLastTime = true;
  }
  return s.lastTimeShowAd;
}

void AdsManager::SetLastTimeShowAd(double realTime) {
  S().lastTimeShowAd = realTime;
  S().hasLastTime = true;
}

// A removeAdsToggle wired in the scene overrides the player's record in both directions: while it
// is off, ads are allowed even for a VIP. Without a toggle, either VIP or removed ads is enough to
// suppress them.
bool AdsManager::IsNotShowAds() {
  if (auto* m = instance())
    if (auto* t = m->removeAdsToggle.get()) return t->isOn();
  auto* u = UserData();
  return u && (u->isVIP() || u->isRemovedAds());
}

bool AdsManager::IsTimeToShowAds() {
  auto& s = S();
  auto* u = UserData();
  auto* c = GameConfig();
  if (!u || !c) return s.isTimeToShowAds;
  // Real time is used, so the cool-down keeps running while PauseApp holds the time scale at 0.
  // Reaching the limit exactly is enough: with timePlayToShowAd at 15 and the last ad at 100, the
  // answer is no at 114.9 and yes at 115.
  const double elapsed = Now() - LastTimeShowAd();
  s.isTimeToShowAds = !IsNotShowAds() && float(c->timePlayToShowAd()) <= elapsed;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", elapsed);
  Log::Debug(std::string(kTag) + "isTimeToShowAds:  " + (s.isTimeToShowAds ? "True" : "False") + " - totalTimePlay: " +
             buf + " - timePlayToShowAds: " + std::to_string(c->timePlayToShowAd()) +
             " - totalSuccess: " + std::to_string(s.totalSuccess));
  return s.isTimeToShowAds;
}

bool AdsManager::IsTimeToShowAdOpen() {
  auto& s = S();
  auto* u = UserData();
  auto* c = GameConfig();
  if (!u || !c) return s.isTimeToShowAdOpen;
  bool answer;
  const bool fullScreen = s.lastAdType == AdType::Reward || s.lastAdType == AdType::Inter || s.lastAdType == AdType::AppOpen;
  // Close counts as on screen too. After a full-screen ad closes, this branch keeps app-open ads
  // back until SetStatus records another non-banner event, such as Load, in lastAdEvent.
  const bool onScreen = s.lastAdEvent == AdEvent::ShowStart || s.lastAdEvent == AdEvent::ShowSuccess || s.lastAdEvent == AdEvent::Close;
  // The first match wins: suppressed ads beat everything, the adInterOrRewardClicked flag beats
  // both the on-screen check and the cool-down, and the cool-down is consulted last.
  if (IsNotShowAds()) {
    answer = false;
  } else if (DataManager::flags().adInterOrRewardClicked) {
    answer = true;
  } else if (fullScreen && onScreen) {
    Log::Warning(std::string(kTag) + "is " + EnumName(s.lastAdType) + " is " + EnumName(s.lastAdEvent) + " --> return");
    answer = false;
  } else {
    answer = float(c->timePlayToShowOpenAd()) <= Now() - LastTimeShowAd();
  }
  s.isTimeToShowAdOpen = answer;
  return answer;
}

// Ready means that at least one of the three networks holds an ad. A request goes to the default
// network alone, so it can be answered with ShowNotAvailable even while this is true.
bool AdsManager::InterIsReady() { return AdNetworks::InterIsReady(AdMediation::IRON) || AdNetworks::InterIsReady(AdMediation::MAX) || AdNetworks::InterIsReady(AdMediation::ADMOD); }
bool AdsManager::RewardIsReady() { return AdNetworks::RewardIsReady(AdMediation::IRON) || AdNetworks::RewardIsReady(AdMediation::MAX) || AdNetworks::RewardIsReady(AdMediation::ADMOD); }
bool AdsManager::IsConnected() { return AdNetworks::IsConnected(); }
std::string AdsManager::InternetStatus() { return AdNetworks::InternetStatus(); }
bool AdsManager::IsDebug() { return AdNetworks::IsDebug(); }
void AdsManager::SetIsDebug(bool on) { AdNetworks::SetIsDebug(on); }
tt::BannerPos AdsManager::BannerPos() { return Settings().bannerPosition; }
const AdsSettings& AdsManager::Settings() { return AdsSettings::Instance(); }
bool AdsManager::IsInit() { return S().isInit; }
AdEvent AdsManager::LastAdEvent() { return S().lastAdEvent; }
AdType AdsManager::LastAdType() { return S().lastAdType; }
AdMediation AdsManager::LastMediation() { return S().lastMediation; }
int AdsManager::totalInterSuccess() { return S().totalInterSuccess; }
int AdsManager::totalRewardSuccess() { return S().totalRewardSuccess; }
int AdsManager::totalSuccess() { return S().totalSuccess; }
Event<AdType, AdEvent, std::string, std::string>& AdsManager::OnStateChanged() { return S().onStateChanged; }
std::optional<bool> AdsManager::Consent() { return S().consent; }

// ---- requests

void AdsManager::ShowInterstitial(AdsCallback onSuccess, const std::string& placementName, const std::string& itemName,
                                  bool forceToShow) {
  // Without a manager there is no object to run DOInit on and no network list, so the request is
  // answered straight away and nothing goes through SetStatus.
  if (!instance()) {
    Log::Error(kMissing);
    Answer(onSuccess, AdEvent::ShowNotAvailable, AdType::Inter);
    return;
  }
  auto& s = S();
  try {
    // The request does not wait for the sequence it starts. The code below runs at once, so a
    // request made before the network has an ad is answered with ShowNotAvailable.
    if (!s.isInit && !s.initRunning) instance()->StartSequence(DOInit());
    s.interToReward = GameConfig()->forceInterToReward;
    const bool timeOk = IsTimeToShowAds();
    Log::Debug(std::string(kTag) + "ShowInterstitial IRON: " + (AdNetworks::InterIsReady(AdMediation::IRON) ? "True" : "False") +
               " MAX: " + (AdNetworks::InterIsReady(AdMediation::MAX) ? "True" : "False") +
               " ADMOD: " + (AdNetworks::InterIsReady(AdMediation::ADMOD) ? "True" : "False") + " LastAdEvent: " +
               EnumName(s.lastAdEvent) + " IsTimeToShowAds: " + (timeOk ? "True" : "False") +
               " totalSuccess: " + std::to_string(s.totalSuccess));
    // forceToShow lifts the cool-down but not the removal of ads. IsTimeToShowAds is false in both
    // cases, hence the separate IsNotShowAds test. This refusal skips SetStatus, so it leaves no
    // trace in lastAdEvent or analytics.
    if ((!timeOk && !forceToShow) || IsNotShowAds()) {
      Answer(onSuccess, AdEvent::ShowNotTime, AdType::Inter);
      return;
    }
    const double ratio = Settings().ratioInterPerReward;
    // Trades the interstitial for a rewarded video once interstitials reach the ratio. Adding 1.0
    // avoids a division by zero, and 0.001 keeps an exact match from falling just short. With a
    // ratio of 2, two interstitials and no reward give 2.001 / 1, so a video is requested. After
    // that reward 2.001 / 2 is below 2, and interstitials go on until four have succeeded, when
    // 4.001 / 2 reaches it again.
    if (ratio > 0 && (s.totalInterSuccess + 0.001) / (s.totalRewardSuccess + 1.0) >= ratio) {
      Log::Info(std::string(kTag) + "ShowInterstitial RatioInterPerReward " + std::to_string(s.totalInterSuccess) + "/" +
                std::to_string(s.totalRewardSuccess));
      ShowVideoReward(std::move(onSuccess), placementName, placementName);
      return;
    }
    const AdMediation net = DefaultMediation();
    SetStatus(AdType::Inter, AdEvent::Show, placementName, itemName, net);
    const std::string placement = OrDefault(placementName), item = OrDefault(itemName);
    // Once moved, the callback belongs to the adapter, so this path must return without answering
    // it. A default network other than IRON or MAX ends in ShowNotAvailable below.
    if ((net == AdMediation::IRON || net == AdMediation::MAX) && AdNetworks::InterIsReady(net)) {
      Log::Info(std::string(kTag) + "ShowInterstitial " + EnumName(net) + " -> " + placement);
      AdNetworks::ShowInterstitial(net, std::move(onSuccess), placement, item);
      return;
    }
    if (net != AdMediation::IRON && net != AdMediation::MAX)
      Log::Warning(std::string(kTag) + "ShowInterstitial " + EnumName(net) + " NOT SUPPORT");
    // The callback runs before the status is reported, so code inside it still sees Show as
    // LastAdEvent.
    Answer(onSuccess, AdEvent::ShowNotAvailable, AdType::Inter);
    SetStatus(AdType::Inter, AdEvent::ShowNotAvailable, placement, item, net);
  } catch (const std::exception& e) {
    Log::Error(std::string(kTag) + "ShowInterstitial Exception: " + e.what());
    Answer(onSuccess, AdEvent::ShowFailed, AdType::Inter);
  }
}

void AdsManager::Ins_ShowInterstitial(const std::string& item) {
  // A bound control does nothing unless the configuration asks for it. The cool-down still
  // applies, since forceToShow is passed as false.
  if (!GameConfig()->forceInterEverywhere) return;
  ShowInterstitial(nullptr, "forceInterEverywhere", item, false);
}

void AdsManager::ShowVideoReward(AdsCallback onSuccess, const std::string& placementName, const std::string& itemName) {
  if (!instance()) {
    Log::Error(kMissing);
    Answer(onSuccess, AdEvent::ShowNotAvailable, AdType::Reward);
    return;
  }
  auto& s = S();
  try {
    if (!s.isInit && !s.initRunning) instance()->StartSequence(DOInit());
    // IsTimeToShowAds is evaluated here for the log and its result blocks nothing: neither the
    // cool-down nor removed ads hold a rewarded video back.
    Log::Debug(std::string(kTag) + "ShowVideoReward IRON: " + (AdNetworks::RewardIsReady(AdMediation::IRON) ? "True" : "False") +
               " MAX: " + (AdNetworks::RewardIsReady(AdMediation::MAX) ? "True" : "False") +
               " IsTimeToShowAds: " + (IsTimeToShowAds() ? "True" : "False"));
    s.rewardToInter = GameConfig()->forceRewardToInter;
    const AdMediation net = DefaultMediation();
    SetStatus(AdType::Reward, AdEvent::Show, placementName, itemName, net);
    const std::string placement = OrDefault(placementName), item = OrDefault(itemName);
    if ((net == AdMediation::IRON || net == AdMediation::MAX) && AdNetworks::RewardIsReady(net)) {
      AdNetworks::ShowRewarded(net, std::move(onSuccess), placement, item);
      return;
    }
    Log::Info(std::string(kTag) + "ShowVideoReward " + EnumName(net) + " -> not available");
    Answer(onSuccess, AdEvent::ShowNotAvailable, AdType::Reward);
    SetStatus(AdType::Reward, AdEvent::ShowNotAvailable, placement, item, net);
  } catch (const std::exception& e) {
    Log::Error(std::string(kTag) + "ShowVideoReward Exception: " + e.what());
    // A caller that passes this event on to ShowNotice gets a message for the player, whereas
    // ShowFailed, the interstitial counterpart, falls into its silent default case.
    Answer(onSuccess, AdEvent::Exception, AdType::Reward);
  }
}

void AdsManager::ShowNotice(AdEvent adEvent) {
  auto toast = [](const char* text) {
    // Without the toast (tests, early start-up) the notice still reaches the log.
    if (UIToast::instance()) UIToast::ShowNotice(text);
    else Log::Info(std::string(kTag) + "notice: " + text);
  };
  switch (adEvent) {
    case AdEvent::ShowStart: Log::Info("Time to show ADs!"); break;
    case AdEvent::ShowSuccess: Log::Info("Show Ads success!"); break;
    case AdEvent::ShowNoInternet: toast("Please check your internet connection...!"); break;
    case AdEvent::ShowNotAvailable: toast("Video not ready, please try again...!"); break;
    case AdEvent::Exception: toast("Something wrong, please try again...!"); break;
    default: break;
  }
}

// ---- banners

void AdsManager::InitBanner(tt::BannerPos bannerPos) {
  if (!instance()) {
    Log::Error(kMissing);
    return;
  }
  AdNetworks::InitBanner(Settings().useBanner, bannerPos);
}
void AdsManager::DestroyBanner() { AdNetworks::DestroyBanner(Settings().useBanner); }
void AdsManager::ShowBanner() { AdNetworks::ShowBanner(Settings().useBanner); }
void AdsManager::HideBanner() { AdNetworks::HideBanner(Settings().useBanner); }
void AdsManager::ShowBannerMediumRectangle(const std::string& placementName, Vec2 customPosition) {
  AdNetworks::ShowBannerMediumRectangle(placementName, customPosition);
}
void AdsManager::HideBannerMediumRectangle() { AdNetworks::HideBannerMediumRectangle(); }

// Refreshes the banner areas after something that may change them: the end of DOInit, the test
// toggle, a VIP or removed-ads change, or a call through the data layer's hook. With no banner
// network chosen there is nothing to refresh.
void AdsManager::UpdateBannerArea() {
  auto* m = instance();
  if (!m || Settings().useBanner == AdMediation::NONE) return;
  AdNetworks::UpdateBannerArea(m);
}

// ---- start-up

Sequence AdsManager::DOInit() {
  // Create registers the manager from its Awake, so the second check tells whether that worked.
  if (!instance()) Create();
  if (!instance()) {
    Log::Error(kMissing);
    co_return;
  }
  auto& s = S();
  if (s.isInit || s.initRunning) co_return;
  // Set before the first co_await, because requests can arrive while this sequence is suspended,
  // and a DOInit started by one of them would otherwise initialise the network a second time.
  s.initRunning = true;
  co_await WaitEndOfFrame{};
  // Keep this ahead of InitNetwork: the network is not started until the consent check has
  // finished.
  co_await AdNetworks::CheckTrackingConsent();
  const AdMediation net = DefaultMediation();
  Log::Info(std::string(kTag) + "Init " + EnumName(net));
  if (net == AdMediation::IRON || net == AdMediation::MAX || net == AdMediation::ADMOD) {
    co_await AdNetworks::InitNetwork(net, IsDebug());
    co_await WaitSeconds{0.25};
  } else {
    // An unsupported network does not stop the sequence. Banner areas and app-open ads are still
    // set up and isInit becomes true, so later requests do not start it again.
    Log::Error(std::string(kTag) + "Init " + EnumName(net) + " NOT SUPPORT");
  }
  UpdateBannerArea();
  if (GameConfig()->timeToWaitOpenAd() > 0) AdNetworks::InitAppOpen();
  auto& st = S();
  st.isInit = true;
  st.initRunning = false;
}

void AdsManager::SetConsent(bool consent) {
  S().consent = consent;
  AdNetworks::SetConsent(consent);
  Log::Info(std::string(kTag) + "SetConsent " + (consent ? "True" : "False"));
}

// ---- reports

void AdsManager::SetStatus(AdType adType, AdEvent adEvent, const std::string& placementName, const std::string& itemName,
                           AdMediation mediation) {
  if (!instance()) return;
  auto* user = UserData();
  if (!user) return;
  auto& s = S();
  try {
    // Banner events skip this block. They would otherwise overwrite lastAdEvent and lastAdType,
    // from which IsTimeToShowAdOpen judges whether a full-screen ad is up. They are still raised
    // and logged below.
    if (adType != AdType::Banner) {
      if (adEvent == AdEvent::ShowSuccess && (adType == AdType::Reward || adType == AdType::Inter)) {
        // The counters go up before ad_success is logged, so the event already includes this ad:
        // the first success of a run is sent with in_session 1. The save comes after them, so the
        // new totals are in the record by then.
        SetLastTimeShowAd(Now());
        ++s.totalSuccess;
        if (adType == AdType::Reward) {
          ++s.totalRewardSuccess;
          user->SetTotalAdRewarded(user->TotalAdRewarded() + 1);
        } else {
          ++s.totalInterSuccess;
          user->SetTotalAdInterstitial(user->TotalAdInterstitial() + 1);
        }
        LogEvent("ad_success", ParamsBase(placementName, itemName, mediation));
        DataManager::Save(true);
        ShowNotice(AdEvent::ShowSuccess);
      }
      // Closing restarts the cool-down, so time spent on the ad does not count towards it. A
      // success at 100 and a close at 130, with a limit of 15 seconds, allow the next interstitial
      // from 145.
      if (adEvent == AdEvent::Close) SetLastTimeShowAd(Now());
      if (adType == AdType::Reward &&
          (adEvent == AdEvent::ShowNoInternet || adEvent == AdEvent::ShowNotAvailable || adEvent == AdEvent::ShowStart))
        ShowNotice(adEvent);
      // Turns to ADMOD when another network has nothing to offer, provided ADMOD is listed in
      // adsNetWork. Leaving out ADMOD's own events keeps a failed backup load from asking for yet
      // another one.
      if (adEvent == AdEvent::LoadNotAvaiable && mediation != AdMediation::ADMOD && GameConfig()->adUseBackup) {
        const auto& nets = AdsNetwork();
        if (std::find(nets.begin(), nets.end(), AdMediation::ADMOD) != nets.end()) AdNetworks::LoadBackup(adType);
      }
      // Written before the event is raised below, so OnStateChanged listeners that ask for
      // LastAdEvent see the event they are being told about.
      s.lastAdEvent = adEvent;
      s.lastAdType = adType;
      s.lastMediation = mediation;
      if (adEvent == AdEvent::Load)
        Log::Debug(std::string(kTag) + "SetStatus " + EnumName(mediation) + " " + EnumName(adType) + " " + EnumName(adEvent));
    }
    s.onStateChanged.Raise(adType, adEvent, placementName, itemName);
    LogEvent(adType, adEvent, ParamsBase(placementName, itemName, mediation));
    AdNetworks::LogAppsFlyer(adType, adEvent, Lower(placementName), Lower(itemName), Lower(InternetStatus()));
  } catch (const std::exception& e) {
    Log::Error(std::string(kTag) + "SetStatus Exception: " + e.what());
  }
}

void AdsManager::LogImpressionData(AdMediation mediation, const sdk::AdImpression& data, const std::string& adUnitId) {
  AdNetworks::LogImpression(mediation, data, adUnitId);
}

void AdsManager::PauseApp(bool pause) {
  auto& s = S();
  // A second ad that failed to show must not wake the game under the one still on screen.
  if (!pause && sdk::AdSdk::Current().IsShowingFullScreen()) {
    Log::Info(std::string(kTag) + "PauseApp(false) while an ad is on screen: the game stays paused");
    return;
  }
  s.paused = pause;
  if (pause) {
    // A repeated PauseApp(true) moves this forward, so the wait measured by Update starts again
    // from the latest pause.
    s.pausedAt = Now();
    SetVolumeFade(0, 0.25f);
    Time::SetTimeScale(0);
  } else {
    Time::SetTimeScale(1);
    SetVolumeFade(1, 1.f);
  }
}

void AdsManager::SetVolumeFade(float endValue, float duration) {
  // The earlier fade is killed by its id first, or two tweens would drive the volume at once when
  // an ad closes soon after it opened. PauseApp sets the time scale to 0 right after starting a
  // fade, so the tween must not depend on scaled time; SetUpdate(true) is there for that.
  Tweens::Kill("SetVolumeFade", true);
  To<float>([] { return AudioListener::volume(); }, [](float v) { AudioListener::SetVolume(v); }, endValue, duration)
      .SetId("SetVolumeFade")
      .SetUpdate(true);
}

void AdsManager::LogEvent(const std::string& eventName, AdsParams params) {
  // An empty list is replaced by the base set, so the event still carries the session and ad
  // totals.
  if (params.empty()) params = ParamsBase("default", "default", AdMediation::NONE);
  AdNetworks::LogAnalytics(eventName, params);
}

void AdsManager::LogEvent(AdType adType, AdEvent adEvent, AdsParams params) {
  // The event name is built from the two enum names in lower case, for example ad_inter_close.
  LogEvent(Lower("ad_" + EnumName(adType) + "_" + EnumName(adEvent)), std::move(params));
}

AdsParams AdsManager::ParamsBase(const std::string& placementName, const std::string& itemName, AdMediation mediation) {
  auto* u = UserData();
  // Read once and used for the separate fields as well as the sum, so they agree: 3 interstitials
  // and 2 rewarded videos give a total of 5. These come from the player's record, while in_session
  // counts successes in this run.
  const int64_t inter = u ? u->TotalAdInterstitial() : 0, rewarded = u ? u->TotalAdRewarded() : 0;
  return {{"internet", InternetStatus()},
          {"in_session", std::to_string(S().totalSuccess)},
          {"session", std::to_string(u ? u->Session() : 0)},
          {"ad_interstitial", std::to_string(inter)},
          {"ad_rewarded", std::to_string(rewarded)},
          {"ad_platform", EnumName(mediation)},
          {"placement", Lower(placementName)},
          {"item", Lower(itemName)},
          {"total", std::to_string(inter + rewarded)}};
}

// Each capital is judged by the character before it in the input, so a run of capitals is split
// letter by letter: "MAXAds" becomes "m_a_x_ads". The first character gets no underscore, nor does
// a capital after a space or a hyphen.
std::string AdsManager::RegexString(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    const unsigned char c = value[i];
    // "\B[A-Z]": a capital that follows a word character.
    if (std::isupper(c) && i > 0) {
      const unsigned char p = value[i - 1];
      if (std::isalnum(p) || p == '_') out += '_';
    }
    out += char(std::tolower(c));
  }
  // The dotless i (U+0131) that Turkish casing produces becomes a plain i.
  for (size_t pos; (pos = out.find("\xC4\xB1")) != std::string::npos;) out.replace(pos, 2, "i");
  return out;
}

// ---- lifecycle

void AdsManager::Awake() {
  auto& s = S();
  // A second manager, such as one from a scene loaded again, removes its whole object before it
  // touches the shared reference or the hooks.
  if (s.instance && s.instance.get() != this) {
    GameObject::Destroy(gameObject());
    return;
  }
  // Registered before the components below are added, so that their start-up code can already find
  // the manager through instance().
  s.instance = this;
  GameObject::DontDestroyOnLoad(gameObject());
  // The advertising object carries the network adapters, app-open ads and placements.
  GameObject* go = gameObject();
  // A helper already placed on the object is kept as it is; adding another without this check
  // would leave two of the same adapter side by side.
  if (!go->GetComponent<IronHelper>()) go->AddComponent<IronHelper>();
  if (!go->GetComponent<AdmobHelper>()) go->AddComponent<AdmobHelper>();
  if (!go->GetComponent<MaxHelper>()) go->AddComponent<MaxHelper>();
  if (!go->GetComponent<AdOpen>()) go->AddComponent<AdOpen>();
  if (!go->GetComponent<AdvertyHelper>()) go->AddComponent<AdvertyHelper>();
  // The data layer asks for rewarded videos and banner updates through its hooks.
  auto& rewarded = RewardedHooks::Current();
  // The hook reduces the outcome to a success flag plus the event's number, which showNotice below
  // turns back into an AdEvent.
  rewarded.showRewarded = [](const std::string& placement, const std::string& item, std::function<void(bool, int)> done) {
    ShowVideoReward([done](AdEvent e, AdType) { if (done) done(e == AdEvent::ShowSuccess, int(e)); }, placement, item);
  };
  rewarded.showNotice = [](int e) { ShowNotice(AdEvent(e)); };
  DataHooks::Current().updateBannerArea = [] { UpdateBannerArea(); };
}

void AdsManager::Start() {
  if (auto* b = interstitialButton.get())
    b->onClick.AddListener(this, [] {
      // Moves the clock back, so a test click gets past a cool-down of up to 180 seconds.
      // ShowInterstitial still refuses if ads are suppressed.
      SetLastTimeShowAd(LastTimeShowAd() - 180);
      ShowInterstitial([](AdEvent e, AdType) { Log::Warning("Test Interstitial: " + EnumName(e)); }, "default", "default");
    });
  if (auto* b = videoRewarded.get())
    b->onClick.AddListener(this, [] {
      SetLastTimeShowAd(LastTimeShowAd() - 60);
      ShowVideoReward([](AdEvent e, AdType) { Log::Warning("Test VideoReward: " + EnumName(e)); }, "default", "default");
    });
  if (auto* t = removeAdsToggle.get()) t->onValueChanged.AddListener(this, [](bool) { UpdateBannerArea(); });
  auto& s = S();
  // VIP and removed ads both feed IsNotShowAds, so a change of either refreshes the banner areas.
  // The ids are stored for OnDestroy to unsubscribe with.
  s.vipSub = tt::UserData::OnVIPChanged().Subscribe(this, [](bool) {
    Log::Info("UserData_OnVIPChanged");
    UpdateBannerArea();
  });
  s.removedAdsSub = tt::UserData::OnRemovedAdsChanged().Subscribe(this, [](bool) {
    Log::Info("OnRemovedAdsChanged");
    UpdateBannerArea();
  });
}

void AdsManager::OnEnable() { AdNetworks::ListenBackFromStore(this, true); }
void AdsManager::OnDisable() { AdNetworks::ListenBackFromStore(this, false); }

void AdsManager::OnDestroy() {
  auto& s = S();
  // Awake destroys a duplicate manager, whose OnDestroy runs too. This test keeps it from
  // unsubscribing and clearing hooks that belong to the live one.
  if (s.instance.raw() != this) return;
  tt::UserData::OnVIPChanged().Unsubscribe(s.vipSub);
  tt::UserData::OnRemovedAdsChanged().Unsubscribe(s.removedAdsSub);
  RewardedHooks::Current().showRewarded = nullptr;
  RewardedHooks::Current().showNotice = nullptr;
  DataHooks::Current().updateBannerArea = nullptr;
  s.instance = nullptr;
}

void AdsManager::Update() {
  auto& s = S();
  // A full-screen ad that never reports back must not leave the game frozen.
  if (s.paused && AdNetworks::PauseExpired(s.pausedAt, Now())) {
    Log::Warning(std::string(kTag) + "no word from the ad on screen; resuming the game");
    PauseApp(false);
    AdNetworks::OnPauseExpired();
  }
}

void AdsManager::OnApplicationPause(bool paused) { AdNetworks::OnApplicationPause(paused); }

}  // namespace tt
