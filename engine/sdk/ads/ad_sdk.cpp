/*
 * Loads and shows ads, simulated on the device or fetched as VAST documents, and queues what their
 * listeners hear. Main-thread work waits in _timers and worker jobs in _work, while fetch threads
 * hand results back through _inbox, which Tick empties before it runs the due timers. A
 * full-screen ad goes from Idle through Loading, Ready and Showing back to Idle, so Show works
 * only after a load has been reported. Queued reports hold a weak pointer and the shared _alive
 * flag, and check both before they touch an ad. _timers has no lock, so RunLater belongs on the
 * main thread.
 */
#include "engine/sdk/ads/ad_sdk.h"

#include <algorithm>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/sdk/ads/test_ad_overlay.h"
#include "engine/sdk/network_reachability.h"

namespace tt::sdk {

namespace {

constexpr const char* kTag = "[AdSdk] ";

struct SdkSlot {
  std::unique_ptr<AdSdk> sdk;
};

}  // namespace

const char* AdFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded_video";
    case AdFormat::Banner: return "banner";
    case AdFormat::MediumRectangle: return "medium_rectangle";
    case AdFormat::AppOpen: return "app_open";
  }
  return "unknown";
}

std::string AdError::ToString() const {
  std::string s = "code " + std::to_string(code) + ": " + message;
  if (!cause.empty()) s += " (" + cause + ")";
  return s;
}

// ---- the SDK

AdSdk::AdSdk() {
#ifndef __EMSCRIPTEN__
  // (The browser build has no threads: the worker's reports run at the start of the next frame.)
  _worker = std::thread([this] { WorkerLoop(); });
#endif
  if (App* app = App::TryCurrent()) {
    _drainer = app->AddQueueDrainer([this] { Tick(); });
    // The event carries the opposite of the pause flag: paused true raises false.
    _pauseSub = app->applicationPaused.Subscribe([this](bool paused) { _appState.Raise(!paused); });
    // The same seed and the same order of rolls give the same fills again.
    _rollState ^= app->config().seed * 0x2545F4914F6CDD1Dull + 1;
    // _settler stays 0 without lockstep workers, which is how the destructor knows there is
    // nothing to remove.
    if (app->config().lockstepWorkers) _settler = app->AddWorkerSettler([this] { Settle(); });
  }
}

AdSdk::~AdSdk() {
  // Cleared before the joins below, so a fetch that finishes during shutdown sees it and does not
  // post its result.
  _alive->store(false);
  if (App* app = App::TryCurrent()) {
    app->RemoveQueueDrainer(_drainer);
    app->applicationPaused.Unsubscribe(_pauseSub);
    if (_settler) app->RemoveWorkerSettler(_settler);
  }
  {
    // Set under the lock so that the worker cannot test its wait condition, miss the change and
    // then sleep through the notify.
    std::lock_guard lock(_workMutex);
    _stopping = true;
  }
  _workCv.notify_all();
  if (_worker.joinable()) _worker.join();
  // Fetches end by their own time-outs.
  std::vector<Fetch> fetches;
  {
    std::lock_guard lock(_fetchMutex);
    // The list is taken out first so that the mutex is not held while the joins wait for slow
    // requests.
    fetches.swap(_fetches);
  }
  for (auto& f : fetches)
    if (f.thread.joinable()) f.thread.join();
}

AdSdk& AdSdk::Current() {
  auto& slot = App::Current().Statics<SdkSlot>();
  if (!slot.sdk) slot.sdk = std::make_unique<AdSdk>();
  return *slot.sdk;
}

AdSdk* AdSdk::Existing() {
  App* app = App::TryCurrent();
  return app ? app->Statics<SdkSlot>().sdk.get() : nullptr;
}

double AdSdk::Now() const {
  App* app = App::TryCurrent();
  return app ? app->time().realtimeSinceStartup : 0;
}

void AdSdk::SetAdServer(const std::string& network, std::string url) {
  // An empty address takes the network back to test ads.
  if (url.empty()) _servers.erase(network);
  else if (!VastClient::IsWebAddress(url)) Log::Error(std::string(kTag) + network + ": ad server address is not http(s); using the test network");
  else _servers[network] = std::move(url);
}

