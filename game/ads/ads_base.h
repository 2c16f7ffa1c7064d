#pragma once
// The shared machinery of one ad network adapter: the placement and item of the requests in
// flight, the caller's pending callback, the progress of the ad on screen and the load retries.
// Each adapter (AdsBase<IronHelper>, ...) has its own copy of the class-wide state, and adds the
// network's own set-up, load and show calls around these steps.
#include <string>

#include "engine/core/app.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "engine/sdk/ads/ad_sdk.h"
#include "engine/sdk/ads/ad_types.h"
#include "game/ads/ads_manager.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/data/data_manager.h"

namespace tt {

template <class T>
class AdsBase : public Component {
 public:
  // Class-wide state, one copy per concrete adapter.
  struct Shared {
    std::string TAG = "[ADS] ";
    std::string interPlacemenetName = "DefaultInterstitial";
    std::string interItemName = "Default";
    bool IsInitInter = false;
    int interCountMax = 3;
    int interCountTry = 0;
    std::string rewardPlacementName = "DefaultRewardedVideo";
    std::string rewardItemName = "Default";
    bool IsInitReward = false;
    int rewardCountMax = 3;
    int rewardCountTry = 0;
  };
  static Shared& S() { return App::Current().template Statics<Shared>(); }

  // Seconds of game time between a failed load and its retry.
  static constexpr float kRetryDelay = 15;
  // Real seconds a success report may trail the close report.
  static constexpr float kLateReportWindow = 1;

  AdMediation mediation = AdMediation::NONE;
  AdsCallback onInterShowSuccess;
  AdEvent interEvent = AdEvent::Load;
  AdsCallback onRewardShowSuccess;
  AdEvent rewardEvent = AdEvent::Load;

  // ---- rewarded
  virtual void RewardInit() = 0;
  virtual void RewardLoad() = 0;
  virtual void RewardOnReady(bool avaiable) = 0;

  virtual void RewardOnLoadFailed(const sdk::AdError* /*obj*/) {
    AdsManager::PauseApp(false);
    Deliver(onRewardShowSuccess, AdEvent::LoadNotAvaiable, AdType::Reward);
    auto& s = S();
    if (s.rewardCountTry < s.rewardCountMax) {
      ++s.rewardCountTry;
      ScheduleRetry([](T& self) { self.RewardLoad(); });
    }
  }

  virtual void RewardOnShowFailed(const sdk::AdError* /*obj*/) {
    AdsManager::PauseApp(false);
    Deliver(onRewardShowSuccess, AdEvent::ShowFailed, AdType::Reward);
    RewardLoad();
  }

  virtual void RewardOnClose() {
    auto& s = S();
    try {
      Log::Info(s.TAG + "RewardOnClose: " + EnumName(rewardEvent));
      AdsManager::PauseApp(false);
      if (rewardEvent == AdEvent::ShowSuccess) Deliver(onRewardShowSuccess, AdEvent::ShowSuccess, AdType::Reward);
      else CancelLater(AdType::Reward);
      AdsManager::SetStatus(AdType::Reward, AdEvent::Close, s.rewardPlacementName, s.rewardItemName, mediation);
      rewardEvent = AdEvent::Load;
      BackFromStore();
      RewardLoad();
    } catch (const std::exception& e) {
      Log::Error(s.TAG + "RewardOnClose " + e.what());
      Deliver(onRewardShowSuccess, AdEvent::Exception, AdType::Reward);
    }
  }

  virtual void RewardOnClick() {
    DataManager::flags().adInterOrRewardClicked = true;
    Log::Info("check back in RewardOnClick AdsBase and set adInterOrRewardClicked to  True");
  }

  virtual void RewardOnShowSuscess(const std::string* /*placement*/) {
    auto& s = S();
    rewardEvent = AdEvent::ShowSuccess;
    AdsManager::SetStatus(AdType::Reward, AdEvent::ShowSuccess, s.rewardPlacementName, s.rewardItemName, mediation);
    Deliver(onRewardShowSuccess, AdEvent::ShowSuccess, AdType::Reward);
    Log::Info(s.TAG + "RewardOnShowSuscess");
  }

