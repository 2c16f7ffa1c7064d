/*
 * Runs each coroutine up to its next wait and resumes it once that wait is over. Start takes over
 * the coroutine, lists its state and runs it at once; a co_await goes through await_transform,
 * which records the wait and the current frame in that state for IsDue to test during Tick.
 * Ending, failing and being stopped all lead to Finish, which destroys the coroutine, and Compact
 * later drops the entry. A current App is needed whenever a sequence reaches a timed or frame
 * wait, because its clock is read there.
 */
#include "engine/core/sequence.h"

#include <algorithm>

#include "engine/core/app.h"
#include "engine/core/component.h"
#include "engine/core/log.h"

namespace tt {

bool SequenceHandle::IsRunning() const {
  auto s = _state.lock();
  return s && !s->finished && !s->stopRequested;
}

void SequenceHandle::Stop() const {
  // A handle may outlive the App; stopping then does nothing.
  if (App* app = App::TryCurrent()) app->sequences().Stop(*this);
}

// The exception ends here instead of leaving resume(): the coroutine goes on to its final suspend
// point, and Resume then finishes it like one that returned.
void Sequence::promise_type::unhandled_exception() {
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    Log::Error(std::string("[Engine] a sequence failed: ") + e.what());
  } catch (...) {
    Log::Error("[Engine] a sequence failed");
  }
}

namespace {
void Suspend(SequenceState* s, SequenceWait w, double resumeAt = 0) {
  s->wait = std::move(w);
  s->resumeAt = resumeAt;
  s->suspendedFrame = App::Current().time().frameCount;
}
}  // namespace

std::suspend_always Sequence::promise_type::await_transform(WaitFrame w) { Suspend(state, w); return {}; }
std::suspend_always Sequence::promise_type::await_transform(WaitSeconds w) {
  // The wait becomes a fixed moment on the game clock: WaitSeconds{0.5} at time 2.0 gives resumeAt
  // 2.5, and the first Tick at or past that resumes it.
  Suspend(state, w, App::Current().time().time + w.seconds);
  return {};
}
std::suspend_always Sequence::promise_type::await_transform(WaitRealSeconds w) {
  Suspend(state, w, App::Current().time().realtimeSinceStartup + w.seconds);
  return {};
}
std::suspend_always Sequence::promise_type::await_transform(WaitEndOfFrame w) { Suspend(state, w); return {}; }
std::suspend_always Sequence::promise_type::await_transform(WaitUntil w) { Suspend(state, std::move(w)); return {}; }
std::suspend_always Sequence::promise_type::await_transform(WaitWhile w) { Suspend(state, std::move(w)); return {}; }

Sequence::promise_type::JoinAwaiter Sequence::promise_type::await_transform(const SequenceHandle& other) {
  // A sequence that is over makes the awaiter ready, so the caller carries on without suspending.
  if (!other.IsRunning()) return {true};
  Suspend(state, other.state());
  return {false};
}

Sequence::promise_type::JoinAwaiter Sequence::promise_type::await_transform(Sequence nested) {
  Component* owner = state->hasOwner ? state->owner.get() : nullptr;
  // Start runs the child up to its first wait right here, so a child without waits is already over
  // when it is joined below.
  SequenceHandle child = App::Current().sequences().Start(std::move(nested), owner);
  return await_transform(child);
}

SequenceScheduler::~SequenceScheduler() { StopAll(); }

SequenceHandle SequenceScheduler::Start(Sequence seq, Component* owner) {
  auto s = std::make_shared<SequenceState>();
  s->handle = seq.Release();
  if (!s->handle) return {};
  // Must be set before Resume, because the await_transform calls write through this pointer.
  s->handle.promise().state = s.get();
  s->owner = owner;
  // Tells a sequence started without an owner from one whose owner has died; the weak reference
  // reads null in both cases.
  s->hasOwner = owner != nullptr;
  _sequences.push_back(s);
  Resume(s);
  return SequenceHandle(s);
}

