/*
 * Loads, holds and shows one app-open ad through the SDK. DOInit has to finish first, because
 * ShowOpenAdIfAvailable turns back until isInit is set. A show request then presents the ready ad
 * or starts a load, and the ad's listener moves the shared status along. OnClose and OnShowFailed
 * lift the pause, drop the used ad and load the next. The static methods share OpenStatics, while
 * the listener keeps weak references to the component, so events that arrive after its removal are
 * ignored.
 */
#include "game/ads/ad_open.h"

#include <cstdio>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/ads/ads_manager.h"
#include "game/data/data_manager.h"
#include "game/util/main_thread_dispatcher.h"

namespace tt {

namespace {

struct OpenStatics {
  WeakRef<AdOpen> instance;
  bool isInit = false;
  std::string adUnitId;
  std::string placementName = "app_open";
  // Measured in seconds on the SDK's clock, the same one Now() reads, so the two can be
  // subtracted.
  double lastTimeLoaded = 0;
  bool held = false;  // an ad finished loading and has not been shown or dropped
  AdEvent status = AdEvent::Offer;
  std::shared_ptr<sdk::FullScreenAd> ad;
  double loadStart = 0;
  std::function<void()> onLoaded;  // the latest load's completion
};

OpenStatics& O() { return App::Current().Statics<OpenStatics>(); }

// Text made up of whitespace alone gives an empty result. For " ab " the first kept index is 1 and
// the last is 2, so two characters are copied.
std::string Trim(const std::string& s) {
  const char* ws = " \t\r\n\f\v";
  auto b = s.find_first_not_of(ws);
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

double Now() { return sdk::AdSdk::Current().Now(); }

// The placement name serves as both placement and item. Without a live component the report still
// goes out, under APPOPEN.
void Report(AdEvent e) {
  auto* self = AdOpen::instance();
  AdsManager::SetStatus(AdType::AppOpen, e, O().placementName, O().placementName, self ? self->mediation : AdMediation::APPOPEN);
}

// Index 0 and anything unexpected mean the first tier.
const std::string& TierField(int index) {
  const AdsSettings& s = AdsManager::Settings();
  switch (index) {
    case 1: return s.openAndroidUnitIdTier2;
    case 2: return s.openAndroidUnitIdTier3;
    default: return s.openAndroidUnitIdTier1;
  }
}

}  // namespace

AdOpen* AdOpen::instance() { return O().instance.get(); }
bool AdOpen::IsInit() { return O().isInit; }
const std::string& AdOpen::adUnitId() { return O().adUnitId; }
const std::string& AdOpen::placementName() { return O().placementName; }
double AdOpen::LastTimeLoaded() { return O().lastTimeLoaded; }
void AdOpen::SetLastTimeLoaded(double t) { O().lastTimeLoaded = t; }
AdEvent AdOpen::Status() { return O().status; }
// True while an ad is still loading, too; IsReady tells whether it can be shown.
bool AdOpen::HasAd() { return O().ad != nullptr; }

// The first component to wake stays in charge. A later one destroys its own game object and leaves
// the shared state untouched.
void AdOpen::Awake() {
  auto& o = O();
  if (o.instance && o.instance.get() != this) {
    GameObject::Destroy(gameObject());
    return;
  }
  o.instance = this;
  idTierIndex = 0;
}

void AdOpen::OnDestroy() {
  auto& o = O();
  // A duplicate rejected by Awake also ends up here, and it must not take the real instance's ad
  // with it.
  if (o.instance.raw() != this) return;
  if (o.ad) o.ad->Destroy();
  o.ad.reset();
  o.instance = nullptr;
}

// The callback is run just on success: a missing component or an exception leaves it uncalled.
void AdOpen::DOInit(std::function<void()> callback) {
  if (!instance()) {
    Log::Error(std::string(TAG) + "AdOpen object is NULL --> please add it to the ads object");
    return;
  }
  try {
    auto* m = AdsManager::instance();
    if (m && m->testForceBackup && !m->testDeviceId.empty())
      Log::Info(std::string(TAG) + "test devices: SIMULATOR, " + m->testDeviceId + " (child-directed)");
    auto& ads = sdk::AdSdk::Current();
    ads.SetAdServer("ADMOB", AdsManager::Settings().admobAdServerUrl);
    ads.Initialize("ADMOB", AdsManager::Settings().adMobAndroidAppId, [callback](const std::string& status) {
      Log::Info(std::string(TAG) + "Initialize: DONE " + status);
      // Set for the log line below. Load chooses the unit again before it makes a request.
      O().adUnitId = Trim(AdsManager::Settings().openAndroidUnitIdTier1);
      const bool test = AdsManager::instance() && AdsManager::instance()->testForceBackup;
      Log::Info(std::string(TAG) + "AppOpenLoad: " + O().adUnitId + " TestForceBackup: " + (test ? "True" : "False"));
      // Must come before the callback, since the one from InitAppOpen offers an ad immediately and
      // would be refused while isInit is false.
      O().isInit = true;
      if (callback) callback();
    });
  } catch (const std::exception& e) {
    Log::Error(std::string(TAG) + e.what());
    AdsManager::LogEvent("ad_init_exception", {{"errorDescription", e.what()}, {"mediation", TAG}});
  }
}

bool AdOpen::IsReady() { return O().ad && O().ad->IsReady(); }

// Reuses a fresh ad, drops an expired one, then picks the unit and requests a new ad. With a fresh
// ad in hand the callback runs before this returns. When no unit is configured or no component
// exists, it isn't run.
void AdOpen::Load(bool reset, std::function<void()> callback) {
  AdOpen* self = instance();
  if (!self) {
    Log::Warning(std::string(TAG) + " Load -> instance NULL --> return");
    return;
  }
  auto& o = O();
  try {
    if (o.ad) {
      // The limit is 12600 seconds, so an ad aged 12599 is kept and one aged 12600 is replaced.
      // IsShowing is accepted as well, so a load requested during a show doesn't destroy the ad on
      // screen.
      if (o.held && Now() - o.lastTimeLoaded < kMaxAgeSeconds && (o.ad->IsReady() || o.ad->IsShowing())) {
        Log::Info(std::string(TAG) + " Load -> is Loaded --> return");
        if (callback) callback();
        return;
      }
      if (o.held) {
        Log::Info(std::string(TAG) + " Load -> TimeOut --> return");
        DestroyAd();
      }
    }
    if (self->useAdmobTestAdUnitId) {
      o.adUnitId = kSampleUnit;
    } else {
      if (reset) self->idTierIndex = 0;
      // Brings the index into 0 to 2 even when it is negative: 3 becomes 0 and -1 becomes 2.
      self->idTierIndex = ((self->idTierIndex % 3) + 3) % 3;
      o.adUnitId = Trim(TierField(self->idTierIndex));
    }
    if (o.adUnitId.empty()) {
      Log::Info(std::string(TAG) + " Load (" + std::to_string(self->idTierIndex) + ") -> adUnitId NULL or EMPTY --> return");
      return;
    }
    Log::Info(std::string(TAG) + " Load (" + std::to_string(self->idTierIndex) + " | '" + o.adUnitId + "') -> Status: " + EnumName(o.status));
    // A resetting call during a load makes no second request, and its callback isn't stored; the
    // earlier load keeps its own.
    if (o.status == AdEvent::Load && reset) {
      Log::Info(std::string(TAG) + " Load: is loading --> return");
      return;
    }
    o.status = AdEvent::Load;
    o.loadStart = Now();
    // Stored before the request goes out, so the completion is in place whenever the answer comes.
    o.onLoaded = callback;
    Report(AdEvent::Load);
    // The listener is attached once, when the ad object is created. A later load on the same
    // object uses the same handlers.
    if (!o.ad) {
      o.ad = sdk::AdSdk::Current().CreateFullScreenAd("ADMOB", sdk::AdFormat::AppOpen, o.adUnitId, {true, false, true});
      WeakRef<AdOpen> weak(self);
      auto& l = o.ad->listener;
      l.onLoaded = [weak] {
        auto* s = weak.get();
        if (!s) return;
        auto& st = O();
        st.lastTimeLoaded = Now();
        st.held = true;
        s->idTierIndex = 0;
        st.status = AdEvent::LoadAvaiable;
        Report(AdEvent::LoadAvaiable);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", Now() - st.loadStart);
        Log::Info(std::string(TAG) + "Load: isLoaded " + buf);
        // Taken out of the shared state first, because done may lead to another Load that assigns
        // onLoaded while it is running. It also comes last, so the status that Show sets isn't
        // overwritten by LoadAvaiable.
        if (auto done = std::move(st.onLoaded)) done();
      };
      l.onLoadFailed = [weak](const sdk::AdError& e) {
        if (!weak.get()) return;
        Log::Warning(std::string(TAG) + "Load Failed Error: " + e.message + " (" + std::to_string(e.code) + ")");
        // The failed ad object is dropped so the next attempt starts clean.
        O().ad.reset();
      };
      l.onClosed = [weak] { if (auto* s = weak.get()) s->OnClose(); };
      l.onShowFailed = [weak](const sdk::AdError& e) { if (auto* s = weak.get()) s->OnShowFailed(e); };
      l.onOpened = [weak] { if (auto* s = weak.get()) s->HandleAdDidPresentFullScreenContent(); };
      l.onImpression = [weak] { if (auto* s = weak.get()) s->HandleAdDidRecordImpression(); };
      // The raw pointer is merely tested for null and never followed here. The report is copied
      // into the queued work, which looks the component up again on the main thread, where it may
      // be gone by then.
      l.onPaid = [weak](const sdk::AdImpression& v) {
        // The network's thread: only hand it on.
        if (auto* s = weak.raw(); s && MainThreadDispatcher::Exists())
          MainThreadDispatcher::Instance().Enqueue([weak, v] { if (auto* a = weak.get()) a->HandlePaidEvent(&v); });
      };
    }
    o.ad->Load();
  } catch (const std::exception& e) {
    Log::Error(std::string(TAG) + "Load " + e.what());
    DestroyAd();
  }
}

void AdOpen::ShowOpenAdIfAvailable(const std::string& placement) {
  auto& o = O();
  o.placementName = placement;
  if (!o.isInit) {
    Log::Info(std::string(TAG) + "ShowAdIfAvailable: IsInit: False --> return");
    return;
  }
  if (!AdsManager::IsTimeToShowAdOpen()) {
    Log::Info(std::string(TAG) + "ShowAdIfAvailable: IsTimeToShowAdOpen: False --> return");
    return;
  }
  // An expired ad is dropped, but the method goes on: IsReady is then false and a replacement is
  // requested below.
  if (o.ad && o.held && Now() - o.lastTimeLoaded >= kMaxAgeSeconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", (Now() - o.lastTimeLoaded) / 3600);
    Log::Info(std::string(TAG) + "ShowAdIfAvailable: OutTime: " + buf + " --> return");
    DestroyAd();
  }
  // Moving the status away from Load also means that the Load call below isn't turned back by its
  // check for a load in progress.
  o.status = AdEvent::ShowStart;
  Report(AdEvent::ShowStart);
  if (IsReady()) {
    Report(AdEvent::Show);
    Show(placement);
    return;
  }
  Log::Info(std::string(TAG) + "ShowAdIfAvailable: Status: " + EnumName(o.status) + " --> Load");
  // Only the start-up attempt waits for its ad; the others prepare one for later.
  Load(true, [placement] {
    if (placement == "app_open") Show(placement);
  });
}

// If the ad isn't ready, a new one is loaded without a completion, so this request ends without a
// show.
void AdOpen::Show(const std::string& placement) {
  auto& o = O();
  if (!IsReady()) {
    Log::Info(std::string(TAG) + " Show -> IsReady: False -> AdOpen is NULL or not READY");
    DestroyAd();
    Load(true, nullptr);
    return;
  }
  try {
    o.placementName = placement;
    o.status = AdEvent::Show;
    Report(AdEvent::Show);
    // The game is paused before the ad appears; OnClose or OnShowFailed resumes it.
    AdsManager::PauseApp(true);
    o.ad->Show(placement);
  } catch (const std::exception& e) {
    Log::Error(std::string(TAG) + "Show " + e.what());
    Report(AdEvent::Exception);
    DestroyAd();
    Load(true, nullptr);
  }
}

// ShowSuccess marks the moment the ad opens, not the moment the player finishes with it.
void AdOpen::HandleAdDidPresentFullScreenContent() {
  O().status = AdEvent::ShowSuccess;
  Log::Info(std::string(TAG) + "Displayed app open ad Success");
  Report(AdEvent::ShowSuccess);
}

void AdOpen::HandleAdDidRecordImpression() { Log::Info(std::string(TAG) + "Recorded ad impression"); }

// The close is reported before the next load, since Load changes the status and sends a report of
// its own.
void AdOpen::OnClose() {
  O().status = AdEvent::Close;
  AdsManager::PauseApp(false);
  Log::Info(std::string(TAG) + "Closed app open ad");
  // Real time keeps running while the game is paused, so the gap between ads is counted properly.
  AdsManager::SetLastTimeShowAd(Time::realtimeSinceStartup());
  Report(AdEvent::Close);
  DestroyAd();
  Load(true, nullptr);
  // Later returns to the game go through the foreground signal again instead of the
  // back-from-store path.
  DataManager::flags().adInterOrRewardClicked = false;
}

// Unlike OnClose, this leaves the last show time and the click flag alone, because the player saw
// no ad.
void AdOpen::OnShowFailed(const sdk::AdError& error) {
  O().status = AdEvent::ShowFailed;
  AdsManager::PauseApp(false);
  Log::Warning(std::string(TAG) + "Failed to present the ad " + error.message);
  Report(AdEvent::ShowFailed);
  DestroyAd();
  Load(true, nullptr);
}

void AdOpen::HandlePaidEvent(const sdk::AdImpression* adValue) {
  if (!adValue) return;
  char buf[96];
  std::snprintf(buf, sizeof buf, "(currency: %s, value: %g", adValue->currencyCode.c_str(), adValue->value);
  Log::Info(std::string(TAG) + "Received paid event. " + buf);
  AdsManager::LogImpressionData(AdMediation::APPOPEN, *adValue, O().adUnitId);
}

// An exception from the SDK is logged and the reference is released all the same. The status isn't
// touched, so callers set it themselves.
void AdOpen::DestroyAd() {
  auto& o = O();
  if (!o.ad) return;
  try {
    o.ad->Destroy();
  } catch (const std::exception& e) {
    Log::Error(std::string(TAG) + "DestroyAd " + e.what());
  }
  o.ad.reset();
  o.held = false;
}

}  // namespace tt
