#include "game/util/main_thread_dispatcher.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace tt {

namespace {

// Process-wide because other threads reach it; the recursive lock lets work that is being drained
// queue more work, which then runs in the same drain.
struct DispatcherShared {
  std::recursive_mutex mutex;
  std::deque<MainThreadDispatcher::Action> executionQueue;
  MainThreadDispatcher* instance = nullptr;
};

DispatcherShared& Shared() {
  static DispatcherShared shared;
  return shared;
}

}  // namespace

MainThreadDispatcherMissing::MainThreadDispatcherMissing()
    : std::runtime_error(
          "Could not find the MainThreadDispatcher object. Please ensure you have added a MainThreadDispatcher "
          "to your first scene.") {}

bool MainThreadDispatcher::Exists() {
  auto& s = Shared();
  std::lock_guard lock(s.mutex);
  return s.instance != nullptr;
}

MainThreadDispatcher& MainThreadDispatcher::Instance() {
  auto& s = Shared();
  std::lock_guard lock(s.mutex);
  if (!s.instance) throw MainThreadDispatcherMissing();
  return *s.instance;
}

size_t MainThreadDispatcher::pendingCount() {
  auto& s = Shared();
  std::lock_guard lock(s.mutex);
  return s.executionQueue.size();
}

void MainThreadDispatcher::Enqueue(Action action) {
  if (!action) return;
  auto& s = Shared();
  std::lock_guard lock(s.mutex);
  s.executionQueue.push_back(std::move(action));
}

void MainThreadDispatcher::Enqueue(Sequence sequence) {
  // A std::function must be copyable; the coroutine is not, so it travels behind a shared pointer.
  auto held = std::make_shared<Sequence>(std::move(sequence));
  Enqueue([held] {
    auto& s = Shared();
    MainThreadDispatcher* self;
    {
      std::lock_guard lock(s.mutex);
      self = s.instance;
    }
    if (self) self->StartSequence(std::move(*held));
  });
}

void MainThreadDispatcher::Awake() {
  auto& s = Shared();
  {
    std::lock_guard lock(s.mutex);
    if (s.instance) return;  // the first dispatcher stays in charge
    s.instance = this;
  }
  _registered = true;
  if (dontDestroyOnLoad && !gameObject()->parentObject()) GameObject::DontDestroyOnLoad(gameObject());
  _drainer = App::Current().AddQueueDrainer([this] { Drain(); });
}

void MainThreadDispatcher::OnDestroy() {
  if (!_registered) return;
  _registered = false;
  App::Current().RemoveQueueDrainer(_drainer);
  auto& s = Shared();
  std::lock_guard lock(s.mutex);
  if (s.instance == this) s.instance = nullptr;
  if (!s.executionQueue.empty()) {
    Log::Warning("[MainThreadDispatcher] dropped " + std::to_string(s.executionQueue.size()) +
                 " queued actions with the dispatcher");
    s.executionQueue.clear();
  }
}

void MainThreadDispatcher::Drain() {
  auto& s = Shared();
  std::lock_guard lock(s.mutex);
  while (!s.executionQueue.empty()) {
    Action action = std::move(s.executionQueue.front());
    s.executionQueue.pop_front();
    // One failing callback must not stop the others or the frame.
    try {
      action();
    } catch (const std::exception& e) {
      Log::Error(std::string("[MainThreadDispatcher] a queued action failed: ") + e.what());
    }
  }
}

}  // namespace tt
