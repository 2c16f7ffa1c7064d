/*
 * Runs the frame loop and owns the clock, logger, settings, scenes, sequences, tweens and modules.
 * Step() sets the time, runs the stages in a fixed order and removes destroyed objects at the end.
 * Component passes first collect weak references from the scene tree and then call through them,
 * so a callback can add or destroy objects without upsetting the walk. Step() and SendQuit() make
 * their app current and put the earlier one back, so apps can nest.
 */
#include "engine/core/app.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdio>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/lifecycle.h"
#include "engine/core/data_folder.h"

namespace tt {

namespace {
// Atomic: the log and the main-thread queue read it from other threads.
std::atomic<App*> gCurrent{nullptr};

// Whatever is not a GameObject is cast to Component unchecked, so only those two kinds may be
// passed in. The root counts as inside itself.
bool IsInside(Object* obj, GameObject* root) {
  GameObject* go = dynamic_cast<GameObject*>(obj);
  if (!go) {
    auto* c = static_cast<Component*>(obj);
    go = c->gameObject();
  }
  for (GameObject* o = go; o; o = o->parentObject())
    if (o == root) return true;
  return false;
}

// Walks live objects depth first in hierarchy order, which is also the update order.
template <class F>
void WalkActive(GameObject* obj, F& f) {
  // A dead or inactive object hides its whole subtree, not just its own components.
  if (!obj->IsAlive() || !obj->activeSelf()) return;
  for (auto& c : obj->components())
    if (c->IsAlive()) f(c.get());
  for (int i = 0; i < obj->childCount(); ++i) WalkActive(obj->GetChildObject(i), f);
}
}  // namespace

App::App(AppConfig config) : _config(std::move(config)), _random(_config.seed) {
  _previous = gCurrent;
  gCurrent = this;
  _clock = _config.clock ? _config.clock : std::make_shared<SteadyClock>();
  _clockStart = _lastClock = _clock->Now();
  _dataDir = _config.dataDir.empty() ? DefaultDataFolder() : _config.dataDir;
  _logger = std::make_unique<Logger>();
  _logger->SetEchoToStderr(_config.logToStderr);
  _logger->SetMinimumLevel(_config.logLevel);
  bool folderOk = EnsureFolder(_dataDir);
  if (folderOk && _config.logToFile) _logger->OpenFile(_dataDir / "taletap.log");
  // A missing folder is not fatal: the app goes on without a log file, and the error waits until
  // the logger exists.
  if (!folderOk) _logger->Write(LogLevel::Error, "[Engine] cannot create the data folder " + _dataDir.string());
  _settings = std::make_unique<StoredSettings>(_dataDir / "settings.json");
  _scenes = std::make_unique<SceneManager>(*this);
  _sequences = std::make_unique<SequenceScheduler>(*this);
  _tweens = std::make_unique<TweenManager>(*this);
}

// Quit handlers run while the scenes are still whole. Tweens and sequences stop before the objects
// they may work on are unloaded, modules outlive the scenes, and settings are saved late enough to
// include changes made during teardown.
App::~App() {
  SendQuit();
  _tweens->KillAll(false);
  _sequences->StopAll();
  FlushDestroyed();
  _scenes->UnloadAll();
  _modules.clear();
  _statics.clear();
  _settings->Save();
  gCurrent = _previous;
}

App& App::Current() {
  App* app = gCurrent.load();
  assert(app && "no App is running");
  return *app;
}

App* App::TryCurrent() { return gCurrent; }

void App::Step() {
  App* outer = gCurrent.exchange(this);
  // The clock: a fixed step advances game and real time alike, so headless runs repeat exactly.
  double dt;
  double realDt;
  // A fixed step wins over a supplied delta and is not capped by maximumDeltaTime.
  if (_config.fixedStep > 0) {
    dt = realDt = _config.fixedStep;
  } else if (_nextRealDelta) {
    realDt = *_nextRealDelta;
    _nextRealDelta.reset();
    // Moves the clock mark too, or the next measured frame would count this frame's wall time
    // again.
    _lastClock = _clock->Now();
    dt = std::min<double>(realDt, _time.maximumDeltaTime);
  } else {
    double now = _clock->Now();
    realDt = now - _lastClock;
    _lastClock = now;
    // Only game time is capped: with a maximum of 0.1, a 2 s stall gives dt 0.1 and realDt 2.
    dt = std::min<double>(realDt, _time.maximumDeltaTime);
  }
  _time.Advance(dt, realDt);

  for (auto& m : _modules) m->PollInput(*this);  // input first, so the frame sees this frame's touches
  // Raised before the drain, so work the settlers post still runs in this frame.
  if (_config.lockstepWorkers) _workerSettlers.Raise();
  DrainMainThreadQueue();                         // work handed over by other threads
  _scenes->Tick();                                // finished loads build their objects now
  UpdatePhase();                                  // Start for newcomers, then Update
  _sequences->Tick();                             // sequences resume after the updates they wait on
  _tweens->Tick(_time.deltaTime, _time.unscaledDeltaTime);
  LateUpdatePhase();                              // followers (cameras) see the final poses
  for (auto& m : _modules) m->Render(*this);
  _sequences->TickEndOfFrame();                   // "end of frame" waits see the drawn frame
  for (auto& m : _modules) m->EndFrame(*this);
  FlushDestroyed();                               // last, so nothing dies while the frame walks it
  gCurrent = outer;
}

void App::RunFrames(int64_t frames) {
  for (int64_t i = 0; i < frames && !_quitRequested; ++i) Step();
}

void App::Advance(double seconds) {
  // The margin absorbs rounding: ten steps of 0.1 sum to just under 1 in doubles, and without it
  // Advance(1) would run an eleventh. Time moves in whole frames, so Advance(0.25) at 0.1 runs
  // three.
  double end = _time.unscaledTime + seconds - 1e-9;
  while (_time.unscaledTime < end && !_quitRequested) Step();
}

int App::Run() {
  while (!_quitRequested) {
    double frameStart = _clock->Now();
    Step();
    // Sleeps only when neither a fixed step nor vsync sets the pace. At a target of 60, a step
    // that took 10 ms leaves about 6.7 ms to wait.
    if (_config.fixedStep <= 0 && _time.vSyncCount == 0 && _time.targetFrameRate > 0) {
      double wait = 1.0 / _time.targetFrameRate - (_clock->Now() - frameStart);
      if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
  }
  SendQuit();
  return _exitCode;
}

void App::Quit(int exitCode) {
  // Only sets a flag: the current frame finishes, and the loops stop before the next one.
  _quitRequested = true;
  _exitCode = exitCode;
}

template <class F>
void App::ForEachLiveComponent(F&& f) {
  // The list includes disabled components on active objects; callers filter if they care. A
  // reference whose component is gone by its turn tests false and is skipped.
  std::vector<WeakRef<Component>> all;
  auto collect = [&all](Component* c) { all.emplace_back(c); };
  for (Scene* s : _scenes->AllScenes())
    for (GameObject* root : s->GetRootGameObjects()) WalkActive(root, collect);
  for (auto& c : all)
    if (c) f(c.get());
}

void App::SendPause(bool paused) {
  _paused = paused;
  applicationPaused.Raise(paused);
  ForEachLiveComponent([paused](Component* c) {
    if (c->isActiveAndEnabled()) Lifecycle::CallPause(c, paused);
  });
}

void App::SendFocus(bool focused) {
  applicationFocused.Raise(focused);
  ForEachLiveComponent([focused](Component* c) {
    if (c->isActiveAndEnabled()) Lifecycle::CallFocus(c, focused);
  });
}

void App::SendQuit() {
  // Run() and the destructor both call this; the flag keeps handlers from hearing it twice.
  if (_quitSent) return;
  _quitSent = true;
  App* outer = gCurrent.exchange(this);
  applicationQuitting.Raise();
  // Unlike pause and focus, quit also reaches disabled components, though not those on inactive
  // objects.
  ForEachLiveComponent([](Component* c) { Lifecycle::CallQuit(c); });
  gCurrent = outer;
}

void App::UpdatePhase() {
  // Taken once per frame, so a component created during Start or Update waits for the next frame.
  std::vector<WeakRef<Component>> live;
  auto collect = [&live](Component* c) {
    if (c->isActiveAndEnabled()) live.emplace_back(c);
  };
  for (Scene* s : _scenes->AllScenes())
    for (GameObject* root : s->GetRootGameObjects()) WalkActive(root, collect);
  // Every newcomer starts before anyone updates, as scripts expect.
  for (auto& c : live)
    if (c && c->isActiveAndEnabled() && !Lifecycle::started(c.get())) Lifecycle::CallStart(c.get());
  // Checked again because a Start or Update may disable or destroy others. One that was disabled
  // during the first loop and enabled since has not started, so it must wait.
  for (auto& c : live)
    if (c && c->isActiveAndEnabled() && Lifecycle::started(c.get())) Lifecycle::CallUpdate(c.get());
}

void App::LateUpdatePhase() {
  // Collected afresh, since Update may have changed the tree; components that have not started yet
  // are left out.
  std::vector<WeakRef<Component>> live;
  auto collect = [&live](Component* c) {
    if (c->isActiveAndEnabled() && Lifecycle::started(c)) live.emplace_back(c);
  };
  for (Scene* s : _scenes->AllScenes())
    for (GameObject* root : s->GetRootGameObjects()) WalkActive(root, collect);
  for (auto& c : live)
    if (c && c->isActiveAndEnabled()) Lifecycle::CallLateUpdate(c.get());
}

void App::PostToMainThread(std::function<void()> work) {
  std::lock_guard lock(_queueMutex);
  _mainThreadQueue.push_back(std::move(work));
}

SubscriptionId App::AddQueueDrainer(std::function<void()> drain) { return _queueDrainers.Subscribe(std::move(drain)); }
void App::RemoveQueueDrainer(SubscriptionId id) { _queueDrainers.Unsubscribe(id); }
SubscriptionId App::AddWorkerSettler(std::function<void()> settle) { return _workerSettlers.Subscribe(std::move(settle)); }
void App::RemoveWorkerSettler(SubscriptionId id) { _workerSettlers.Unsubscribe(id); }

void App::DrainMainThreadQueue() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard lock(_queueMutex);
    // Swapping the list out lets work run without the lock, so it can post more without deadlock;
    // that lands in the next drain.
    work.swap(_mainThreadQueue);
  }
  for (auto& w : work) {
    // Caught per item, so one failure does not drop the rest of the batch.
    try {
      w();
    } catch (const std::exception& e) {
      Log::Error(std::string("[Engine] main-thread work failed: ") + e.what());
    }
  }
  _queueDrainers.Raise();
}

