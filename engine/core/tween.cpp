/*
 * Runs tweens as shared TweenCore records. The builder functions fill a core with closures and
 * hand it to the App's TweenManager, which holds it in its list, while a Tween handle keeps just a
 * weak pointer. Tick takes each core through its delay, start, eased steps and completion; Finish
 * ends one early. Ending a tween marks it finished, and Tick sweeps marked cores out after its
 * loop. Loops that run callbacks walk a copy of the list, so a callback may add or kill tweens.
 */
#include "engine/core/tween.h"

#include <cmath>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace tt {

// A finished core counts as gone even while the manager still lists it, so setters and controls on
// an old handle do nothing.
std::shared_ptr<TweenCore> Tween::Live() const {
  auto c = _core.lock();
  return c && !c->finished ? c : nullptr;
}

Tween& Tween::SetEase(Ease e) { if (auto c = Live()) c->ease = e; return *this; }
Tween& Tween::SetDelay(float s) { if (auto c = Live()) c->delay = s; return *this; }
Tween& Tween::SetId(std::string id) {
  if (auto c = Live()) { c->stringId = std::move(id); c->hasStringId = true; }
  return *this;
}
// The address is what Kill compares; the life token tells Tick whether the object still exists. A
// null target clears both, and the tween is then unbound.
Tween& Tween::SetTarget(const Object* target) {
  if (auto c = Live()) {
    c->targetKey = target;
    c->targetLife = target ? target->life() : nullptr;
  }
  return *this;
}
Tween& Tween::SetUpdate(bool unscaledTime) { if (auto c = Live()) c->unscaled = unscaledTime; return *this; }
// Zero loops are taken as one; a negative count passes through and means endless.
Tween& Tween::SetLoops(int loops, LoopType type) {
  if (auto c = Live()) { c->loops = loops == 0 ? 1 : loops; c->loopType = type; }
  return *this;
}
Tween& Tween::OnStart(std::function<void()> f) { if (auto c = Live()) c->onStart = std::move(f); return *this; }
Tween& Tween::OnUpdate(std::function<void()> f) { if (auto c = Live()) c->onUpdate = std::move(f); return *this; }
Tween& Tween::OnComplete(std::function<void()> f) { if (auto c = Live()) c->onComplete = std::move(f); return *this; }
Tween& Tween::OnKill(std::function<void()> f) { if (auto c = Live()) c->onKill = std::move(f); return *this; }

bool Tween::IsActive() const { return Live() != nullptr; }
bool Tween::IsPlaying() const { auto c = Live(); return c && !c->paused; }
void Tween::Pause() { if (auto c = Live()) c->paused = true; }
void Tween::Play() { if (auto c = Live()) c->paused = false; }
// Reads the core directly, not through Live, so a finished tween still answers until its core is
// freed.
float Tween::Duration() const { auto c = _core.lock(); return c ? c->duration : 0; }
float Tween::Elapsed() const { auto c = _core.lock(); return c ? static_cast<float>(c->elapsed) : 0; }

void Tween::Kill(bool complete) {
  if (auto c = Live()) TweenManager::Finish(*c, complete);
}

void Tween::Complete() { Kill(true); }

Tween AddTween(std::shared_ptr<TweenCore> core) { return App::Current().tweens().Add(std::move(core)); }

// A tween added by a callback during Tick is not in that tick's copy and first advances on the
// next one.
Tween TweenManager::Add(std::shared_ptr<TweenCore> core) {
  _tweens.push_back(core);
  return Tween(std::move(core));
}

void TweenManager::Finish(TweenCore& t, bool complete) {
  if (t.finished) return;
  if (complete) {
    // Completing a tween that is still in its delay runs begin first, since apply may need the
    // start value it captures. onStart is not raised on this path.
    if (!t.started) {
      t.started = true;
      if (t.begin) t.begin();
    }
    // Looping forever has no end to jump to: it stops where it is.
    if (t.apply && t.loops >= 0) {
      // A yoyo with an even count ends where it began: 2 loops go out and back, so progress is 0,
      // while 3 loops end at 1.
      bool yoyoBack = t.loopType == LoopType::Yoyo && t.loops % 2 == 0;
      t.apply(EaseEvaluate(t.ease, yoyoBack ? 0.f : 1.f));
    }
  }
  // Marked before the callbacks, so one that kills this same tween again returns at once. onKill
  // follows onComplete on a completed tween and runs alone on a plain kill.
  t.finished = true;
  if (complete && t.onComplete) t.onComplete();
  if (t.onKill) t.onKill();
}