std::string AdSdk::AdServer(const std::string& network) const {
  auto it = _servers.find(network);
  return it == _servers.end() ? "" : it->second;
}

void AdSdk::Initialize(const std::string& network, const std::string& appKey, std::function<void(const std::string&)> done) {
  const std::string server = AdServer(network);
  if (appKey.empty() && server.empty()) Log::Info(std::string(kTag) + network + ": no application key, serving test ads");
  // The start-up delay is the test latency capped at 0.1 s: 0.5 becomes 0.1, 0.02 stays 0.02. The
  // server is captured now, so a later SetAdServer does not change the status reported for this
  // call.
  RunLater(std::min(0.1, _test.latencySeconds), [this, network, server, done = std::move(done)] {
    _initialized[network] = true;
    const std::string status = server.empty() ? "Ready (test network)" : "Ready (ad server " + server + ")";
    Log::Info(std::string(kTag) + network + " initialised: " + status);
    if (done) done(status);
  });
}

bool AdSdk::IsInitialized(const std::string& network) const {
  auto it = _initialized.find(network);
  return it != _initialized.end() && it->second;
}

void AdSdk::SetConsent(bool consent) {
  _consent = consent;
  Log::Info(std::string(kTag) + "consent " + (consent ? "given" : "refused"));
}

bool AdSdk::IsConnected() const {
  if (_test.offline) return false;
  // With no ad server set, the machine's network is not asked at all.
  return _servers.empty() || NetworkReachability::IsConnected();
}

TestAdOverlay* AdSdk::overlay() const { return _overlay.get(); }

std::shared_ptr<FullScreenAd> AdSdk::CreateFullScreenAd(const std::string& network, AdFormat format, const std::string& unitId,
                                                        AdThreading threading) {
  // The constructor is private, so make_shared cannot reach it. The ad must be owned by a
  // shared_ptr because Load and Show call weak_from_this.
  return std::shared_ptr<FullScreenAd>(new FullScreenAd(*this, network, format, unitId, threading));
}

std::shared_ptr<BannerAd> AdSdk::CreateBanner(const std::string& network, AdFormat format, const std::string& unitId,
                                              BannerPosition position, std::optional<Vec2> customPosition, AdThreading threading) {
  return std::shared_ptr<BannerAd>(new BannerAd(*this, network, format, unitId, position, customPosition, threading));
}

// A negative delay counts as 0. Even then fn waits for a Tick, so the caller finishes first.
void AdSdk::RunLater(double delay, std::function<void()> fn) { _timers.push_back({Now() + std::max(0.0, delay), std::move(fn)}); }

void AdSdk::RunOnWorker(std::function<void()> fn) {
  {
    std::lock_guard lock(_workMutex);
    _work.push_back(std::move(fn));
  }
  _workCv.notify_one();
}

// The only choice between the two queues. Reports sent to different queues have no fixed order
// between them.
void AdSdk::Deliver(bool offMain, std::function<void()> fn) {
  if (offMain) RunOnWorker(std::move(fn));
  else RunLater(0, std::move(fn));
}

void AdSdk::WorkerLoop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(_workMutex);
      _workCv.wait(lock, [this] { return _stopping || !_work.empty(); });
      // Stopping wins over waiting jobs: whatever is still in _work is dropped.
      if (_stopping) return;
      job = std::move(_work.front());
      _work.pop_front();
      // Set under the same lock as the pop, so Settle cannot see an empty queue while the job just
      // taken has yet to run.
      _workBusy = true;
    }
    // An exception that leaves a thread function ends the program, so a failing report is logged
    // and the loop goes on.
    try {
      job();
    } catch (const std::exception& e) {
      Log::Error(std::string(kTag) + "worker report failed: " + e.what());
    }
    {
      std::lock_guard lock(_workMutex);
      _workBusy = false;
    }
    _workIdle.notify_all();
  }
}