  // ---- interstitial
  virtual void InterInit() = 0;
  virtual void InterLoad() = 0;
  virtual void InterOnReady() = 0;

  virtual void InterOnLoadFailed(const sdk::AdError* /*obj*/) {
    AdsManager::PauseApp(false);
    Deliver(onInterShowSuccess, AdEvent::LoadNotAvaiable, AdType::Inter);
    auto& s = S();
    if (s.interCountTry < s.interCountMax) {
      ++s.interCountTry;
      ScheduleRetry([](T& self) { self.InterLoad(); });
    }
  }

  virtual void InterOnShowFailed(const sdk::AdError* /*obj*/) {
    AdsManager::PauseApp(false);
    Deliver(onInterShowSuccess, AdEvent::ShowFailed, AdType::Inter);
    InterLoad();
  }

  virtual void InterOnShowSuscess() {
    auto& s = S();
    interEvent = AdEvent::ShowSuccess;
    try {
      AdsManager::SetStatus(AdType::Inter, AdEvent::ShowSuccess, s.interPlacemenetName, s.interItemName, mediation);
      Deliver(onInterShowSuccess, AdEvent::ShowSuccess, AdType::Inter);
      Log::Info(s.TAG + "InterOnShowSuscess");
    } catch (const std::exception& e) {
      Log::Error(s.TAG + "InterOnShowSuscess " + e.what());
    }
  }

  virtual void InterOnClose() {
    auto& s = S();
    try {
      Log::Info(s.TAG + "InterOnClose " + EnumName(interEvent));
      AdsManager::PauseApp(false);
      if (interEvent == AdEvent::ShowSuccess) Deliver(onInterShowSuccess, AdEvent::ShowSuccess, AdType::Inter);
      else CancelLater(AdType::Inter);
      AdsManager::SetStatus(AdType::Inter, AdEvent::Close, s.interPlacemenetName, s.interItemName, mediation);
      interEvent = AdEvent::Load;
      BackFromStore();
      InterLoad();
    } catch (const std::exception& e) {
      Log::Error(s.TAG + "InterOnClose " + e.what());
      Deliver(onInterShowSuccess, AdEvent::Exception, AdType::Inter);
    }
  }

  virtual void InterOnClicked() {
    DataManager::flags().adInterOrRewardClicked = true;
    Log::Info("check back in InterOnClicked AdsBase and set adInterOrRewardClicked to  True");
  }

  // The ad on screen went without a word (its close report was lost): the callers are told it was
  // cancelled and the next ad is loaded.
  void OnLostAd() {
    if (rewardEvent != AdEvent::Load || onRewardShowSuccess) {
      rewardEvent = AdEvent::Load;
      Deliver(onRewardShowSuccess, AdEvent::Cancel, AdType::Reward);
      RewardLoad();
    }
    if (interEvent != AdEvent::Load || onInterShowSuccess) {
      interEvent = AdEvent::Load;
      Deliver(onInterShowSuccess, AdEvent::Cancel, AdType::Inter);
      InterLoad();
    }
  }

  // Right before the network is asked to show a loaded ad.
  void RewardShow(AdsCallback status) {
    auto& s = S();
    AdsManager::PauseApp(true);
    rewardEvent = AdEvent::ShowStart;
    ++_rewardShows;
    s.rewardCountTry = 0;
    onRewardShowSuccess = std::move(status);
    AdsManager::SetStatus(AdType::Reward, AdEvent::ShowStart, s.rewardPlacementName, s.rewardItemName, mediation);
  }

  void InterShow(AdsCallback status) {
    auto& s = S();
    AdsManager::PauseApp(true);
    interEvent = AdEvent::ShowStart;
    ++_interShows;
    s.interCountTry = 0;
    onInterShowSuccess = std::move(status);
    AdsManager::SetStatus(AdType::Inter, AdEvent::ShowStart, s.interPlacemenetName, s.interItemName, mediation);
  }

