#pragma once
// Timed sequences: C++20 coroutines that run on a component and wait for frames, seconds or
// conditions. A sequence stops (its frame is destroyed) when its component is disabled or
// destroyed, so code after a wait never runs on a dead object.
//
//   Sequence Blink(Image* img) {
//     co_await WaitSeconds{0.5};
//     img->SetAlpha(0);
//   }
//   StartSequence(Blink(image));
//
// GCC 12 destroys a lambda that captures by value twice when it is written inside the co_await
// expression itself. Give such a condition a name first:
//   WaitUntil ready{[p] { return p->done; }};
//   co_await std::move(ready);
#if __has_include(<coroutine>)
#include <coroutine>
#else
// clang 14's libc++ (the browser build) has the coroutine types only in std::experimental, where
// that compiler also looks for them.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
#include <exception>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "engine/core/object.h"

namespace tt {

class Component;
class App;
struct SequenceState;

struct WaitFrame {};
struct WaitSeconds { double seconds = 0; };      // game time: frozen while the time scale is 0
struct WaitRealSeconds { double seconds = 0; };  // real time: goes on while the game is paused
struct WaitEndOfFrame {};
struct WaitUntil { std::function<bool()> condition; };
struct WaitWhile { std::function<bool()> condition; };

// Refers to a started sequence; stays valid (reading "not running") after it ends.
class SequenceHandle {
 public:
  SequenceHandle() = default;
  explicit SequenceHandle(std::weak_ptr<SequenceState> s) : _state(std::move(s)) {}
  bool IsRunning() const;
  void Stop() const;
  explicit operator bool() const { return !_state.expired(); }
  const std::weak_ptr<SequenceState>& state() const { return _state; }

 private:
  std::weak_ptr<SequenceState> _state;
};

class Sequence {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  Sequence(Sequence&& o) noexcept : _h(o._h) { o._h = {}; }
  Sequence& operator=(Sequence&&) = delete;
  ~Sequence() { if (_h) _h.destroy(); }

  // Hands the coroutine over to whoever starts it.
  Handle Release() { auto h = _h; _h = {}; return h; }

 private:
  explicit Sequence(Handle h) : _h(h) {}
  Handle _h;
};

using SequenceWait = std::variant<std::monostate, WaitFrame, WaitSeconds, WaitRealSeconds, WaitEndOfFrame,
                                  WaitUntil, WaitWhile, std::weak_ptr<SequenceState>>;

struct SequenceState {
  Sequence::Handle handle;
  WeakRef<Component> owner;
  bool hasOwner = false;
  SequenceWait wait;
  double resumeAt = 0;       // for timed waits, in the clock the wait names
  int64_t suspendedFrame = 0;
  bool running = false;      // inside resume() right now
  bool finished = false;
  bool stopRequested = false;
};

struct Sequence::promise_type {
  SequenceState* state = nullptr;

  Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception();

  std::suspend_always await_transform(WaitFrame w);
  std::suspend_always await_transform(WaitSeconds w);
  std::suspend_always await_transform(WaitRealSeconds w);
  std::suspend_always await_transform(WaitEndOfFrame w);
  std::suspend_always await_transform(WaitUntil w);
  std::suspend_always await_transform(WaitWhile w);

  struct JoinAwaiter {
    bool ready;
    bool await_ready() const noexcept { return ready; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
  };
  // Waits for a sequence that is already running.
  JoinAwaiter await_transform(const SequenceHandle& other);
  // Starts a nested sequence on the same component and waits for it to finish.
  JoinAwaiter await_transform(Sequence nested);
};

// Runs every sequence of one App. The frame loop calls Tick() after the updates and
// TickEndOfFrame() after rendering.
class SequenceScheduler {
 public:
  explicit SequenceScheduler(App& app) : _app(app) {}
  ~SequenceScheduler();
  SequenceScheduler(const SequenceScheduler&) = delete;
  SequenceScheduler& operator=(const SequenceScheduler&) = delete;

  // Runs the sequence at once up to its first wait. owner may be null (runs until it ends).
  SequenceHandle Start(Sequence seq, Component* owner);
  void Stop(const SequenceHandle& h);
  void StopAllFor(const Component* owner);
  void StopAll();

  void Tick();
  void TickEndOfFrame();
  size_t RunningCount() const;

 private:
  friend struct Sequence::promise_type;
  void Resume(const std::shared_ptr<SequenceState>& s);
  bool IsDue(SequenceState& s) const;
  void Finish(SequenceState& s);
  void Compact();

  App& _app;
  std::vector<std::shared_ptr<SequenceState>> _sequences;
  int _tickDepth = 0;
};

}  // namespace tt