// Waits for the worker to go idle, then joins the fetches. A joined fetch has already put its
// result in _inbox, so the next Tick finds it there whatever the speed of the threads.
void AdSdk::Settle() {
  {
    std::unique_lock lock(_workMutex);
    _workIdle.wait(lock, [this] { return _stopping || (_work.empty() && !_workBusy); });
  }
  std::vector<Fetch> fetches;
  {
    std::lock_guard lock(_fetchMutex);
    fetches.swap(_fetches);
  }
  for (auto& f : fetches)
    if (f.thread.joinable()) f.thread.join();
}

void AdSdk::StartFetch(std::function<void()> job) {
#ifdef __EMSCRIPTEN__
  // The browser build's fetch jobs answer at once (they post their results to the inbox).
  try {
    job();
  } catch (...) {
  }
  return;
#endif
  std::lock_guard lock(_fetchMutex);
  // Finished fetches are joined as new ones start, so the list stays short.
  std::erase_if(_fetches, [](Fetch& f) {
    // The flag is the last thing a fetch thread sets, so the join of a finished one hardly waits.
    // Running fetches are left alone.
    if (!f.done->load()) return false;
    f.thread.join();
    return true;
  });
  // Shared by the list entry and the thread, because the entry moves when the vector grows or
  // erases.
  auto done = std::make_shared<std::atomic<bool>>(false);
  _fetches.push_back({std::thread([job = std::move(job), done] {
                        try {
                          job();
                        } catch (...) {
                        }
                        done->store(true);
                      }),
                      done});
}

// Called on fetch threads. It only queues fn, so ads and listeners are not touched until Tick runs
// it on the main thread.
void AdSdk::PostFromFetch(std::function<void()> fn) {
  std::lock_guard lock(_inboxMutex);
  _inbox.push_back(std::move(fn));
}

void AdSdk::Track(const std::vector<std::string>& urls, const std::string& what) {
  for (const std::string& url : urls) {
    if (!VastClient::IsWebAddress(url)) continue;
    // Read here and copied into the job, so the fetch thread does not touch _vast while the game
    // may change it.
    const double timeout = _vast.timeoutSeconds;
    StartFetch([url, timeout, what] {
      std::string body, error;
      bool slow = false;
      if (!VastClient::HttpGet(url, 64 * 1024, timeout, body, error, slow))
        Log::Warning(std::string(kTag) + what + " tracking failed: " + error);
    });
  }
}