void TweenManager::Tick(float scaledDelta, float unscaledDelta) {
  // The copy also shares ownership, so a core stays alive through its own callbacks even if the
  // list is cleared meanwhile.
  auto snapshot = _tweens;
  for (auto& sp : snapshot) {
    TweenCore& t = *sp;
    if (t.finished || t.paused) continue;
    // Checked before the closures run, because they may hold a plain pointer to the target. The
    // tween ends silently here, without onComplete or onKill.
    if (t.targetKey && !(t.targetLife && t.targetLife->alive)) {  // its target is gone
      t.finished = true;
      continue;
    }
    t.elapsed += t.unscaled ? unscaledDelta : scaledDelta;
    // Elapsed time includes the delay, and the overshoot is kept: with a delay of 0.5 and 0.52
    // elapsed, the tween starts 0.02 in.
    if (t.elapsed < t.delay) continue;
    if (!t.started) {
      t.started = true;
      if (t.begin) t.begin();
      if (t.onStart) t.onStart();
      // begin or onStart may have killed the tween, and a killed one must not write its value.
      if (t.finished) continue;
    }
    double active = t.elapsed - t.delay;
    bool done = false;
    float p;
    // No length to divide by: the tween jumps to its end on the first tick past the delay,
    // whatever its loop count. DelayedCall relies on this.
    if (t.duration <= 0) {
      p = 1;
      done = true;
    } else {
      // With a duration of 2 and 5 seconds active, cycles is 2.5: the third pass (cycle 2), half
      // way through.
      double cycles = active / t.duration;
      if (t.loops >= 0 && cycles >= t.loops) {
        done = true;
        cycles = t.loops;
      }
      int cycle = static_cast<int>(std::floor(cycles));
      p = static_cast<float>(cycles - cycle);
      // At the end the fraction would be 0, the start of a pass that never runs, so the last pass
      // is put at its full length instead. For 2 yoyo loops that is cycle 1, which the next line
      // turns into 0, the same end value as in Finish.
      if (done) { p = 1; cycle = t.loops - 1; }
      if (t.loopType == LoopType::Yoyo && cycle % 2 == 1) p = 1 - p;
    }
    if (t.apply) t.apply(EaseEvaluate(t.ease, p));
    if (t.onUpdate) t.onUpdate();
    // If apply or onUpdate already finished the tween, its end callbacks have had their turn and
    // must not run twice.
    if (done && !t.finished) {
      t.finished = true;
      if (t.onComplete) t.onComplete();
      if (t.onKill) t.onKill();
    }
  }
  std::erase_if(_tweens, [](auto& t) { return t->finished; });
}

// The flag keeps tweens without an id from matching an empty string. The count leaves out a tween
// that an earlier callback in this loop has finished.
int TweenManager::Kill(const std::string& id, bool complete) {
  int n = 0;
  auto snapshot = _tweens;
  for (auto& t : snapshot)
    if (!t->finished && t->hasStringId && t->stringId == id) { Finish(*t, complete); ++n; }
  return n;
}

int TweenManager::Kill(const void* target, bool complete) {
  int n = 0;
  // Unbound tweens have a null key, so a null target would otherwise match all of them.
  if (!target) return 0;
  auto snapshot = _tweens;
  for (auto& t : snapshot)
    if (!t->finished && t->targetKey == target) { Finish(*t, complete); ++n; }
  return n;
}

int TweenManager::Complete(const std::string& id) { return Kill(id, true); }
int TweenManager::Complete(const void* target) { return Kill(target, true); }

void TweenManager::KillAll(bool complete) {
  auto snapshot = _tweens;
  for (auto& t : snapshot) Finish(*t, complete);
  _tweens.clear();
}

bool TweenManager::IsTweening(const std::string& id) const {
  for (auto& t : _tweens)
    if (!t->finished && t->hasStringId && t->stringId == id) return true;
  return false;
}

bool TweenManager::IsTweening(const void* target) const {
  for (auto& t : _tweens)
    if (!t->finished && t->targetKey == target) return true;
  return false;
}

size_t TweenManager::ActiveCount() const {
  size_t n = 0;
  for (auto& t : _tweens) n += !t->finished;
  return n;
}

int Tweens::Kill(const std::string& id, bool complete) { return App::Current().tweens().Kill(id, complete); }
int Tweens::Kill(const Object* target, bool complete) { return App::Current().tweens().Kill(static_cast<const void*>(target), complete); }
int Tweens::Complete(const std::string& id) { return App::Current().tweens().Complete(id); }
int Tweens::Complete(const Object* target) { return App::Current().tweens().Complete(static_cast<const void*>(target)); }
bool Tweens::IsTweening(const std::string& id) { return App::Current().tweens().IsTweening(id); }
bool Tweens::IsTweening(const Object* target) { return App::Current().tweens().IsTweening(static_cast<const void*>(target)); }

// The start is fixed, so there is no begin step. Nothing binds the tween to an object either,
// unless the caller adds SetTarget.
Tween DOValue(float from, float to, float duration, std::function<void(float)> onValue) {
  auto core = std::make_shared<TweenCore>();
  core->duration = duration;
  core->apply = [from, to, onValue = std::move(onValue)](float p) { if (onValue) onValue(TweenLerp(from, to, p)); };
  return AddTween(std::move(core));
}

Tween DelayedCall(float delay, std::function<void()> f, bool unscaledTime) {
  auto core = std::make_shared<TweenCore>();
  core->delay = delay;
  core->duration = 0;
  core->ease = Ease::Linear;
  core->unscaled = unscaledTime;
  // The call sits in the onComplete slot: killing with complete set runs f at once, a plain kill
  // drops it, and chaining OnComplete replaces it.
  core->onComplete = std::move(f);
  return AddTween(std::move(core));
}