void App::QueueDestroy(Object* obj) { _destroyQueue.push_back(obj); }

void App::ForgetDestroyed(GameObject* root) {
  // Must run while the subtree is still alive, because IsInside() follows its pointers; afterwards
  // the queue would hold dangling entries.
  std::erase_if(_destroyQueue, [root](Object* o) { return IsInside(o, root); });
}

void App::NotePendingActivation(GameObject* obj) { _pendingActivation.emplace_back(obj); }

void App::EndDeferActivation() {
  // Deferrals nest: with two open, the first end takes the count from 2 to 1 and delivers nothing.
  if (--_deferActivation > 0) return;
  // Moved out first, so activations noted during delivery go to a new list instead of growing the
  // one being walked.
  auto pending = std::move(_pendingActivation);
  _pendingActivation.clear();
  for (auto& o : pending)
    if (o) Lifecycle::DeliverActivation(o.get());
}

void App::FlushDestroyed() {
  // Destroy callbacks may queue more objects, so this runs until the queue is empty.
  while (!_destroyQueue.empty()) {
    Object* obj = _destroyQueue.front();
    _destroyQueue.erase(_destroyQueue.begin());
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
      Lifecycle::DeliverDestroy(go);
      // Entries inside this subtree go with it.
      std::erase_if(_destroyQueue, [go](Object* o) { return IsInside(o, go); });
      // The owner is the parent's child list or, for a root, the scene's list. Erasing the entry
      // there frees the object, so it comes last, after the callbacks and the queue clean-up that
      // still read it.
      auto& list = go->parentObject() ? go->parentObject()->transform()->_children : go->scene()->_roots;
      auto it = std::find_if(list.begin(), list.end(), [go](auto& p) { return p.get() == go; });
      if (it != list.end()) list.erase(it);
    } else {
      auto* c = static_cast<Component*>(obj);
      // The callback runs while the component is still in its object's list; the erase below frees
      // it.
      Lifecycle::DeliverDestroy(c);
      auto& comps = c->gameObject()->_components;
      auto it = std::find_if(comps.begin(), comps.end(), [c](auto& p) { return p.get() == c; });
      if (it != comps.end()) comps.erase(it);
    }
  }
}

}  // namespace tt
