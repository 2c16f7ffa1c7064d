#pragma once
// The one running game. App owns the scenes, the clock, the sequence and tween schedulers, the
// stored settings, the log, the random source, the engine modules (window, input, audio) and the
// class-wide state of the game's classes. A test makes a fresh App; nothing outlives it.
#include <any>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <typeindex>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/sequence.h"
#include "engine/core/stored_settings.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"

namespace tt {

class App;
class GameObject;

// An engine service plugged into the frame: the window and input pump events in PollInput, the
// renderer draws in Render. Modules run in the order they were added.
class AppModule {
 public:
  virtual ~AppModule() = default;
  virtual void PollInput(App&) {}
  virtual void Render(App&) {}
  virtual void EndFrame(App&) {}
};

struct AppConfig {
  std::filesystem::path dataDir;  // empty: the default data folder
  uint64_t seed = 0;
  bool headless = true;
  // Fixed step: every frame is exactly this long, in game and real time (deterministic runs).
  // Zero: frames follow the clock.
  double fixedStep = 1.0 / 60.0;
  std::shared_ptr<Clock> clock;   // null: the system's steady clock
  // Workers hand their results over in the frame after they were asked (each frame start waits
  // for them), so a recorded session replays frame for frame whatever the machine's speed.
  bool lockstepWorkers = false;
  bool logToStderr = true;
  bool logToFile = true;
  LogLevel logLevel = LogLevel::Info;
};

class App {
 public:
  explicit App(AppConfig config = {});
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The running App. Calling it with none running is a programming error. Main thread only, apart
  // from PostToMainThread and the logger, which other threads may use through TryCurrent().
  static App& Current();
  static App* TryCurrent();

  const AppConfig& config() const { return _config; }
  const std::filesystem::path& dataDir() const { return _dataDir; }
  TimeState& time() { return _time; }
  SceneManager& scenes() { return *_scenes; }
  SequenceScheduler& sequences() { return *_sequences; }
  TweenManager& tweens() { return *_tweens; }
  StoredSettings& settings() { return *_settings; }
  Logger& logger() { return *_logger; }
  RandomSource& random() { return _random; }

  // One frame: input, main-thread queue, scene loads, updates, sequences, tweens, late updates,
  // render, end-of-frame waits and destruction.
  void Step();
  void RunFrames(int64_t frames);
  // Steps frames until `seconds` of unscaled time have passed.
  void Advance(double seconds);
  // Runs until Quit(); returns the exit code.
  int Run();
  void Quit(int exitCode = 0);
  bool quitRequested() const { return _quitRequested; }
  int exitCode() const { return _exitCode; }

  // Application events, as the platform reports them (and as tests inject them).
  void SendPause(bool paused);
  void SendFocus(bool focused);
  // The quit notification; sent once, before the scenes are torn down.
  void SendQuit();
  bool isPaused() const { return _paused; }
  Event<bool> applicationPaused;
  Event<bool> applicationFocused;
  Event<> applicationQuitting;

  // Work for the main thread, from any thread; runs in this or the next frame's queue phase.
  void PostToMainThread(std::function<void()> work);
  // Called in the queue phase of every frame (the game's dispatcher drains itself here).
  SubscriptionId AddQueueDrainer(std::function<void()> drain);
  void RemoveQueueDrainer(SubscriptionId id);
  // With lockstepWorkers: called at each frame start, before the main-thread queue is drained;
  // each one blocks until its worker has nothing in hand.
  SubscriptionId AddWorkerSettler(std::function<void()> settle);
  void RemoveWorkerSettler(SubscriptionId id);

  // The next frame lasts this much real time instead of what the clock says (a replay of a
  // session that ran on real time); its game time is clamped as the clock's would be.
  void SetNextRealDelta(double seconds) { _nextRealDelta = seconds; }

  template <class T, class... Args> T& AddModule(Args&&... args);
  template <class T> T* GetModule() const;

  // Class-wide state of a game class, created on first use and gone with this App.
  template <class T> T& Statics();

  // Called by the objects themselves; not for game code.
  void QueueDestroy(Object* obj);
  // Drops queued destructions inside root, which is being freed now.
  void ForgetDestroyed(GameObject* root);
  void NotePendingActivation(GameObject* obj);
  bool deferActivation() const { return _deferActivation > 0; }
  void BeginDeferActivation() { ++_deferActivation; }
  void EndDeferActivation();

 private:
  void UpdatePhase();
  void LateUpdatePhase();
  void DrainMainThreadQueue();
  void FlushDestroyed();
  template <class F> void ForEachLiveComponent(F&& f);

  AppConfig _config;
  std::filesystem::path _dataDir;
  std::shared_ptr<Clock> _clock;
  double _clockStart = 0;
  double _lastClock = 0;
  TimeState _time;
  std::unique_ptr<Logger> _logger;
  RandomSource _random;
  std::unique_ptr<StoredSettings> _settings;
  std::unique_ptr<SceneManager> _scenes;
  std::unique_ptr<SequenceScheduler> _sequences;
  std::unique_ptr<TweenManager> _tweens;
  std::vector<std::unique_ptr<AppModule>> _modules;
  std::map<std::type_index, std::shared_ptr<void>> _statics;
  std::vector<Object*> _destroyQueue;
  std::vector<WeakRef<GameObject>> _pendingActivation;
  int _deferActivation = 0;

  std::mutex _queueMutex;
  std::vector<std::function<void()>> _mainThreadQueue;
  Event<> _queueDrainers;
  Event<> _workerSettlers;
  std::optional<double> _nextRealDelta;

  bool _quitRequested = false;
  bool _quitSent = false;
  bool _paused = false;
  int _exitCode = 0;
  App* _previous = nullptr;
};

template <class T, class... Args>
T& App::AddModule(Args&&... args) {
  auto m = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *m;
  _modules.push_back(std::move(m));
  return ref;
}

template <class T>
T* App::GetModule() const {
  for (auto& m : _modules)
    if (auto* t = dynamic_cast<T*>(m.get())) return t;
  return nullptr;
}

template <class T>
T& App::Statics() {
  auto& slot = _statics[std::type_index(typeid(T))];
  if (!slot) slot = std::make_shared<T>();
  return *static_cast<T*>(slot.get());
}

// Delivers Awake and OnEnable once, after a builder has set the objects up (as a scene load does).
class ActivationBatch {
 public:
  explicit ActivationBatch(App& app) : _app(app) { _app.BeginDeferActivation(); }
  ~ActivationBatch() { _app.EndDeferActivation(); }
  ActivationBatch(const ActivationBatch&) = delete;
  ActivationBatch& operator=(const ActivationBatch&) = delete;

 private:
  App& _app;
};

}  // namespace tt