void AdSdk::Tick() {
#ifdef __EMSCRIPTEN__
  std::deque<std::function<void()>> work;
  // Jobs queued by these jobs land in the emptied _work and wait for the next Tick.
  work.swap(_work);
  for (auto& job : work) {
    try {
      job();
    } catch (const std::exception& e) {
      Log::Error(std::string(kTag) + "worker report failed: " + e.what());
    }
  }
#endif
  std::vector<std::function<void()>> inbox;
  {
    std::lock_guard lock(_inboxMutex);
    // Swapping keeps the lock short and lets the functions run without it, so fetch threads can go
    // on posting meanwhile.
    inbox.swap(_inbox);
  }
  // Run before the timers, so a load result that queues its report with no delay gets it out in
  // this same Tick.
  for (auto& fn : inbox) fn();
  if (_timers.empty()) return;
  const double now = Now();
  // Due timers are moved out before any runs, because a report may call RunLater and grow _timers
  // during the walk. They run in the order they were added, not by due time: at 3.0, one due at
  // 2.0 and added first runs before one due at 1.0.
  std::vector<Timer> due;
  for (auto it = _timers.begin(); it != _timers.end();) {
    if (it->due <= now) {
      due.push_back(std::move(*it));
      it = _timers.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& t : due) {
    // One failing report must not stop the others in due, which are already gone from _timers.
    try {
      t.fn();
    } catch (const std::exception& e) {
      Log::Error(std::string(kTag) + "report failed: " + e.what());
    }
  }
}

bool AdSdk::RollFill() {
  // Rates of 1 or more and 0 or less are answered without a roll, so they leave the random
  // sequence where it was.
  if (_test.fillRate >= 1) return true;
  if (_test.fillRate <= 0) return false;
  _rollState ^= _rollState << 13;
  _rollState ^= _rollState >> 7;
  _rollState ^= _rollState << 17;
  // The shift keeps 53 bits, as many as a double holds exactly, so the quotient is at least 0 and
  // below 1. At a fill rate of 0.25 a quotient of 0.2 fills and exactly 0.25 does not.
  return double(_rollState >> 11) / double(1ull << 53) < _test.fillRate;
}

TestAdOverlay* AdSdk::OpenOverlay(FullScreenAd& ad, const std::string& placement) {
  TestAdOverlay::Spec spec;
  spec.format = ad.format();
  spec.network = ad.network();
  spec.placement = placement;
  spec.closeAfter = ad.format() == AdFormat::AppOpen ? _test.appOpenCloseAfter : _test.interCloseAfter;
  spec.rewardSeconds = _test.rewardedSeconds;
  // Skipping cannot open later than the reward: a skip time of 40 with a 30 second reward becomes
  // 30.
  spec.skipAfter = std::min(_test.rewardedSkipAfter, _test.rewardedSeconds);
  spec.autoSkip = _test.skipRewarded;
  if (ad._creative) spec.creative = ad._creative->image;
  TestAdOverlay* overlay = TestAdOverlay::Open(spec);
  // IsShowingFullScreen reads this reference, which is how Show refuses a second ad of any
  // network.
  _overlay = overlay;
  return overlay;
}

// ---- full-screen ads

FullScreenAd::FullScreenAd(AdSdk& sdk, std::string network, AdFormat format, std::string unitId, AdThreading threading)
    : _sdk(sdk), _network(std::move(network)), _format(format), _unitId(std::move(unitId)), _threading(threading) {}

FullScreenAd::~FullScreenAd() {
  _alive->store(false);
  if (auto* o = _overlay.get()) GameObject::Destroy(o->gameObject());
}

void FullScreenAd::Load() {
  // Only an idle ad starts a load. Other calls are ignored without a report, so a ready ad is not
  // replaced.
  if (_state == State::Destroyed || _state == State::Loading || _state == State::Ready || _state == State::Showing) return;
  _state = State::Loading;
  // Numbers this attempt. A result carrying 1 that arrives when the count is 2 is dropped.
  const uint64_t serial = ++_loadSerial;
  ++_sdk._loadsRequested;
  std::weak_ptr<FullScreenAd> weak = weak_from_this();
  auto fail = [weak, serial](AdError error) {
    auto self = weak.lock();
    if (!self || self->_loadSerial != serial || self->_state != State::Loading) return;
    // The ad is idle before the listener hears of the failure, so onLoadFailed may call Load
    // again.
    self->_state = State::Idle;
    Log::Warning(std::string(kTag) + self->_network + " " + AdFormatName(self->_format) + " load failed: " + error.ToString());
    auto alive = self->_alive;
    self->_sdk.Deliver(self->_threading.loadFailedOffMain, [weak, alive, error] {
      // The flag is held by its own shared pointer, so it can be read even after the ad is gone.
      // It also silences an ad that was destroyed while its adapter still holds it.
      if (!alive->load()) return;
      if (auto s = weak.lock(); s && s->listener.onLoadFailed) s->listener.onLoadFailed(error);
    });
  };
  auto succeed = [weak, serial](std::shared_ptr<const VastAd> creative) {
    auto self = weak.lock();
    if (!self || self->_loadSerial != serial || self->_state != State::Loading) return;
    auto alive = self->_alive;
    // Ready from the moment the report arrives, as the networks' SDKs have it.
    self->_sdk.Deliver(false, [weak, alive, serial, creative = std::move(creative)]() mutable {
      if (!alive->load()) return;
      auto s = weak.lock();
      // Checked again because the ad can be destroyed between the result and this report.
      if (!s || s->_loadSerial != serial || s->_state != State::Loading) return;
      s->_state = State::Ready;
      s->_creative = std::move(creative);
      s->_loadedAt = s->_sdk.Now();
      if (s->listener.onLoaded) s->listener.onLoaded();
    });
  };
  const std::string server = _sdk.AdServer(_network);
  if (_unitId.empty()) {
    // Even a request that cannot work fails after the usual latency, so callers see one timing for
    // failures on this path.
    _sdk.RunLater(_sdk._test.latencySeconds, [fail] { fail({AdErrorCode::InvalidRequest, "the ad unit id is empty", ""}); });
    return;
  }
  if (!_sdk.IsConnected()) {
    _sdk.RunLater(_sdk._test.latencySeconds, [fail] { fail({AdErrorCode::NoInternet, "no internet connection", ""}); });
    return;
  }
  if (!server.empty()) {
    const VastConfig config = _sdk._vast;
    AdSdk* sdk = &_sdk;
    auto sdkAlive = _sdk._alive;
    // The fetch thread works on copies of the settings and address. It only carries fail and
    // succeed along; they run later in Tick, where the ad's state may be changed.
    _sdk.StartFetch([sdk, sdkAlive, config, server, fail, succeed] {
      VastResult r = VastClient(config).Fetch(server);
      if (!sdkAlive->load()) return;
      sdk->PostFromFetch([r = std::move(r), fail, succeed]() mutable {
        // A VAST error of 303 reads "VAST error 303", with the client's own message as the cause.
        if (r.ok) succeed(std::make_shared<const VastAd>(std::move(r.ad)));
        else fail({r.errorCode, "VAST error " + std::to_string(r.vastError), r.message});
      });
    });
    return;
  }
  AdSdk* sdk = &_sdk;
  _sdk.RunLater(_sdk._test.latencySeconds, [sdk, fail, succeed] {
    // The connection is asked again since it may have dropped during the latency. An offline load
    // uses up no roll. A set failCode replaces NoFill only when the roll fails.
    if (!sdk->IsConnected()) fail({AdErrorCode::NoInternet, "no internet connection", ""});
    else if (sdk->RollFill()) succeed(nullptr);
    else fail({sdk->_test.failCode.value_or(AdErrorCode::NoFill), "no fill", ""});
  });
}

void FullScreenAd::Show(const std::string& placement) {
  std::weak_ptr<FullScreenAd> weak = weak_from_this();
  auto alive = _alive;
  auto showFailed = [&](AdError error) {
    Log::Warning(std::string(kTag) + _network + " " + AdFormatName(_format) + " show failed: " + error.ToString());
    _sdk.Deliver(false, [weak, alive, error] {
      if (!alive->load()) return;
      if (auto s = weak.lock(); s && s->listener.onShowFailed) s->listener.onShowFailed(error);
    });
  };
  // These checks run before the state changes, so an ad refused for no connection or for another
  // ad on screen stays Ready and can be shown later.
  if (_state != State::Ready) return showFailed({AdErrorCode::NotReady, "no ad loaded", ""});
  if (!_sdk.IsConnected()) return showFailed({AdErrorCode::NoInternet, "no internet connection", ""});
  // The forced failure is for test ads; an ad with a creative ignores it.
  if (_sdk._test.failCode && !_creative) return showFailed({*_sdk._test.failCode, "show failed", "test network setting"});
  if (_sdk.IsShowingFullScreen()) return showFailed({AdErrorCode::ShowFailed, "another ad is on screen", ""});
  // Set before the overlay's callbacks are connected, because each of their handlers ignores calls
  // in any other state.
  _state = State::Showing;
  _placement = placement;
  TestAdOverlay* overlay = _sdk.OpenOverlay(*this, placement);
  _overlay = overlay;
  // The callbacks hold the ad weakly, so an open overlay does not keep a released ad alive.
  overlay->onClose = [weak](bool earned) {
    if (auto s = weak.lock()) s->OnOverlayClosed(earned);
  };
  overlay->onClick = [weak] {
    if (auto s = weak.lock()) s->OnOverlayClicked();
  };
  overlay->onRewarded = [weak, placement] {
    if (auto s = weak.lock()) s->OnOverlayRewarded(placement);
  };
  auto report = [&](std::function<void(FullScreenAd&)> f, bool offMain = false) {
    _sdk.Deliver(offMain, [weak, alive, f] {
      if (!alive->load()) return;
      if (auto s = weak.lock()) f(*s);
    });
  };
  // Opened is queued before the impression and runs in that order. The paid report joins them
  // unless paidOffMain sends it to the worker, where it may arrive earlier or later.
  report([](FullScreenAd& s) { if (s.listener.onOpened) s.listener.onOpened(); });
  report([](FullScreenAd& s) { if (s.listener.onImpression) s.listener.onImpression(); });
  AdImpression paid;
  const double revenue = _sdk._test.revenuePerImpression;
  if (_threading.paidAsValue) {
    paid.kind = AdImpression::Kind::PaidValue;
    paid.value = revenue;
    paid.currencyCode = "USD";
  } else {
    paid.kind = AdImpression::Kind::Impression;
    paid.adUnit = AdFormatName(_format);
    paid.adNetwork = _creative ? (_creative->adSystem.empty() ? "vast" : _creative->adSystem) : "test_network";
    paid.instanceName = _creative ? "Vast" : "Test";
    paid.placement = placement;
    paid.country = "ZZ";
    paid.revenue = revenue;
    // Multiplies by the loads requested in the whole SDK, banners included, not by shows: 0.02
    // with 5 loads gives 0.10.
    paid.lifetimeRevenue = revenue * double(_sdk._loadsRequested);
  }
  report([paid](FullScreenAd& s) { if (s.listener.onPaid) s.listener.onPaid(paid); }, _threading.paidOffMain);
  if (_creative) {
    _sdk.Track(_creative->impressions, "impression");
    _sdk.Track(_creative->start, "start");
  }
}

// Must run before OnOverlayClosed, which makes the ad idle and drops the creative. A rewarded ad
// sends its complete tracking here.
void FullScreenAd::OnOverlayRewarded(const std::string& placement) {
  if (_state != State::Showing) return;
  if (_creative) _sdk.Track(_creative->complete, "complete");
  std::weak_ptr<FullScreenAd> weak = weak_from_this();
  auto alive = _alive;
  _sdk.Deliver(false, [weak, alive, placement] {
    if (!alive->load()) return;
    if (auto s = weak.lock(); s && s->listener.onRewarded) s->listener.onRewarded(placement);
  });
}

void FullScreenAd::OnOverlayClicked() {
  // Several clicks on one showing are each tracked and reported; clicks after the close are not.
  if (_state != State::Showing) return;
  if (_creative) _sdk.Track(_creative->clicks, "click");
  std::weak_ptr<FullScreenAd> weak = weak_from_this();
  auto alive = _alive;
  _sdk.Deliver(false, [weak, alive] {
    if (!alive->load()) return;
    if (auto s = weak.lock(); s && s->listener.onClicked) s->listener.onClicked();
  });
}

void FullScreenAd::OnOverlayClosed(bool rewardEarned) {
  if (_state != State::Showing) return;
  _state = State::Idle;  // an ad is shown once
  if (_creative) {
    // Rewarded ads sent this when the reward was earned, so one closed early sends no complete
    // tracking at all.
    if (_format != AdFormat::Rewarded) _sdk.Track(_creative->complete, "complete");
    _sdk.Track(_creative->close, "close");
    // Released only after Track has copied the addresses into its jobs.
    _creative.reset();
  }
  (void)rewardEarned;
  // By now the ad is idle and its tracking is sent, so only the listener misses the close, and a
  // new Load still works.
  if (_sdk._test.loseClose) {
    Log::Warning(std::string(kTag) + _network + " " + AdFormatName(_format) + " closed; the close report is lost (test setting)");
    return;
  }
  std::weak_ptr<FullScreenAd> weak = weak_from_this();
  auto alive = _alive;
  _sdk.Deliver(false, [weak, alive] {
    if (!alive->load()) return;
    if (auto s = weak.lock(); s && s->listener.onClosed) s->listener.onClosed();
  });
}

void FullScreenAd::Destroy() {
  // Silences reports already queued. The Destroyed state then makes Load do nothing and stops
  // results still on their way.
  _alive->store(false);
  _state = State::Destroyed;
  if (auto* o = _overlay.get()) GameObject::Destroy(o->gameObject());
}

// ---- banners

BannerAd::BannerAd(AdSdk& sdk, std::string network, AdFormat format, std::string unitId, BannerPosition pos,
                   std::optional<Vec2> custom, AdThreading threading)
    : _sdk(sdk), _network(std::move(network)), _format(format), _unitId(std::move(unitId)), _position(pos), _custom(custom),
      _threading(threading) {}

BannerAd::~BannerAd() {
  _alive->store(false);
  if (auto* v = _view.get()) GameObject::Destroy(v);
}

void BannerAd::Load() {
  // One load at a time, so no serial is needed. A loaded banner may load again. Banners do not
  // look at the ad server: each load is a roll of the test network.
  if (_destroyed || _loading) return;
  _loading = true;
  ++_sdk._loadsRequested;
  std::weak_ptr<BannerAd> weak = weak_from_this();
  auto alive = _alive;
  AdSdk* sdk = &_sdk;
  _sdk.RunLater(_sdk._test.latencySeconds, [weak, alive, sdk] {
    auto self = weak.lock();
    if (!self || !alive->load()) return;
    // Cleared for both outcomes, so a failed banner can be loaded again from its report.
    self->_loading = false;
    AdError error;
    bool ok = false;
    if (!sdk->IsConnected()) error = {AdErrorCode::NoInternet, "no internet connection", ""};
    else if (!sdk->RollFill()) error = {sdk->_test.failCode.value_or(AdErrorCode::NoFill), "no fill", ""};
    else ok = true;
    if (ok) {
      self->_loaded = true;
      // The view is built before the report is queued, so onLoaded finds a banner that Show and
      // Hide can act on.
      self->Build();
      sdk->Deliver(false, [weak, alive] {
        if (!alive->load()) return;
        if (auto s = weak.lock(); s && s->listener.onLoaded) s->listener.onLoaded();
      });
    } else {
      Log::Warning(std::string(kTag) + self->_network + " " + AdFormatName(self->_format) + " load failed: " + error.ToString());
      sdk->Deliver(self->_threading.loadFailedOffMain, [weak, alive, error] {
        if (!alive->load()) return;
        if (auto s = weak.lock(); s && s->listener.onLoadFailed) s->listener.onLoadFailed(error);
      });
    }
  });
}

void BannerAd::Build() {
  // A repeated load keeps the view already there.
  if (_view) return;
  std::weak_ptr<BannerAd> weak = weak_from_this();
  auto alive = _alive;
  AdSdk* sdk = &_sdk;
  GameObject* view = BuildTestBanner(_format, _network, _position, _custom, [weak, alive, sdk] {
    sdk->Deliver(false, [weak, alive] {
      if (!alive->load()) return;
      if (auto s = weak.lock(); s && s->listener.onClicked) s->listener.onClicked();
    });
  });
  // Applies a Hide that came before the load finished; without one the banner appears as soon as
  // it is built.
  view->SetActive(_wantVisible);
  _view = view;
}

void BannerAd::Show() {
  // Remembered even without a view, so Build can follow it later.
  _wantVisible = true;
  if (auto* v = _view.get()) v->SetActive(true);
}

void BannerAd::Hide() {
  _wantVisible = false;
  if (auto* v = _view.get()) v->SetActive(false);
}

bool BannerAd::IsVisible() const {
  auto* v = _view.get();
  return v && v->activeSelf();
}

void BannerAd::Destroy() {
  _destroyed = true;
  // Silences a load still waiting in _timers as well: its callback returns before it can build a
  // view.
  _alive->store(false);
  if (auto* v = _view.get()) GameObject::Destroy(v);
  _view = nullptr;
}

}  // namespace tt::sdk
