#pragma once
// The ad SDK the game's network adapters talk to. It initialises a network with its application
// key, makes ad objects per ad unit (interstitial, rewarded, app-open, banner, medium rectangle)
// that load, show and report back, keeps the consent answer, and tells whether the device is
// online. Ads come from the built-in test network (offline; behaviour set by TestNetworkConfig)
// or, when a network has an ad server address, from that server as VAST documents.
//
// Reports are never delivered inside the call that caused them: they arrive in a later frame on
// the main thread, or on the SDK's worker thread where an ad's AdThreading says so.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/sdk/ads/ad_types.h"
#include "engine/sdk/ads/vast_client.h"

namespace tt {
class GameObject;
class Texture;
}  // namespace tt

namespace tt::sdk {

class AdSdk;
class TestAdOverlay;

// One full-screen ad unit (interstitial, rewarded or app-open). Held by its adapter; reports stop
// once it is destroyed or released.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  ~FullScreenAd();
  AdFormat format() const { return _format; }
  const std::string& network() const { return _network; }
  const std::string& unitId() const { return _unitId; }

  // Set before the first load.
  AdListener listener;

  void Load();
  bool IsLoading() const { return _state == State::Loading; }
  // Loaded and not yet shown.
  bool IsReady() const { return _state == State::Ready; }
  bool IsShowing() const { return _state == State::Showing; }
  void Show(const std::string& placement);
  // No further reports; an ad on screen is taken down.
  void Destroy();
  // Real time of the last successful load.
  double loadedAt() const { return _loadedAt; }

 private:
  friend class AdSdk;
  enum class State { Idle, Loading, Ready, Showing, Destroyed };
  FullScreenAd(AdSdk& sdk, std::string network, AdFormat format, std::string unitId, AdThreading threading);
  void OnOverlayClosed(bool rewardEarned);
  void OnOverlayClicked();
  void OnOverlayRewarded(const std::string& placement);

  AdSdk& _sdk;
  std::string _network;
  AdFormat _format;
  std::string _unitId;
  AdThreading _threading;
  State _state = State::Idle;
  double _loadedAt = 0;
  uint64_t _loadSerial = 0;
  std::shared_ptr<const VastAd> _creative;  // from an ad server; null on the test network
  std::string _placement;
  WeakRef<TestAdOverlay> _overlay;
  std::shared_ptr<std::atomic<bool>> _alive = std::make_shared<std::atomic<bool>>(true);
};

// A banner strip or medium rectangle at a screen edge or at a custom position.
class BannerAd : public std::enable_shared_from_this<BannerAd> {
 public:
  ~BannerAd();
  AdFormat format() const { return _format; }
  const std::string& unitId() const { return _unitId; }
  AdListener listener;

  void Load();
  bool IsLoaded() const { return _loaded; }
  void Show();
  void Hide();
  bool IsVisible() const;
  void Destroy();
  BannerPosition position() const { return _position; }
  // Custom top-left position in screen pixels, or none for the edge position.
  std::optional<Vec2> customPosition() const { return _custom; }

 private:
  friend class AdSdk;
  BannerAd(AdSdk& sdk, std::string network, AdFormat format, std::string unitId, BannerPosition pos,
           std::optional<Vec2> custom, AdThreading threading);
  void Build();

  AdSdk& _sdk;
  std::string _network;
  AdFormat _format;
  std::string _unitId;
  BannerPosition _position;
  std::optional<Vec2> _custom;
  AdThreading _threading;
  bool _loaded = false;
  bool _loading = false;
  bool _wantVisible = true;
  bool _destroyed = false;
  WeakRef<GameObject> _view;
  std::shared_ptr<std::atomic<bool>> _alive = std::make_shared<std::atomic<bool>>(true);
};

class AdSdk {
 public:
  AdSdk();
  ~AdSdk();
  AdSdk(const AdSdk&) = delete;
  AdSdk& operator=(const AdSdk&) = delete;

  // The running App's SDK (made on first use, gone with the App).
  static AdSdk& Current();
  // Null when no App is running or the SDK was never used.
  static AdSdk* Existing();

