#pragma once
// Tweens: a value driven from its current value to an end value over a duration, with an ease, a
// delay, callbacks and an identifier (a string or a target object) under which a group can be
// killed or completed together. A tween with a target dies with it.
//
//   DOScale(panel->transform(), 1.f, 0.3f).SetEase(Ease::OutBack).SetUpdate(true).SetId("popup");
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ease.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace tt {

class App;
class Transform;

enum class LoopType { Restart, Yoyo };

struct TweenCore {
  std::string stringId;
  const void* targetKey = nullptr;     // what Kill(target) matches
  std::shared_ptr<Life> targetLife;    // the tween dies when this goes
  bool hasStringId = false;
  float delay = 0;
  float duration = 0;
  Ease ease = Ease::OutQuad;
  bool unscaled = false;  // runs on real time, so it plays while the game is frozen
  int loops = 1;          // -1 repeats forever
  LoopType loopType = LoopType::Restart;
  std::function<void()> begin;        // captures the start value when the tween starts
  std::function<void(float)> apply;   // writes the value at eased progress
  std::function<void()> onStart, onUpdate, onComplete, onKill;
  double elapsed = 0;  // double, so sixty small steps add up to exactly one second
  bool started = false;
  bool finished = false;  // completed or killed; dropped at the next tick
  bool paused = false;
};

// A handle to a tween: configure it fluently; it reads inactive once the tween is over.
class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<TweenCore> core) : _core(std::move(core)) {}

  Tween& SetEase(Ease e);
  Tween& SetDelay(float seconds);
  Tween& SetId(std::string id);
  // Binds the tween to an object: Kill(target) finds it, and it dies with the object.
  Tween& SetTarget(const Object* target);
  Tween& SetUpdate(bool unscaledTime);
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& OnStart(std::function<void()> f);
  Tween& OnUpdate(std::function<void()> f);
  Tween& OnComplete(std::function<void()> f);
  Tween& OnKill(std::function<void()> f);

  bool IsActive() const;
  bool IsPlaying() const;
  void Pause();
  void Play();
  void Kill(bool complete = false);
  void Complete();
  float Duration() const;
  float Elapsed() const;

 private:
  std::shared_ptr<TweenCore> Live() const;
  std::weak_ptr<TweenCore> _core;
};

class TweenManager {
 public:
  explicit TweenManager(App& app) : _app(app) {}
  Tween Add(std::shared_ptr<TweenCore> core);
  void Tick(float scaledDelta, float unscaledDelta);

  int Kill(const std::string& id, bool complete = false);
  int Kill(const void* target, bool complete = false);
  int Complete(const std::string& id);
  int Complete(const void* target);
  void KillAll(bool complete = false);
  bool IsTweening(const std::string& id) const;
  bool IsTweening(const void* target) const;
  size_t ActiveCount() const;

  // Ends one tween, jumping to its end first when complete is set.
  static void Finish(TweenCore& t, bool complete);

 private:
  App& _app;
  std::vector<std::shared_ptr<TweenCore>> _tweens;
};

// Class-wide access to the running App's tweens, named as the game calls them.
struct Tweens {
  static int Kill(const std::string& id, bool complete = false);
  static int Kill(const Object* target, bool complete = false);
  static int Complete(const std::string& id);
  static int Complete(const Object* target);
  static bool IsTweening(const std::string& id);
  static bool IsTweening(const Object* target);
};

// ---- interpolation of the value kinds the game tweens
inline float TweenLerp(float a, float b, float t) { return a + (b - a) * t; }
inline double TweenLerp(double a, double b, float t) { return a + (b - a) * t; }
inline Vec2 TweenLerp(Vec2 a, Vec2 b, float t) { return Vec2::Lerp(a, b, t); }
inline Vec3 TweenLerp(Vec3 a, Vec3 b, float t) { return Vec3::Lerp(a, b, t); }
inline Color TweenLerp(Color a, Color b, float t) { return Color::Lerp(a, b, t); }
inline Quat TweenLerp(Quat a, Quat b, float t) { return Quat::Slerp(a, b, t); }

Tween AddTween(std::shared_ptr<TweenCore> core);

// Tweens from the value the getter reads when the tween starts (after its delay) to end.
template <class T>
Tween To(std::function<T()> getter, std::function<void(T)> setter, T end, float duration) {
  auto core = std::make_shared<TweenCore>();
  auto start = std::make_shared<T>();
  core->duration = duration;
  core->begin = [getter, start] { *start = getter(); };
  core->apply = [setter, start, end](float p) { setter(TweenLerp(*start, end, p)); };
  return AddTween(std::move(core));
}

// Tweens a value from a fixed start to end, handing each step to onValue.
Tween DOValue(float from, float to, float duration, std::function<void(float)> onValue);
// Calls f after delay seconds; a tween, so it can carry an id and be killed.
Tween DelayedCall(float delay, std::function<void()> f, bool unscaledTime = false);

Tween DOMove(Transform* t, Vec3 to, float duration);
Tween DOMoveX(Transform* t, float to, float duration);
Tween DOMoveY(Transform* t, float to, float duration);
Tween DOLocalMove(Transform* t, Vec3 to, float duration);
Tween DOLocalMoveX(Transform* t, float to, float duration);
Tween DOLocalMoveY(Transform* t, float to, float duration);
Tween DOScale(Transform* t, Vec3 to, float duration);
Tween DOScale(Transform* t, float to, float duration);
// Euler angles, each axis along its shortest way.
Tween DORotate(Transform* t, Vec3 toDegrees, float duration);
Tween DOLocalRotate(Transform* t, Vec3 toDegrees, float duration);
// Punches the scale out by punch and back, as a pop.
Tween DOPunchScale(Transform* t, Vec3 punch, float duration);

}  // namespace tt
