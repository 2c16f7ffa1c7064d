/*
 * Runs AdMob's interstitial and rewarded ads, a standard banner and a medium rectangle, whose SDK
 * objects live in AdmobStatics. DOInit starts the network; InitInter and InitReward then create
 * their ad object once and ask for a load. Load and show failures are logged and reported here,
 * then handed to AdsBase. The banners carry their own listeners: a successful load puts them on
 * screen, while failures and paid reports pass through OnMainThread before they touch shared
 * state.
 */
#include "game/ads/admob_helper.h"

#include <cmath>

#include "engine/core/time.h"
#include "game/util/main_thread_dispatcher.h"

namespace tt {

namespace {

struct AdmobStatics {
  WeakRef<AdmobHelper> instance;
  bool isInit = false;
  AdEvent statusAdInter = AdEvent::Offer;
  std::shared_ptr<sdk::FullScreenAd> inter, reward;
  std::shared_ptr<sdk::BannerAd> banner, rectangle;
  bool rectLoaded = false;
  // Holds the latest wish to show or hide the rectangle, so a load that finishes later can follow
  // it.
  bool rectRequestShow = false;
  std::string lastPlacementRect = "default";
  std::string bannerAdUnitId;
  BannerPos bannerPos = BannerPos::BOTTOM;
  // Set once the banner's single retry after a failed load has been used.
  bool tryLoadBanner = false;
};

AdmobStatics& M() { return App::Current().Statics<AdmobStatics>(); }

std::string Trim(const std::string& s) {
  const char* ws = " \t\r\n\f\v";
  auto b = s.find_first_not_of(ws);
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

std::string Tag() { return AdmobHelper::S().TAG; }

// Reports from the network's own thread go to the main thread through the dispatcher. Off the
// main thread nothing of the running game is touched, not even the adapter's tag.
constexpr const char* kThreadTag = "ADMOB ";
// The work runs later, so it has to own copies of what it needs. Without a dispatcher it is
// dropped, and what names the lost report in the warning.
void OnMainThread(std::function<void()> work, const char* what) {
  if (MainThreadDispatcher::Exists()) MainThreadDispatcher::Instance().Enqueue(std::move(work));
  else Log::Warning(std::string(kThreadTag) + what + ": no main-thread dispatcher, report dropped");
}

// Converts by number, so AdBannerPosition and the SDK's enum must keep the same order.
sdk::BannerPosition ToSdk(AdBannerPosition p) { return sdk::BannerPosition(int(p)); }

constexpr sdk::AdThreading kFullScreenThreading{true, false, true};
constexpr sdk::AdThreading kBannerThreading{true, true, true};

}  // namespace

AdmobHelper* AdmobHelper::instance() { return M().instance.get(); }
bool AdmobHelper::IsInit() { return M().isInit; }
AdEvent AdmobHelper::StatusAdInter() { return M().statusAdInter; }
bool AdmobHelper::bannerMediumRectangleIsLoaded() { return M().rectLoaded; }

// The component that wakes last becomes the instance. The one it replaced no longer matches in
// OnDestroy and so leaves the shared ads alone.
void AdmobHelper::Awake() {
  M().instance = this;
  S().TAG = "ADMOB ";
}

void AdmobHelper::OnDestroy() {
  auto& m = M();
  // Just the registered instance may tear down the shared ad objects; otherwise removing a
  // replaced component would kill ads that are still in use.
  if (m.instance.raw() != this) return;
  for (auto* ad : {&m.inter, &m.reward})
    if (*ad) (*ad)->Destroy();
  for (auto* b : {&m.banner, &m.rectangle})
    if (*b) (*b)->Destroy();
  m.inter.reset();
  m.reward.reset();
  m.banner.reset();
  m.rectangle.reset();
  m.instance = nullptr;
}

// Starts the network and waits a limited time for its answer. If it is already up, onInitDone runs
// at once and loadOnInitDone has no effect. Without a component, or after an exception, onInitDone
// isn't called.
Sequence AdmobHelper::DOInit(bool isDebug, std::function<void()> onInitDone, bool loadOnInitDone) {
  if (!instance()) {
    Log::Error("[AdmobHelper] AdmobHelper object is NULL --> please add it to the ads object");
    co_return;
  }
  if (M().isInit) {
    if (onInitDone) onInitDone();
    co_return;
  }
  bool error = false;
  try {
    const AdsSettings& settings = AdsManager::Settings();
    Log::Info(Tag() + "Init: " + settings.adMobAndroidAppId + (isDebug ? " (debug)" : ""));
    auto& ads = sdk::AdSdk::Current();
    ads.SetAdServer(kNetwork, settings.admobAdServerUrl);
    // The answer may come after this sequence has stopped waiting, so the lambda owns copies of
    // its arguments. A late answer still finishes the initialisation and runs onInitDone, provided
    // the component is alive.
    ads.Initialize(kNetwork, settings.adMobAndroidAppId, [onInitDone, loadOnInitDone](const std::string& status) {
      if (!instance()) return;
      if (loadOnInitDone) {
        InitInter();
        InitReward();
        // The banner is started here just when the settings name AdMob as the banner network.
        if (AdsManager::Settings().useBanner == AdMediation::ADMOD) InitBanner(AdsManager::BannerPos());
      }
      // Set before onInitDone, so a callback that calls DOInit again takes the short path.
      M().isInit = true;
      Log::Info(Tag() + "Initialize: DONE " + status);
      if (onInitDone) onInitDone();
    });
  } catch (const std::exception& e) {
    // After an exception no answer is coming, so the flag ends the wait below straight away.
    error = true;
    Log::Error(Tag() + "Init " + e.what());
    AdsManager::LogEvent("ad_init_exception", {{"errorDescription", e.what()}, {"mediation", Tag()}});
  }
  // A network that never answers holds the start-up for at most three seconds.
  double waited = 0;
  while (!M().isInit && !error && waited < 3) {
    co_await WaitFrame{};
    // Unscaled time goes on counting when the game's time scale is zero; a scaled counter would
    // never reach the limit. At 0.5 seconds a frame the loop ends after six frames.
    waited += Time::unscaledDeltaTime();
  }
}

void AdmobHelper::InitInter() {
  if (auto* self = instance()) self->InterInit();
}

void AdmobHelper::InitReward() {
  if (auto* self = instance()) self->RewardInit();
}

bool AdmobHelper::InterIsReady() { return M().inter && M().inter->IsReady(); }
bool AdmobHelper::RewardIsReady() { return M().reward && M().reward->IsReady(); }
// Any type other than Reward yields the interstitial. The pointer is null until the matching init
// has created the ad, and AdmobStatics keeps ownership.
sdk::FullScreenAd* AdmobHelper::FullScreen(AdType type) { return (type == AdType::Reward ? M().reward : M().inter).get(); }

// ---- rewarded

void AdmobHelper::RewardInit() {
  // Creates the rewarded ad on the first call and merely asks for another load on later ones. The
  // unit is read each time, but an existing ad object keeps the unit it was created with.
  auto& m = M();
  auto& s = S();
  adRewardUnitId = AdsManager::instance() && AdsManager::instance()->testForceBackup ? kSampleRewardUnit
                                                                                     : Trim(AdsManager::Settings().admobAndroidRewaredUnitId);
  if (!s.IsInitReward) {
    m.reward = sdk::AdSdk::Current().CreateFullScreenAd(kNetwork, sdk::AdFormat::Rewarded, adRewardUnitId, kFullScreenThreading);
    // The handlers are attached before RewardLoad runs, so no answer to the first load can be
    // missed.
    ListenFullScreen(*m.reward, AdType::Reward);
    // The handler captures nothing, so a paid report doesn't depend on this component still being
    // alive.
    m.reward->listener.onPaid = [](const sdk::AdImpression& r) { OnPaidEvent(r); };
    s.IsInitReward = true;
  }
  RewardLoad();
}

void AdmobHelper::RewardLoad() {
  if (!CanLoad(AdType::Reward)) return;
  try {
    StartLoad(AdType::Reward);
  } catch (const std::exception& e) {
    Log::Error(Tag() + "RewardLoad " + e.what());
  }
}

// The try counter returns to zero whatever avaiable says; the argument is merely logged.
void AdmobHelper::RewardOnReady(bool avaiable) {
  S().rewardCountTry = 0;
  Log::Info(S().TAG + " RewardOnReady " + (avaiable ? "True" : "False"));
}

// Outside debug mode the network's text is left out of the log. With message "No fill" and cause
// "timeout" the result is "No fill timeout ", with a trailing space that separates it from the
// retry note.
std::string AdmobHelper::LoadFailDetail(const sdk::AdError* error) const {
  if (!error || !AdsManager::IsDebug()) return "";
  return error->message + (error->cause.empty() ? "" : " " + error->cause + " ");
}

void AdmobHelper::RewardOnLoadFailed(const sdk::AdError* obj) {
  auto& s = S();
  if (obj)
    Log::Warning(s.TAG + "RewardOnLoadFailed Error: " + LoadFailDetail(obj) + RetryNote(AdType::Reward));
  // The connection is checked when the failure arrives, to tell an absent ad from an absent
  // network. The report is sent even when obj is null.
  ReportStatus(AdType::Reward, AdsManager::IsConnected() ? AdEvent::LoadNotAvaiable : AdEvent::LoadNoInternet);
  AdsBase::RewardOnLoadFailed(obj);
}

void AdmobHelper::RewardOnShowFailed(const sdk::AdError* obj) {
  auto& s = S();
  if (obj)
    Log::Warning(s.TAG + "RewardOnShowFailed Error: " + (AdsManager::IsDebug() ? obj->message : "") + RetryNote(AdType::Reward));
  ReportStatus(AdType::Reward, AdEvent::ShowFailed);
  AdsBase::RewardOnShowFailed(obj);
}

// ---- interstitial

void AdmobHelper::InterInit() {
  // Follows the same steps as RewardInit: the ad object and its handlers are set up once, and a
  // load is requested on every call.
  auto& m = M();
  auto& s = S();
  adInterUnitId = AdsManager::instance() && AdsManager::instance()->testForceBackup ? kSampleInterUnit
                                                                                   : Trim(AdsManager::Settings().admobAndroidInterUnitId);
  if (!s.IsInitInter) {
    m.inter = sdk::AdSdk::Current().CreateFullScreenAd(kNetwork, sdk::AdFormat::Interstitial, adInterUnitId, kFullScreenThreading);
    ListenFullScreen(*m.inter, AdType::Inter);
    m.inter->listener.onPaid = [](const sdk::AdImpression& r) { OnPaidEvent(r); };
    s.IsInitInter = true;
  }
  InterLoad();
}

void AdmobHelper::InterLoad() {
  if (!CanLoad(AdType::Inter)) return;
  try {
    // Set before the request, so an answer that arrives during StartLoad isn't overwritten by
    // Load.
    M().statusAdInter = AdEvent::Load;
    StartLoad(AdType::Inter);
  } catch (const std::exception& e) {
    Log::Error(Tag() + "InterLoad " + e.what());
  }
}

void AdmobHelper::InterOnReady() {
  M().statusAdInter = AdEvent::LoadAvaiable;
  ReportStatus(AdType::Inter, AdEvent::LoadAvaiable);
  S().interCountTry = 0;
}

void AdmobHelper::InterOnLoadFailed(const sdk::AdError* obj) {
  auto& s = S();
  if (obj)
    Log::Warning(s.TAG + "InterOnLoadFailed Error: " + LoadFailDetail(obj) + RetryNote(AdType::Inter));
  // Worked out once, so the stored status and the reported event can't disagree if the connection
  // changes in between.
  const AdEvent e = AdsManager::IsConnected() ? AdEvent::LoadNotAvaiable : AdEvent::LoadNoInternet;
  M().statusAdInter = e;
  ReportStatus(AdType::Inter, e);
  AdsBase::InterOnLoadFailed(obj);
}

// The stored interstitial status describes loading, and a failed show leaves it as it was.
void AdmobHelper::InterOnShowFailed(const sdk::AdError* obj) {
  auto& s = S();
  if (obj)
    Log::Warning(s.TAG + "InterOnShowFailed Error: " + (AdsManager::IsDebug() ? obj->message : "") + RetryNote(AdType::Inter));
  ReportStatus(AdType::Inter, AdEvent::ShowFailed);
  AdsBase::InterOnShowFailed(obj);
}

// ---- shows

void AdmobHelper::ShowInterstitial(AdsCallback onSuccess, const std::string& placementName, const std::string& itemName) {
  // Both show methods share ShowFullScreen and differ in the ad type and the options they pass.
  ShowFullScreen(AdType::Inter, std::move(onSuccess), placementName, itemName,
                 {.notReadyText = "Not Ready", .failBeforeLog = true});
}

void AdmobHelper::ShowRewarded(AdsCallback onSuccess, const std::string& placementName, const std::string& itemName) {
  ShowFullScreen(AdType::Reward, std::move(onSuccess), placementName, itemName,
                 {.notReadyText = "NotAvailable", .initBeforeNames = true, .failBeforeLog = true});
}

// May run on the network's thread, so it logs with the constant tag and copies the report into the
// queued work. Reports of a kind other than PaidValue go no further than the log line.
void AdmobHelper::OnPaidEvent(const sdk::AdImpression& report) {
  Log::Info(std::string(kThreadTag) + "OnPaidEvent");
  OnMainThread([report] {
    if (report.kind == sdk::AdImpression::Kind::PaidValue) AdsManager::LogImpressionData(AdMediation::ADMOD, report, "");
  }, "OnPaidEvent");
}

// ---- standard banner

void AdmobHelper::InitBanner(BannerPos bannerPos) {
  if (!instance()) {
    Log::Warning(Tag() + "instance NULL");
    return;
  }
  auto& m = M();
  // Remembered even when ads are suppressed, because LoadBanner reads the position from here.
  m.bannerPos = bannerPos;
  // The banner takes the Android unit only on Android, the iOS unit everywhere else.
  if (m.bannerAdUnitId.empty()) m.bannerAdUnitId = Trim(AdsManager::Settings().admobIOSBannerUnitId);
  const bool suppressed = AdsManager::IsNotShowAds();
  Log::Info(Tag() + "InitBanner " + m.bannerAdUnitId + " IsNotShowAds: " + (suppressed ? "True" : "False"));
  if (suppressed) return;
  // An existing banner is kept, so a new position takes effect the next time LoadBanner creates
  // one.
  if (!m.banner && !m.bannerAdUnitId.empty()) LoadBanner();
}

// Replaces the current banner with a new one and requests its ad. It is also the retry path after
// a failed load.
void AdmobHelper::LoadBanner() {
  AdmobHelper* self = instance();
  if (!self) return;
  // The old banner goes first; dropping the reference without destroying it could leave it on
  // screen beneath the new one.
  DestroyBanner();
  auto& m = M();
  m.banner = sdk::AdSdk::Current().CreateBanner(kNetwork, sdk::AdFormat::Banner, m.bannerAdUnitId,
                                                m.bannerPos == BannerPos::BOTTOM ? sdk::BannerPosition::Bottom : sdk::BannerPosition::Top,
                                                std::nullopt, kBannerThreading);
  WeakRef<AdmobHelper> weak(self);
  m.banner->listener.onLoaded = [weak] {
    auto* h = weak.get();
    if (!h) return;
    // The banner may have been destroyed while its load was under way.
    if (M().banner) M().banner->Show();
    AdsManager::SetStatus(AdType::Banner, AdEvent::ShowSuccess, "default", "default", h->mediation);
  };
  m.banner->listener.onLoadFailed = [weak](const sdk::AdError& e) {
    // Arrives on the network's thread.
    OnMainThread([weak, e] {
      auto* h = weak.get();
      if (!h) return;
      // An error without a message isn't reported, but it still counts for the retry below.
      if (!e.message.empty()) {
        Log::Warning(Tag() + "BannerAdLoadFailedEvent Error: " + e.message);
        AdsManager::SetStatus(AdType::Banner, AdEvent::LoadNotAvaiable, "default", "default", h->mediation);
      }
      // The first failure sets the flag and loads again; a second failure finds it set and stops,
      // so a unit with no ads can't cause an endless loop.
      if (!M().tryLoadBanner) {
        M().tryLoadBanner = true;
        LoadBanner();
      }
    }, "BannerAdLoadFailedEvent");
  };
  // Reported before the request, so the funnel sees Load ahead of the result.
  AdsManager::SetStatus(AdType::Banner, AdEvent::Load, "default", "default", self->mediation);
  m.banner->Load();
}

void AdmobHelper::DestroyBanner() {
  auto& m = M();
  if (!m.banner) return;
  m.banner->Destroy();
  m.banner.reset();
}

void AdmobHelper::HideBanner() {
  if (M().banner) M().banner->Hide();
}

void AdmobHelper::ShowBanner() {
  if (M().banner) M().banner->Show();
}

bool AdmobHelper::BannerIsVisible() { return M().banner && M().banner->IsVisible(); }

// ---- medium rectangle

void AdmobHelper::ShowBannerMediumRectangle(const std::string& placement, Vec2 customPosition) {
  // This shorter form fixes the corner at TopLeft and leaves the unit to the settings.
  ShowBannerMediumRectangle(AdBannerPosition::TopLeft, placement, customPosition, "");
}

// The first call creates the rectangle and starts its load; it appears when onLoaded runs. Later
// calls keep the existing object, so their position, placement and unit are ignored and the
// rectangle is just shown again.
void AdmobHelper::ShowBannerMediumRectangle(AdBannerPosition position, const std::string& placement, Vec2 customPosition,
                                            const std::string& adRectangleUnitId) {
  AdmobHelper* self = instance();
  if (!self) return;
  auto& m = M();
  // Recorded before anything else, so a call made during a load is honoured when that load
  // completes.
  m.rectRequestShow = true;
  if (!m.rectangle) {
    const std::string place = placement.empty() ? m.lastPlacementRect : placement;
    std::string unit = Trim(adRectangleUnitId);
    if (unit.empty()) unit = Trim(AdsManager::Settings().admobAndroidBannerRectangleUnitId);
    if (unit.empty()) {
      Log::Warning("ShowBannerMediumRectangle: adRectangleUnitId IsNullOrEmpty!");
      return;
    }
    Log::Info("ShowBannerMediumRectangle: adRectangleUnitId: " + unit);
    // Compares the squared length, so a vector shorter than 0.00001 counts as no custom position
    // and the corner is used.
    const bool atEdge = customPosition.x * customPosition.x + customPosition.y * customPosition.y < 1e-10f;
    std::optional<Vec2> custom;
    // Fractions are cut toward zero: (12.7, -3.9) becomes (12, -3). A small offset such as (0.4,
    // 0) still counts as custom and ends up at (0, 0).
    if (!atEdge) custom = Vec2(std::trunc(customPosition.x), std::trunc(customPosition.y));
    m.rectangle = sdk::AdSdk::Current().CreateBanner(kNetwork, sdk::AdFormat::MediumRectangle, unit, ToSdk(position), custom,
                                                     kBannerThreading);
    WeakRef<AdmobHelper> weak(self);
    m.rectangle->listener.onLoaded = [weak, place] {
      auto* h = weak.get();
      if (!h) return;
      AdsManager::SetStatus(AdType::Banner, AdEvent::ShowSuccess, place, "MediumRectangle", h->mediation);
      M().rectLoaded = true;
      if (M().rectangle) {
        // If HideBannerMediumRectangle was called during the load, the finished rectangle stays
        // hidden.
        if (M().rectRequestShow) M().rectangle->Show();
        else M().rectangle->Hide();
      }
    };
    m.rectangle->listener.onLoadFailed = [weak, place](const sdk::AdError&) {
      // The placement is captured by value because the caller's string may be gone by the time the
      // failure is handled. Unlike the standard banner, a failed rectangle isn't loaded again
      // here.
      OnMainThread([weak, place] {
        if (auto* h = weak.get()) AdsManager::SetStatus(AdType::Banner, AdEvent::LoadNotAvaiable, place, "MediumRectangle", h->mediation);
      }, "MediumRectangle load failed");
    };
    if (m.rectLoaded) {
      m.rectangle->Show();
    } else {
      AdsManager::SetStatus(AdType::Banner, AdEvent::Load, place, "MediumRectangle", self->mediation);
      m.rectangle->Load();
    }
    return;
  }
  // While the first load is still running there is nothing to show yet, and onLoaded will do it.
  if (m.rectLoaded) m.rectangle->Show();
}

// Clears the wish as well as hiding the object, so a load that ends later doesn't bring the
// rectangle back. The object is kept, and a loaded one can be shown again without a new request.
void AdmobHelper::HideBannerMediumRectangle() {
  M().rectRequestShow = false;
  if (M().rectangle) M().rectangle->Hide();
}

bool AdmobHelper::BannerMediumRectangleIsVisible() { return M().rectangle && M().rectangle->IsVisible(); }

}  // namespace tt