namespace {
// A tween of one transform property; the transform is its target, so it dies with the object.
template <class T>
Tween TransformTween(Transform* t, std::function<T(Transform*)> get, std::function<void(Transform*, T)> set, T to,
                     float duration) {
  if (!t) return {};
  Tween tw = To<T>([t, get] { return get(t); }, [t, set](T v) { set(t, v); }, to, duration);
  // The closures hold a plain pointer; this binding makes Tick drop the tween before they can use
  // it after the object is gone.
  tw.SetTarget(t);
  return tw;
}

// Gives an end angle at most half a turn from the start, possibly outside 0 to 360. From 350 to 10
// the difference is -340, which becomes 20, so the result is 370 and the interpolation passes
// through 360.
float ShortestTarget(float from, float to) {
  float d = std::fmod(to - from, 360.f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return from + d;
}
}  // namespace

Tween DOMove(Transform* t, Vec3 to, float d) {
  return TransformTween<Vec3>(t, [](Transform* x) { return x->position(); }, [](Transform* x, Vec3 v) { x->SetPosition(v); }, to, d);
}
Tween DOMoveX(Transform* t, float to, float d) {
  // The other axes are read afresh at each step, so X and Y tweens can run on one transform
  // together.
  return TransformTween<float>(t, [](Transform* x) { return x->position().x; },
                               [](Transform* x, float v) { Vec3 p = x->position(); p.x = v; x->SetPosition(p); }, to, d);
}
Tween DOMoveY(Transform* t, float to, float d) {
  return TransformTween<float>(t, [](Transform* x) { return x->position().y; },
                               [](Transform* x, float v) { Vec3 p = x->position(); p.y = v; x->SetPosition(p); }, to, d);
}
Tween DOLocalMove(Transform* t, Vec3 to, float d) {
  return TransformTween<Vec3>(t, [](Transform* x) { return x->localPosition(); },
                              [](Transform* x, Vec3 v) { x->SetLocalPosition(v); }, to, d);
}
Tween DOLocalMoveX(Transform* t, float to, float d) {
  return TransformTween<float>(t, [](Transform* x) { return x->localPosition().x; },
                               [](Transform* x, float v) { Vec3 p = x->localPosition(); p.x = v; x->SetLocalPosition(p); }, to, d);
}
Tween DOLocalMoveY(Transform* t, float to, float d) {
  return TransformTween<float>(t, [](Transform* x) { return x->localPosition().y; },
                               [](Transform* x, float v) { Vec3 p = x->localPosition(); p.y = v; x->SetLocalPosition(p); }, to, d);
}
Tween DOScale(Transform* t, Vec3 to, float d) {
  return TransformTween<Vec3>(t, [](Transform* x) { return x->localScale(); }, [](Transform* x, Vec3 v) { x->SetLocalScale(v); }, to, d);
}
Tween DOScale(Transform* t, float to, float d) { return DOScale(t, Vec3{to, to, to}, d); }

static Tween RotateTween(Transform* t, Vec3 to, float d, bool local) {
  if (!t) return {};
  // Shared between the two closures: begin fills them once the delay is over, since the shortest
  // way depends on the angles at that moment, and apply reads them.
  auto from = std::make_shared<Vec3>();
  auto target = std::make_shared<Vec3>();
  auto core = std::make_shared<TweenCore>();
  core->duration = d;
  core->begin = [t, from, target, to, local] {
    *from = local ? t->localEulerAngles() : t->eulerAngles();
    *target = {ShortestTarget(from->x, to.x), ShortestTarget(from->y, to.y), ShortestTarget(from->z, to.z)};
  };
  core->apply = [t, from, target, local](float p) {
    Vec3 e = Vec3::Lerp(*from, *target, p);
    if (local) t->SetLocalEulerAngles(e);
    else t->SetEulerAngles(e);
  };
  Tween tw = AddTween(std::move(core));
  tw.SetTarget(t);
  return tw;
}

Tween DORotate(Transform* t, Vec3 to, float d) { return RotateTween(t, to, d, false); }
Tween DOLocalRotate(Transform* t, Vec3 to, float d) { return RotateTween(t, to, d, true); }

Tween DOPunchScale(Transform* t, Vec3 punch, float d) {
  if (!t) return {};
  auto base = std::make_shared<Vec3>();
  auto core = std::make_shared<TweenCore>();
  core->duration = d;
  // The swing below shapes itself, so the default ease must not bend it.
  core->ease = Ease::Linear;
  core->begin = [t, base] { *base = t->localScale(); };
  // A damped swing that starts and ends at the base scale.
  core->apply = [t, base, punch](float p) {
    // A quarter of the way in the factor is 0.75, half way 0, at three quarters -0.25: the scale
    // overshoots, then dips slightly below the base.
    float s = std::sin(p * kPi * 2) * (1 - p);
    t->SetLocalScale(*base + punch * s);
  };
  Tween tw = AddTween(std::move(core));
  tw.SetTarget(t);
  return tw;
}

}  // namespace tt
