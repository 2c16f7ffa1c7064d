/*
 * Routes the ads manager's requests to the helper of the chosen network and carries ad reports out
 * to Firebase and AppsFlyer. The routing methods branch on AdMediation; a network without a branch
 * counts as not ready, and a show request for it is answered through the callback. App-open ads
 * hang off InitAppOpen, which subscribes to the SDK's foreground signal, while returns from the
 * store arrive through the event bus. NetworkStatics keeps that subscription, the debug flag and
 * the quiet timer that PauseExpired runs and OnPauseExpired clears.
 */
#include "game/ads/ad_networks.h"

#include <cstdio>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/sdk/ads/ad_sdk.h"
#include "engine/sdk/analytics.h"
#include "engine/ui/rect_transform.h"
#include "game/ads/ad_open.h"
#include "game/ads/admob_helper.h"
#include "game/ads/ads_banner_area.h"
#include "game/ads/adverty_helper.h"
#include "game/ads/iron_helper.h"
#include "game/ads/max_helper.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/data/data_manager.h"
#include "game/data/game_config.h"
#include "game/services/appsflyer_helper.h"
#include "game/services/firebase_manager.h"

namespace tt {

namespace {

struct NetworkStatics {
  bool isDebug = false;
  SubscriptionId appStateSub = 0;
  // Guards the subscription in InitAppOpen. Subscribing a second time would run OnAppStateChanged
  // twice for one return to the game.
  bool appStateSubscribed = false;
  // A negative value means that no quiet spell is being timed.
  double quietSince = -1;  // real time since when no ad has been on screen during a freeze
};

// The state belongs to the current App, so nothing here may be called before one exists.
NetworkStatics& N() { return App::Current().Statics<NetworkStatics>(); }

std::string Lower(std::string s) {
  // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
  // bytes; the cast to unsigned char rules that out.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Seconds a freeze may outlast the ad on screen before the game is resumed without it.
constexpr double kQuietSeconds = 3;

// A timeToWaitOpenAd of zero or less turns app-open ads off. Otherwise this handler and
// OnAppStateChanged divide the returns by adInterOrRewardClicked: set is handled here, clear is
// handled there, so for a given flag value just one of them offers an ad.
void OnBackFromStore() {
  if (AdsManager::GameConfig()->timeToWaitOpenAd() <= 0) return;
  if (DataManager::flags().adInterOrRewardClicked && AdsManager::IsTimeToShowAdOpen())
    AdOpen::ShowOpenAdIfAvailable("back_from_store");
}

// The signal fires in both directions, and going to the background is ignored.
void OnAppStateChanged(bool foreground) {
  if (!foreground || AdsManager::GameConfig()->timeToWaitOpenAd() <= 0) return;
  if (DataManager::flags().adInterOrRewardClicked) {
    Log::Info("check back in App State Change change appstate and back from store");
    return;
  }
  // ShowOpenAdIfAvailable tests the time as well, but it stores the placement name before doing
  // so. Testing here first keeps a refused offer from changing the name that later reports carry.
  if (AdsManager::IsTimeToShowAdOpen()) AdOpen::ShowOpenAdIfAvailable("app_pause");
}

}  // namespace

bool AdNetworks::InterIsReady(AdMediation net) {
  switch (net) {
    case AdMediation::IRON: return IronHelper::InterIsReady();
    case AdMediation::MAX: return MaxHelper::InterIsReady();
    case AdMediation::ADMOD: return AdmobHelper::InterIsReady();
    default: return false;
  }
}

bool AdNetworks::RewardIsReady(AdMediation net) {
  switch (net) {
    case AdMediation::IRON: return IronHelper::RewardIsReady();
    case AdMediation::MAX: return MaxHelper::RewardIsReady();
    case AdMediation::ADMOD: return AdmobHelper::RewardIsReady();
    default: return false;
  }
}

// The callback is moved only inside the branch that is taken, so the last branch still owns it and
// can answer at once. Without that answer a caller would wait for a result that no helper is going
// to send.
void AdNetworks::ShowInterstitial(AdMediation net, AdsCallback onSuccess, const std::string& placement, const std::string& item) {
  if (net == AdMediation::IRON) IronHelper::ShowInterstitial(std::move(onSuccess), placement, item);
  else if (net == AdMediation::MAX) MaxHelper::ShowInterstitial(std::move(onSuccess), placement, item);
  else if (onSuccess) onSuccess(AdEvent::ShowNotAvailable, AdType::Inter);
}

// Works like ShowInterstitial, but the immediate answer carries AdType::Reward, so a callback
// shared by both kinds can tell them apart.
void AdNetworks::ShowRewarded(AdMediation net, AdsCallback onSuccess, const std::string& placement, const std::string& item) {
  if (net == AdMediation::IRON) IronHelper::ShowRewarded(std::move(onSuccess), placement, item);
  else if (net == AdMediation::MAX) MaxHelper::ShowRewarded(std::move(onSuccess), placement, item);
  else if (onSuccess) onSuccess(AdEvent::ShowNotAvailable, AdType::Reward);
}

bool AdNetworks::IsConnected() { return sdk::AdSdk::Current().IsConnected(); }
std::string AdNetworks::InternetStatus() { return sdk::AdSdk::Current().InternetStatus(); }
bool AdNetworks::IsDebug() { return N().isDebug; }
void AdNetworks::SetIsDebug(bool on) { N().isDebug = on; }

// A network without a branch is passed over silently here and in the three banner methods below,
// so callers needn't test for NONE.
void AdNetworks::InitBanner(AdMediation net, BannerPos pos) {
  if (net == AdMediation::IRON) IronHelper::InitBanner(pos);
  else if (net == AdMediation::MAX) MaxHelper::InitBanner(pos);
  else if (net == AdMediation::ADMOD) AdmobHelper::InitBanner(pos);
}

void AdNetworks::DestroyBanner(AdMediation net) {
  if (net == AdMediation::IRON) IronHelper::DestroyBanner();
  else if (net == AdMediation::MAX) MaxHelper::DestroyBanner();
  else if (net == AdMediation::ADMOD) AdmobHelper::DestroyBanner();
}

void AdNetworks::ShowBanner(AdMediation net) {
  if (net == AdMediation::IRON) IronHelper::ShowBanner();
  else if (net == AdMediation::MAX) MaxHelper::ShowBanner();
  else if (net == AdMediation::ADMOD) AdmobHelper::ShowBanner();
}

void AdNetworks::HideBanner(AdMediation net) {
  if (net == AdMediation::IRON) IronHelper::HideBanner();
  else if (net == AdMediation::MAX) MaxHelper::HideBanner();
  else if (net == AdMediation::ADMOD) AdmobHelper::HideBanner();
}

void AdNetworks::ShowBannerMediumRectangle(const std::string& placement, Vec2 customPosition) {
  AdmobHelper::ShowBannerMediumRectangle(placement, customPosition);
}

void AdNetworks::HideBannerMediumRectangle() { AdmobHelper::HideBannerMediumRectangle(); }

// Tells every live banner area how much of its parent the banner covers. The share is bannerHeight
// divided by the parent's height: 100 in a parent 2000 high gives 0.05. Run it again after ads are
// switched on or off, since both the banner objects and the areas take their state from this call.
void AdNetworks::UpdateBannerArea(AdsManager* manager) {
  const bool off = AdsManager::IsNotShowAds();
  for (AdsBannerObj* obj : AdsBannerObj::All()) obj->SetActive(!off);
  const BannerPos pos = off ? BannerPos::NONE : AdsManager::BannerPos();
  for (const auto& weak : AdsBannerArea::AdsBannerAreaList()) {
    // The list holds weak references, so an area that has been destroyed shows up as null and is
    // skipped.
    AdsBannerArea* area = weak.get();
    if (!area) continue;
    // Without a configured parent each area measures against the root of its own canvas.
    RectTransform* parent = manager->parentTransform.get();
    if (!parent) {
      Transform* t = area->transform();
      while (t && t->parent()) t = t->parent();
      // The topmost transform need not be a RectTransform. The cast then yields null and the area
      // keeps its previous setting.
      parent = dynamic_cast<RectTransform*>(t);
    }
    if (!parent) continue;
    // A rect height that isn't positive falls back to sizeDelta. If that isn't positive either,
    // the area is skipped, which also keeps the division below from dividing by zero.
    const float height = parent->rect().height > 0 ? parent->rect().height : parent->sizeDelta().y;
    if (height <= 0) continue;
    area->SetArea(manager->bannerHeight / height, pos);
  }
  if (off) AdsManager::DestroyBanner();
}

Sequence AdNetworks::CheckTrackingConsent() { co_await ATTHelper::DOCheckATT(); }

// IRON and MAX are started without waiting. The ADMOD branch is awaited, so whoever runs this
// sequence can be held until AdMob answers or its own waiting limit passes. The last argument,
// true, asks DOInit to start loading ads as part of initialisation.
Sequence AdNetworks::InitNetwork(AdMediation net, bool isDebug) {
  if (net == AdMediation::IRON) {
    IronHelper::Init(isDebug);
  } else if (net == AdMediation::MAX) {
    MaxHelper::Init(isDebug);
  } else if (net == AdMediation::ADMOD) {
    co_await AdmobHelper::DOInit(isDebug, [] { Log::Info("AdmobHelper Init DONE --> AUTO LOAD"); }, true);
  }
}

// Everything inside the callback depends on AdOpen::DOInit succeeding. Without an AdOpen object
// the callback is never run, so the foreground signal isn't subscribed either.
void AdNetworks::InitAppOpen() {
  AdOpen::DOInit([] {
    auto& n = N();
    if (!n.appStateSubscribed) {
      n.appStateSub = sdk::AdSdk::Current().appStateChanged().Subscribe([](bool foreground) { OnAppStateChanged(foreground); });
      n.appStateSubscribed = true;
    }
    // The start-up offer of an app-open ad.
    auto* config = AdsManager::GameConfig();
    Log::Info("ADOPEN WaitToShow: " + std::to_string(config->timeToWaitOpenAd()) + " " + EnumName(AdOpen::Status()));
    // The placement text matters: AdOpen shows a freshly loaded ad straight away for "app_open"
    // and merely keeps it for other placements.
    if (config->timeToWaitOpenAd() > 0) AdOpen::ShowOpenAdIfAvailable("app_open");
  });
}

// The one SDK carries every network's consent.
void AdNetworks::SetConsent(bool consent) { IronHelper::SetConsent(consent); }

// Brings AdMob up on demand for one kind of ad. The IsInit flags make later calls for that kind do
// nothing. Passing false stops DOInit from loading the other kinds, and the callback then starts
// the one wanted; if AdMob is already initialised, DOInit runs that callback directly.
void AdNetworks::LoadBackup(AdType type) {
  AdmobHelper* admob = AdmobHelper::instance();
  if (!admob) return;
  if (type == AdType::Inter && !AdmobHelper::S().IsInitInter)
    admob->StartSequence(AdmobHelper::DOInit(IsDebug(), [] { AdmobHelper::InitInter(); }, false));
  else if (type == AdType::Reward && !AdmobHelper::S().IsInitReward)
    admob->StartSequence(AdmobHelper::DOInit(IsDebug(), [] { AdmobHelper::InitReward(); }, false));
}

// Both calls build the callback from the same static function and the same manager, so the removal
// names exactly what was registered. A lambda written out twice would be two different objects.
void AdNetworks::ListenBackFromStore(AdsManager* manager, bool listen) {
  if (listen) RegisterListener(manager, EventID::OnBackFromStore, Callback::Of(&BackFromStoreHandler));
  else RemoveListener(manager, EventID::OnBackFromStore, Callback::Of(&BackFromStoreHandler));
}

void AdNetworks::BackFromStoreHandler(const EventParam&) { OnBackFromStore(); }

void AdNetworks::OnApplicationPause(bool paused) { sdk::AdSdk::Current().SetPauseState(paused); }

// Has to be polled during a freeze, because the timer starts at the first call that finds no ad on
// screen. With an ad visible until 15, the call at 15 sets quietSince to 15 and returns false,
// 17.9 is still false, and 18 returns true.
bool AdNetworks::PauseExpired(double pausedAt, double now) {
  auto& n = N();
  if (sdk::AdSdk::Current().IsShowingFullScreen()) {
    // An ad on screen explains the freeze, so the quiet time counted so far is thrown away.
    n.quietSince = -1;
    return false;
  }
  // A value older than pausedAt was left by an earlier freeze. With quietSince 15 and a new freeze
  // at 40, counting on from 15 would end the new freeze at once.
  if (n.quietSince < 0 || n.quietSince < pausedAt) n.quietSince = now;
  return now - n.quietSince >= kQuietSeconds;
}

// Clears the timer before telling the helpers, so the next freeze is timed afresh. A helper whose
// component isn't present is skipped.
void AdNetworks::OnPauseExpired() {
  N().quietSince = -1;
  if (auto* h = IronHelper::instance()) h->OnLostAd();
  if (auto* h = AdmobHelper::instance()) h->OnLostAd();
  if (auto* h = MaxHelper::instance()) h->OnLostAd();
}

// An exception from the analytics call ends in the log, so a reporting failure can't interrupt the
// ad flow that triggered it.
void AdNetworks::LogAnalytics(const std::string& eventName, const AdsParams& params) {
  try {
    EventParams p;
    p.reserve(params.size());
    for (const auto& [k, v] : params) p.emplace_back(k, v);
    FirebaseManager::LogEvent(eventName, p);
  } catch (const std::exception& e) {
    Log::Error(std::string("[AdsManager] LogEvent ") + e.what());
  }
}

// Sends the AppsFlyer event for three steps of a show and drops other events. Inter with ShowStart
// picks row 0, column 1, which is af_inters_api_called. Reward with ShowSuccess sends
// af_rewarded_ad_displayed and then ad_reward.
void AdNetworks::LogAppsFlyer(AdType type, AdEvent event, const std::string& placement, const std::string& item,
                              const std::string& internet) {
  // Rows follow the numbers of AdType; columns stand for Show, ShowStart and ShowSuccess in that
  // order.
  static const char* kNames[5][3] = {
      {"af_inters_ad_eligible", "af_inters_api_called", "af_inters_displayed"},
      {"af_rewarded_ad_eligible", "af_rewarded_api_called", "af_rewarded_ad_displayed"},
      {"af_banner_ad_eligible", "af_banner_api_called", "af_banner_ad_displayed"},
      {"af_appopen_ad_eligible", "af_appopen_api_called", "af_appopen_ad_displayed"},
      {"af_rectanggle_ad_eligible", "af_rectanggle_api_called", "af_rectanggle_ad_displayed"},
  };
  const int t = int(type);
  // Keeps a value cast from outside the enum, or a newly added kind, from reading past the five
  // rows.
  if (t < 0 || t > 4) return;
  int column = event == AdEvent::Show ? 0 : event == AdEvent::ShowStart ? 1 : event == AdEvent::ShowSuccess ? 2 : -1;
  if (column < 0) return;
  try {
    const std::map<std::string, std::string> values{{"placement", placement}, {"item", item}, {"internet", internet}};
    AppsflyerHelper::SendEvent(kNames[t][column], values);
    if (event == AdEvent::ShowSuccess) AppsflyerHelper::SendEvent(Lower("ad_" + EnumName(type)), values);
  } catch (const std::exception& e) {
    Log::Error(std::string("[AdsManager] LogAppsFlyer ") + e.what());
  }
}

// Two kinds of report come in. Kind::Impression fills network, unit, format, country and lifetime
// revenue. For other kinds just value and currency are taken from the record, and the remaining
// fields stay blank or zero.
void AdNetworks::LogImpression(AdMediation mediation, const sdk::AdImpression& data, const std::string& adUnitId) {
  (void)adUnitId;
  try {
    const bool iron = data.kind == sdk::AdImpression::Kind::Impression;
    const std::string source = iron ? data.adNetwork : "", unit = iron ? data.adUnit : "", format = iron ? data.instanceName : "";
    // A missing revenue counts as 0. The other kind's value passes through float first, so it
    // keeps about seven significant digits.
    const double value = iron ? data.revenue.value_or(0) : double(float(data.value));
    const std::string currency = iron ? "USD" : data.currencyCode;
    const std::string country = iron ? data.country : "";
    const double lifetime = iron ? data.lifetimeRevenue.value_or(0) : 0;
    // Until Firebase reports Success the analytics events are skipped, not queued. The AppsFlyer
    // part and the log line below still run.
    if (FirebaseManager::AnalyticStatus() == FirebaseStatus::Success) {
      std::vector<AnalyticsParameter> p{{"is_connected", AdsManager::InternetStatus()},
                                        {"ad_platform", AdsManager::RegexString(EnumName(mediation))},
                                        {"ad_source", AdsManager::RegexString(source)},
                                        {"ad_unit_name", AdsManager::RegexString(unit)},
                                        {"ad_format", AdsManager::RegexString(format)},
                                        {"value", value},
                                        {"currency", currency},
                                        {"country", country},
                                        {"lifetime_revenue", lifetime}};
      Analytics::LogEvent("ad_impression_ironsource", p);
      Analytics::LogEvent("paid_ad_impression", p);
    }
    // Revenue goes to AppsFlyer for Kind::Impression alone; the event name is the lowercased ad
    // unit.
    if (iron) {
      const std::map<std::string, std::string> values{{"country", data.country},
                                                      {"ad_unit", data.adUnit},
                                                      {"ad_type", data.instanceName},
                                                      {"placement", data.placement},
                                                      {"ecpm_payload", data.encryptedCPM}};
      AppsflyerHelper::SendEvent(Lower(data.adUnit), values);
      AppsflyerHelper::LogAdRevenue(data.adNetwork, MediationNetwork::IronSource, value, "USD", values);
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.5f", value);
    Log::Info("--------> ad_impression " + EnumName(mediation) + " " + source + " " + unit + " " + format + " " + buf + " " + currency);
  } catch (const std::exception& e) {
    Log::Error(std::string("[AdsManager] LogImpressionData ") + e.what());
  }
}

}  // namespace tt