 protected:
  uint64_t _rewardShows = 0;
  uint64_t _interShows = 0;

  // The placement and item the reports of this kind of ad carry.
  static std::string& PlacementName(AdType type) {
    return type == AdType::Reward ? S().rewardPlacementName : S().interPlacemenetName;
  }
  static std::string& ItemName(AdType type) { return type == AdType::Reward ? S().rewardItemName : S().interItemName; }

  void ReportStatus(AdType type, AdEvent e) const {
    AdsManager::SetStatus(type, e, PlacementName(type), ItemName(type), mediation);
  }

  // The tail of a failure warning: which retry of the budget this is.
  static std::string RetryNote(AdType type) {
    auto& s = S();
    const bool reward = type == AdType::Reward;
    return " re-trying in 15 seconds " + std::to_string(reward ? s.rewardCountTry : s.interCountTry) + "/" +
           std::to_string(reward ? s.rewardCountMax : s.interCountMax);
  }

  // A full-screen ad may be asked for the next one only when it has none, is not fetching one and
  // is not on screen.
  static bool CanLoad(AdType type) {
    const sdk::FullScreenAd* ad = T::FullScreen(type);
    return ad && !ad->IsReady() && !ad->IsLoading() && !ad->IsShowing();
  }

  void StartLoad(AdType type) {
    ReportStatus(type, AdEvent::Load);
    T::FullScreen(type)->Load();
  }

  // Routes the reports of a full-screen ad to this adapter's steps while the adapter lives.
  void ListenFullScreen(sdk::FullScreenAd& ad, AdType type) {
    WeakRef<T> weak(static_cast<T*>(this));
    auto with = [weak](auto f) {
      return [weak, f](auto&&... args) {
        if (T* h = weak.get()) f(*h, args...);
      };
    };
    auto& l = ad.listener;
    if (type == AdType::Reward) {
      l.onLoaded = with([](T& h) { h.RewardOnReady(true); });
      l.onLoadFailed = with([](T& h, const sdk::AdError& e) { h.RewardOnLoadFailed(&e); });
      l.onRewarded = with([](T& h, const std::string& placement) { h.RewardOnShowSuscess(&placement); });
      l.onShowFailed = with([](T& h, const sdk::AdError& e) { h.RewardOnShowFailed(&e); });
      l.onClosed = with([](T& h) { h.RewardOnClose(); });
      l.onClicked = with([](T& h) { h.RewardOnClick(); });
    } else {
      l.onLoaded = with([](T& h) { h.InterOnReady(); });
      l.onLoadFailed = with([](T& h, const sdk::AdError& e) { h.InterOnLoadFailed(&e); });
      l.onImpression = with([](T& h) { h.InterOnShowSuscess(); });
      l.onShowFailed = with([](T& h, const sdk::AdError& e) { h.InterOnShowFailed(&e); });
      l.onClosed = with([](T& h) { h.InterOnClose(); });
      l.onClicked = with([](T& h) { h.InterOnClicked(); });
    }
  }

  // Where the networks word or order a show request differently.
  struct ShowWay {
    std::string notReadyText = "NotAvailable";
    bool initBeforeNames = false;  // the ad is set up before the request's names are taken
    bool failBeforeLog = false;    // a show that throws is reported failed, then logged
  };

