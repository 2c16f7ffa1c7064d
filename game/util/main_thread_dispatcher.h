#pragma once
// Hands work from other threads (ad SDK callbacks, finished background tasks) to the main thread,
// where scene objects may be touched. The queue is drained once per frame in the frame's
// dispatcher phase, before the updates, in the order the work was queued.
//
//   MainThreadDispatcher::Instance().Enqueue([] { AdsManager::OnPaid(...); });
//
// The queue and the instance are reachable from any thread without going through the running App
// (whose class-wide state is main-thread only). They belong to the live dispatcher: work still
// queued when it is destroyed is dropped, so a later game never runs a previous one's work.
#include <functional>
#include <stdexcept>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/sequence.h"

namespace tt {

// Raised by Instance() when no dispatcher is in the scene.
class MainThreadDispatcherMissing : public std::runtime_error {
 public:
  MainThreadDispatcherMissing();
};

class MainThreadDispatcher : public Component {
 public:
  using Action = std::function<void()>;

  // Keeps the dispatcher's object (a root object) across scene changes; read when it wakes.
  bool dontDestroyOnLoad = false;

  static bool Exists();
  // Throws MainThreadDispatcherMissing when there is none. Safe from any thread.
  static MainThreadDispatcher& Instance();

  // Safe from any thread.
  void Enqueue(Action action);
  // Starts the sequence on the dispatcher during the next drain. Safe from any thread.
  void Enqueue(Sequence sequence);

  // Work waiting for the next drain.
  static size_t pendingCount();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Drain();

  SubscriptionId _drainer = 0;
  bool _registered = false;
};

}  // namespace tt
