/*
 * Runs one ad network through the mediation SDK. Init passes the application key on and, once the
 * SDK answers, sets up the interstitial, the rewarded video and, if the settings choose this
 * network, the banner. The ad objects live in the App's statics, while retry counters, placement
 * names and init flags are in S(), shared with the steps inherited from AdsBase. Those steps reach
 * an ad through FullScreen, so the matching init has to run before a load or show can find one.
 * SDK callbacks hold the helper weakly and do nothing once it is gone.
 */
#include "game/ads/iron_helper.h"

#include "game/ads/ads_settings.h"
#include "game/services/appsflyer_helper.h"

namespace tt {

namespace {

struct IronStatics {
  WeakRef<IronHelper> instance;
  std::string appKey = "UnSupport";
  bool bannerIsInit = true;
  BannerPos bannerPos = BannerPos::BOTTOM;
  // Set by the first failed banner load and not cleared in this code, so the automatic retry
  // happens once per App and not once per load.
  bool tryLoadBanner = false;
  std::shared_ptr<sdk::FullScreenAd> inter, reward;
  std::shared_ptr<sdk::BannerAd> banner;
};

IronStatics& I() { return App::Current().Statics<IronStatics>(); }

// Cuts whitespace from both ends. For "  ab \n" the first kept index is 2 and the last is 3, so
// substr(2, 2) gives "ab". Text made of whitespace alone has to return early, because substr
// throws when it starts at npos.
std::string Trim(const std::string& s) {
  const char* ws = " \t\r\n\f\v";
  auto b = s.find_first_not_of(ws);
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

std::string Tag() { return IronHelper::S().TAG; }

}  // namespace

IronHelper* IronHelper::instance() { return I().instance.get(); }
const std::string& IronHelper::appKey() { return I().appKey; }
bool IronHelper::BannerIsInit() { return I().bannerIsInit; }

void IronHelper::Awake() {
  I().instance = this;
  S().TAG = "IRON ";
}

void IronHelper::OnDestroy() {
  auto& i = I();
  // Awake lets the newest helper take over the registration, so an older one destroyed later must
  // not tear down the ads now in use.
  if (i.instance.raw() != this) return;
  if (i.inter) i.inter->Destroy();
  if (i.reward) i.reward->Destroy();
  if (i.banner) i.banner->Destroy();
  i.inter.reset();
  i.reward.reset();
  i.banner.reset();
  i.instance = nullptr;
}

void IronHelper::Init(bool isDebug) {
  auto* self = instance();
  if (!self) {
    Log::Warning(Tag() + "instance NULL");
    return;
  }
  try {
    const AdsSettings& settings = AdsManager::Settings();
    auto& i = I();
    // Desktops take the Android key, as every platform other than the iPhone does.
    i.appKey = Trim(settings.ironAndroidAppKey);
    // One setting limits the retries of both kinds; its default of 3 allows each kind its own
    // count up to 3.
    S().interCountMax = settings.autoRetryMax;
    S().rewardCountMax = settings.autoRetryMax;
    auto& ads = sdk::AdSdk::Current();
    ads.SetAdServer(kNetwork, settings.ironAdServerUrl);
    if (isDebug) Log::Info(Tag() + "ValidateIntegration: adapters debug on");
    // Worked out now and captured by value, so the callback keeps no reference to the settings
    // record.
    const bool banner = settings.useBanner == AdMediation::IRON;
    // The SDK may answer after the helper was destroyed; the weak reference turns such an answer
    // into a no-op.
    WeakRef<IronHelper> weak(self);
    ads.Initialize(kNetwork, i.appKey, [weak, banner](const std::string& status) {
      IronHelper* h = weak.get();
      if (!h) return;
      h->InterInit();
      h->RewardInit();
      if (banner) InitBanner(AdsManager::BannerPos());
      Log::Info(Tag() + "OnSdkInitializationCompletedEvent " + status);
    });
    Log::Info(Tag() + "Init ad units: rewarded_video, interstitial" + std::string(banner ? ", banner" : ""));
  } catch (const std::exception& e) {
    Log::Error(Tag() + "Init: " + e.what());
    AdsManager::LogEvent("ad_init_exception", {{"errorDescription", e.what()}, {"mediation", EnumName(self->mediation)}});
  }
}

// Before InterInit has created the ad the slot is empty, which counts as not ready.
bool IronHelper::InterIsReady() { return I().inter && I().inter->IsReady(); }
bool IronHelper::RewardIsReady() { return I().reward && I().reward->IsReady(); }
// Lends out a pointer that the statics still own, null until the matching init has run. Every type
// other than Reward selects the interstitial.
sdk::FullScreenAd* IronHelper::FullScreen(AdType type) { return (type == AdType::Reward ? I().reward : I().inter).get(); }

// Consent is given to the SDK as a whole, without naming this network.
void IronHelper::SetConsent(bool consent) { sdk::AdSdk::Current().SetConsent(consent); }

// ---- rewarded

void IronHelper::RewardInit() {
  auto& i = I();
  auto& s = S();
  // The flag limits creation and listener wiring to the first call; later calls only ask for
  // another load.
  if (!s.IsInitReward) {
    i.reward = sdk::AdSdk::Current().CreateFullScreenAd(kNetwork, sdk::AdFormat::Rewarded, "DefaultRewardedVideo");
    // The order matters: ListenForAnalytics assigns onLoaded, onOpened and onPaid, so for those
    // three slots its handlers must be the last ones set.
    ListenFullScreen(*i.reward, AdType::Reward);
    ListenForAnalytics(*i.reward, AdType::Reward);
    s.IsInitReward = true;
    Log::Info(s.TAG + "InitVideoRewarded ");
  }
  RewardLoad();
}

void IronHelper::RewardLoad() {
  if (CanLoad(AdType::Reward)) StartLoad(AdType::Reward);
}

void IronHelper::RewardOnReady(bool avaiable) {
  // A successful load ends the run of failures, so the next failure counts from zero again.
  S().rewardCountTry = 0;
  Log::Info(S().TAG + "RewardOnReady " + (avaiable ? "True" : "False"));
}

// Starts from the base parameters and adds the three error fields only if there is an error; a
// null error gives the base alone.
AdsParams IronHelper::ErrorParams(const sdk::AdError* error) const {
  auto& s = S();
  AdsParams p = AdsManager::ParamsBase(s.interPlacemenetName, s.interItemName, mediation);
  if (error) {
    p.emplace_back("errorCode", std::to_string(error->code));
    p.emplace_back("errorDescription", error->message);
    p.emplace_back("error", error->ToString());
  }
  return p;
}

void IronHelper::RewardOnLoadFailed(const sdk::AdError* obj) {
  // The shared step runs first, so the retry note below describes the state it leaves behind.
  // InterOnLoadFailed logs before calling its shared step.
  AdsBase::RewardOnLoadFailed(obj);
  if (obj)
    Log::Warning(S().TAG + "RewardOnLoadFailed Error: " + std::to_string(obj->code) + " " + obj->message +
                 RetryNote(AdType::Reward));
  AdsManager::LogEvent(AdType::Reward, AdEvent::LoadNotAvaiable, ErrorParams(obj));
}

// With the NoInternet code the player's callback gets ShowNoInternet; any other code, or a null
// error, gives ShowFailed. Analytics records ShowFailed in both cases.
void IronHelper::RewardOnShowFailed(const sdk::AdError* obj) {
  // The caller hears one outcome: no internet (520) or a failed show. The shared step then finds
  // the callback already answered.
  const AdEvent told = obj && obj->code == sdk::AdErrorCode::NoInternet ? AdEvent::ShowNoInternet : AdEvent::ShowFailed;
  if (obj) Log::Warning(S().TAG + "RewardOnShowFailed Error: " + obj->ToString());
  Deliver(onRewardShowSuccess, told, AdType::Reward);
  AdsManager::LogEvent(AdType::Reward, AdEvent::ShowFailed, ErrorParams(obj));
  AdsBase::RewardOnShowFailed(obj);
}

// ---- interstitial

void IronHelper::InterInit() {
  auto& i = I();
  auto& s = S();
  // Follows RewardInit: created and wired once, then loaded on each call.
  if (!s.IsInitInter) {
    i.inter = sdk::AdSdk::Current().CreateFullScreenAd(kNetwork, sdk::AdFormat::Interstitial, "DefaultInterstitial");
    ListenFullScreen(*i.inter, AdType::Inter);
    ListenForAnalytics(*i.inter, AdType::Inter);
    s.IsInitInter = true;
    Log::Info(s.TAG + "InitInterstitial ");
  }
  InterLoad();
}

void IronHelper::InterLoad() {
  if (CanLoad(AdType::Inter)) StartLoad(AdType::Inter);
}

void IronHelper::InterOnReady() {
  // Also publishes the load status, which RewardOnReady does not do.
  ReportStatus(AdType::Inter, AdEvent::LoadAvaiable);
  S().interCountTry = 0;
}

void IronHelper::InterOnLoadFailed(const sdk::AdError* obj) {
  if (obj)
    Log::Warning(S().TAG + "InterOnLoadFailed Error: " + std::to_string(obj->code) + " " + obj->message +
                 RetryNote(AdType::Inter));
  AdsManager::LogEvent(AdType::Inter, AdEvent::LoadNotAvaiable, ErrorParams(obj));
  AdsBase::InterOnLoadFailed(obj);
}

void IronHelper::InterOnShowFailed(const sdk::AdError* obj) {
  if (obj) Log::Warning(S().TAG + "InterOnShowFailed Error: " + obj->ToString());
  AdsManager::LogEvent("ad_" + EnumName(AdType::Inter) + "show_error", ErrorParams(obj));
  AdsBase::InterOnShowFailed(obj);
}

// ---- shows

void IronHelper::ShowInterstitial(AdsCallback onSuccess, const std::string& placementName, const std::string& itemName) {
  ShowFullScreen(AdType::Inter, std::move(onSuccess), placementName, itemName, {});
}

void IronHelper::ShowRewarded(AdsCallback onSuccess, const std::string& placementName, const std::string& itemName) {
  ShowFullScreen(AdType::Reward, std::move(onSuccess), placementName, itemName, {});
}

// ---- banner

void IronHelper::InitBanner(BannerPos pos) {
  IronHelper* self = instance();
  if (!self) {
    Log::Warning(Tag() + "instance NULL");
    return;
  }
  const bool suppressed = AdsManager::IsNotShowAds();
  Log::Info(Tag() + "InitBanner IsNotShowAds: " + (suppressed ? "True" : "False"));
  // Leaves before the position is stored, so a suppressed call changes nothing about the banner.
  if (suppressed) return;
  // Must be stored before LoadBanner, which takes no argument and reads the position from the
  // statics; the retry after a failed load uses the same value.
  I().bannerPos = pos;
  I().bannerIsInit = true;
  LoadBanner();
}

void IronHelper::LoadBanner() {
  IronHelper* self = instance();
  if (!self) return;
  auto& i = I();
  AdsManager::SetStatus(AdType::Banner, AdEvent::Load, "default", "default", self->mediation);
  // Only the two screen edges can be served. Any other value returns before the current banner is
  // replaced, so that one stays.
  if (i.bannerPos != BannerPos::TOP && i.bannerPos != BannerPos::BOTTOM) return;
  // The previous banner goes first, so two are not left on screen together.
  if (i.banner) i.banner->Destroy();
  i.banner = sdk::AdSdk::Current().CreateBanner(kNetwork, sdk::AdFormat::Banner, "DefaultBanner",
                                                i.bannerPos == BannerPos::TOP ? sdk::BannerPosition::Top : sdk::BannerPosition::Bottom);
  // The listeners are attached before Load, so an answer that arrives during that call is not
  // missed.
  WeakRef<IronHelper> weak(self);
  i.banner->listener.onLoaded = [weak] {
    IronHelper* h = weak.get();
    if (!h) return;
    // Looks the banner up in the statics because capturing its shared pointer would make the
    // banner own itself through its listener. DestroyBanner may also have emptied the slot by now.
    if (I().banner) I().banner->Show();
    AdsManager::SetStatus(AdType::Banner, AdEvent::ShowSuccess, "default", "default", h->mediation);
  };
  i.banner->listener.onLoadFailed = [weak](const sdk::AdError&) {
    IronHelper* h = weak.get();
    if (!h) return;
    AdsManager::SetStatus(AdType::Banner, AdEvent::LoadNotAvaiable, "default", "default", h->mediation);
    // The flag is set before the second load, which bounds the retries: the first failure loads
    // again, and a further one only sets the status.
    if (!I().tryLoadBanner) {
      I().tryLoadBanner = true;
      LoadBanner();
    }
  };
  i.banner->Load();
}

void IronHelper::DestroyBanner() {
  auto& i = I();
  if (!i.bannerIsInit || !i.banner) return;
  i.banner->Destroy();
  // With the slot empty, HideBanner and ShowBanner do nothing until LoadBanner fills it again.
  i.banner.reset();
}

void IronHelper::HideBanner() {
  if (I().banner) I().banner->Hide();
}

void IronHelper::ShowBanner() {
  if (I().banner) I().banner->Show();
}

bool IronHelper::BannerIsVisible() { return I().banner && I().banner->IsVisible(); }

// ---- revenue

// The attribution and analytics reports this network adds to the shared ones.
void IronHelper::ListenForAnalytics(sdk::FullScreenAd& ad, AdType type) {
  WeakRef<IronHelper> weak(this);
  auto& l = ad.listener;
  // Resets the retry counter through the OnReady method of the kind first, then logs the "ready"
  // event.
  l.onLoaded = [weak, type] {
    IronHelper* h = weak.get();
    if (!h) return;
    if (type == AdType::Reward) h->RewardOnReady(true);
    else h->InterOnReady();
    h->OnAdEvent(type, "ready");
  };
  l.onOpened = [weak, type] {
    if (IronHelper* h = weak.get()) h->OnAdEvent(type, "open");
  };
  l.onPaid = [weak](const sdk::AdImpression& record) {
    // An impression that names no ad network is not passed on to attribution.
    if (weak.get() && !record.adNetwork.empty()) SendEventAF(record);
  };
}

void IronHelper::SendEventAF(const sdk::AdImpression& data) {
  try {
    // A record without revenue is still sent, with an amount of 0. Exceptions end in the log
    // below, so they do not travel back into the SDK's callback.
    AppsflyerHelper::LogAdRevenue(data.adNetwork, MediationNetwork::IronSource, data.revenue.value_or(0), "USD",
                              {{"country", data.country},
                               {"ad_unit", data.adUnit},
                               {"ad_type", data.instanceName},
                               {"placement", data.placement},
                               {"ecpm_payload", data.encryptedCPM}});
  } catch (const std::exception& e) {
    Log::Error(Tag() + "SendEventAF " + e.what());
  }
}

// Builds the event name from the kind and the suffix, so "open" gives "ad_", the kind's name and
// "_open". A failure while reporting is logged and does not disturb the ad.
void IronHelper::OnAdEvent(AdType type, const std::string& eventName) {
  try {
    auto& s = S();
    AdsParams p = AdsManager::ParamsBase(s.rewardPlacementName, s.rewardItemName, mediation);
    p.emplace_back("ad_network", EnumName(mediation));
    AdsManager::LogEvent("ad_" + EnumName(type) + "_" + eventName, std::move(p));
  } catch (const std::exception& e) {
    Log::Error(S().TAG + "OnAdEvent " + e.what());
  }
}

void IronHelper::ImpressionSuccessEvent(const sdk::AdImpression& impressionData) {
  AdsManager::LogImpressionData(AdMediation::IRON, impressionData, impressionData.adUnit);
}

}  // namespace tt