  // A show request: the names taken, the ad set up on first use, then shown if it has loaded, or
  // the caller told it has not.
  static void ShowFullScreen(AdType type, AdsCallback onSuccess, const std::string& placementName,
                             const std::string& itemName, const ShowWay& way) {
    auto& s = S();
    T* self = T::instance();
    if (!self) {
      Log::Warning(s.TAG + "instance NULL");
      return;
    }
    const bool reward = type == AdType::Reward;
    const std::string what = reward ? "ShowRewarded" : "ShowInterstitial";
    try {
      auto init = [&] {
        if (!(reward ? s.IsInitReward : s.IsInitInter)) reward ? self->RewardInit() : self->InterInit();
      };
      if (way.initBeforeNames) init();
      PlacementName(type) = placementName;
      ItemName(type) = itemName;
      if (!way.initBeforeNames) init();
      sdk::FullScreenAd* ad = T::FullScreen(type);
      if (ad && ad->IsReady()) {
        Log::Info(s.TAG + what + " -> Ready");
        reward ? self->RewardShow(std::move(onSuccess)) : self->InterShow(std::move(onSuccess));
        ad->Show(placementName);
        return;
      }
      self->ShowNotLoaded(type, std::move(onSuccess), placementName, itemName, way.notReadyText);
    } catch (const std::exception& ex) {
      if (!way.failBeforeLog) Log::Error(s.TAG + what + " " + ex.what());
      reward ? self->RewardOnShowFailed(nullptr) : self->InterOnShowFailed(nullptr);
      if (way.failBeforeLog) Log::Error(s.TAG + what + " " + ex.what());
    }
  }

  // Invokes the pending callback once and forgets it, so no outcome is ever told twice.
  static void Deliver(AdsCallback& pending, AdEvent e, AdType t) {
    if (!pending) return;
    AdsCallback cb = std::move(pending);
    pending = nullptr;
    try {
      cb(e, t);
    } catch (const std::exception& ex) {
      Log::Error(S().TAG + "callback failed: " + ex.what());
    }
  }

  // A show asked of an ad that has not loaded: told once as not available (or as no internet when
  // offline), and a fresh load starts with its retry budget reset.
  void ShowNotLoaded(AdType type, AdsCallback onSuccess, const std::string& placementName, const std::string& itemName,
                     const std::string& notReadyText) {
    auto& s = S();
    const bool online = AdsManager::IsConnected();
    const AdEvent e = online ? AdEvent::ShowNotAvailable : AdEvent::ShowNoInternet;
    const bool reward = type == AdType::Reward;
    Log::Info(s.TAG + (reward ? "ShowRewarded -> " : "ShowInterstitial -> ") + (online ? notReadyText : "NotInternet"));
    AdsManager::SetStatus(type, e, placementName, itemName, mediation);
    if (onSuccess) onSuccess(e, type);
    T* self = static_cast<T*>(this);
    if (reward) {
      s.rewardCountTry = 0;
      self->RewardLoad();
    } else {
      s.interCountTry = 0;
      self->InterLoad();
    }
  }

  void BackFromStore() {
    if (!DataManager::flags().adInterOrRewardClicked) return;
    Log::Info(S().TAG + "adInterOrRewardClicked --> OnBackFromStore");
    PostEvent(this, EventID::OnBackFromStore);
  }

  // A close before the reward (or the impression) leaves the caller waiting; it is told Cancel,
  // unless the network's late success report arrives within a moment of real time.
  void CancelLater(AdType type) {
    T* self = static_cast<T*>(this);
    WeakRef<Component> weak(this);
    const uint64_t serial = type == AdType::Reward ? _rewardShows : _interShows;
    DelayedCall(kLateReportWindow, [weak, self, type, serial] {
      if (!weak.get()) return;
      // A newer show owns the callback slot now.
      if (serial != (type == AdType::Reward ? self->_rewardShows : self->_interShows)) return;
      if (type == AdType::Reward) Deliver(self->onRewardShowSuccess, AdEvent::Cancel, AdType::Reward);
      else Deliver(self->onInterShowSuccess, AdEvent::Cancel, AdType::Inter);
    }, true).SetTarget(this);
  }

  template <class F>
  void ScheduleRetry(F step) {
    // Game time: the retry counts from when normal time has been restored.
    T* self = static_cast<T*>(this);
    WeakRef<Component> weak(this);
    DelayedCall(kRetryDelay, [weak, self, step] {
      if (weak.get()) step(*self);
    }).SetTarget(this);
  }
};

}  // namespace tt