void SequenceScheduler::Finish(SequenceState& s) {
  s.finished = true;
  // A running coroutine must not be destroyed from inside itself. It is only marked here, and
  // Resume calls Finish again once control is back.
  if (s.handle && !s.running) {
    s.handle.destroy();
    s.handle = {};
  }
}

void SequenceScheduler::Resume(const std::shared_ptr<SequenceState>& s) {
  if (s->finished || !s->handle) return;
  s->wait = std::monostate{};
  s->running = true;
  s->handle.resume();
  s->running = false;
  // A sequence asked to stop while it ran (it disabled its own object) ends now.
  if (s->handle.done() || s->stopRequested) Finish(*s);
}

void SequenceScheduler::Stop(const SequenceHandle& h) {
  auto s = h.state().lock();
  if (!s || s->finished) return;
  s->stopRequested = true;
  Finish(*s);
}

void SequenceScheduler::StopAllFor(const Component* owner) {
  if (!owner) return;
  for (auto& s : _sequences)
    if (s->hasOwner && s->owner.Is(owner) && !s->finished) {
      s->stopRequested = true;
      Finish(*s);
    }
}

void SequenceScheduler::StopAll() {
  for (auto& s : _sequences)
    if (!s->finished) {
      s->stopRequested = true;
      Finish(*s);
    }
  Compact();
}

bool SequenceScheduler::IsDue(SequenceState& s) const {
  const TimeState& t = _app.time();
  if (std::holds_alternative<WaitEndOfFrame>(s.wait)) return false;
  // Every wait lasts at least until the next frame, as a frame wait does.
  if (t.frameCount <= s.suspendedFrame) return false;
  return std::visit(
      [&](auto& w) -> bool {
        using W = std::decay_t<decltype(w)>;
        if constexpr (std::is_same_v<W, WaitSeconds>) return t.time >= s.resumeAt;
        else if constexpr (std::is_same_v<W, WaitRealSeconds>) return t.realtimeSinceStartup >= s.resumeAt;
        else if constexpr (std::is_same_v<W, WaitUntil>) return !w.condition || w.condition();
        else if constexpr (std::is_same_v<W, WaitWhile>) return !w.condition || !w.condition();
        else if constexpr (std::is_same_v<W, std::weak_ptr<SequenceState>>) {
          auto other = w.lock();
          // A nested child is listed after its parent, so when it ends during a Tick the parent
          // has already been checked and goes on at a later one.
          return !other || other->finished;
        } else return true;
      },
      s.wait);
}

void SequenceScheduler::Tick() {
  ++_tickDepth;
  // Sequences resumed here may start others, which grows _sequences. The copy keeps the loop valid
  // and the states alive; new entries wait for the next Tick.
  auto snapshot = _sequences;
  for (auto& s : snapshot) {
    if (s->finished) continue;
    if (s->hasOwner && !(s->owner && s->owner->isActiveAndEnabled())) {
      s->stopRequested = true;
      Finish(*s);
      continue;
    }
    if (IsDue(*s)) Resume(s);
  }
  --_tickDepth;
  Compact();
}

void SequenceScheduler::TickEndOfFrame() {
  auto snapshot = _sequences;
  // No frame check here: a WaitEndOfFrame reached during this frame's updates resumes in the same
  // frame. One that waits for it again is visited once per call, so it goes on at the next.
  for (auto& s : snapshot)
    if (!s->finished && std::holds_alternative<WaitEndOfFrame>(s->wait)) Resume(s);
  Compact();
}

void SequenceScheduler::Compact() {
  // A StopAll made by a sequence inside Tick leaves the list alone; Tick compacts it at the end.
  if (_tickDepth > 0) return;
  std::erase_if(_sequences, [](auto& s) { return s->finished; });
}

size_t SequenceScheduler::RunningCount() const {
  return std::count_if(_sequences.begin(), _sequences.end(), [](auto& s) { return !s->finished; });
}

}  // namespace tt