  TestNetworkConfig& testConfig() { return _test; }
  void SetTestConfig(const TestNetworkConfig& config) { _test = config; }
  VastConfig& vastConfig() { return _vast; }
  // An ad server for a network ("IRON", "ADMOB"): its ads come from there as VAST documents.
  void SetAdServer(const std::string& network, std::string url);
  std::string AdServer(const std::string& network) const;

  // Starts a network; done(status) follows in a later frame. The test network needs no key.
  void Initialize(const std::string& network, const std::string& appKey, std::function<void(const std::string&)> done);
  bool IsInitialized(const std::string& network) const;
  void SetConsent(bool consent);
  std::optional<bool> consent() const { return _consent; }
  // The test network is on the device, so only --offline takes it away; an ad server also needs
  // the machine's network.
  bool IsConnected() const;
  // "Wifi" or "None".
  std::string InternetStatus() const { return IsConnected() ? "Wifi" : "None"; }
  // The application's pause state, as the networks are told it.
  void SetPauseState(bool paused) { _appPaused = paused; }
  bool appPaused() const { return _appPaused; }
  // Raised with true when the application returns to the foreground, false when it leaves.
  Event<bool>& appStateChanged() { return _appState; }

  std::shared_ptr<FullScreenAd> CreateFullScreenAd(const std::string& network, AdFormat format, const std::string& unitId,
                                                   AdThreading threading = {});
  std::shared_ptr<BannerAd> CreateBanner(const std::string& network, AdFormat format, const std::string& unitId,
                                         BannerPosition position, std::optional<Vec2> customPosition = std::nullopt,
                                         AdThreading threading = {});

  // The full-screen ad on screen, if any (tests and the bot read it).
  TestAdOverlay* overlay() const;
  bool IsShowingFullScreen() const { return overlay() != nullptr; }
  // Loads and shows since start-up, by format (for logs and the debug panel).
  int loadsRequested() const { return _loadsRequested; }

  // Runs fn on the main thread once `delay` real seconds have passed (0: next frame).
  void RunLater(double delay, std::function<void()> fn);
  // Runs fn on the worker thread.
  void RunOnWorker(std::function<void()> fn);
  // Delivers a report on the thread the ad's threading asks for.
  void Deliver(bool offMain, std::function<void()> fn);
  // Fire-and-forget requests of tracking addresses.
  void Track(const std::vector<std::string>& urls, const std::string& what);
  // Real seconds since start-up, as the SDK counts them.
  double Now() const;

 private:
  friend class FullScreenAd;
  friend class BannerAd;
  friend class TestAdOverlay;
  void Tick();
  void WorkerLoop();
  void StartFetch(std::function<void()> job);
  void PostFromFetch(std::function<void()> fn);
  bool RollFill();
  TestAdOverlay* OpenOverlay(FullScreenAd& ad, const std::string& placement);
  void OverlayGone(TestAdOverlay* overlay);
  // Lockstep frames: waits for the worker's reports and every fetch in flight.
  void Settle();

  TestNetworkConfig _test;
  VastConfig _vast;
  std::map<std::string, std::string> _servers;
  std::map<std::string, bool> _initialized;
  std::optional<bool> _consent;
  bool _appPaused = false;
  Event<bool> _appState;
  SubscriptionId _pauseSub = 0;
  SubscriptionId _drainer = 0;
  int _loadsRequested = 0;
  WeakRef<TestAdOverlay> _overlay;
  uint64_t _rollState = 0x9E3779B97F4A7C15ull;

  struct Timer {
    double due;
    std::function<void()> fn;
  };
  std::vector<Timer> _timers;

  std::mutex _workMutex;
  std::condition_variable _workCv;
  std::deque<std::function<void()>> _work;
  std::condition_variable _workIdle;
  bool _workBusy = false;
  SubscriptionId _settler = 0;
  bool _stopping = false;
  std::thread _worker;

  // Results of fetch threads, picked up by the main thread's tick.
  std::mutex _inboxMutex;
  std::vector<std::function<void()>> _inbox;

  std::mutex _fetchMutex;
  struct Fetch {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Fetch> _fetches;
  std::shared_ptr<std::atomic<bool>> _alive = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace tt::sdk
