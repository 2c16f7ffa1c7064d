#pragma once
// A bus callback that knows who it belongs to. Its identity is (target, method), so a callback
// built again from the same target and method finds and removes the registered one:
//
//   EventDispatcher::Instance()->RegisterListener(EventID::OnPassLevel, Callback::Of(this, &InGameScreen::OnPass));
//   ...RemoveListener(EventID::OnPassLevel, Callback::Of(this, &InGameScreen::OnPass));
//
// A target that is an engine object is watched: once it is destroyed the callback is skipped and
// never called, even if it was never removed.
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "engine/core/object.h"
#include "game/bus/event_param.h"

namespace tt {

class Callback {
 public:
  using Function = std::function<void(const EventParam&)>;

  Callback() = default;

  // A method taking the payload.
  template <class T, class C>
  static Callback Of(T* target, void (C::*method)(const EventParam&)) {
    static_assert(std::is_base_of_v<C, T>, "the method must belong to the target");
    Callback cb = ForMethod(target, method);
    cb._fn = [target, method](const EventParam& p) { (static_cast<C*>(target)->*method)(p); };
    return cb;
  }
  // A method that ignores the payload.
  template <class T, class C>
  static Callback Of(T* target, void (C::*method)()) {
    static_assert(std::is_base_of_v<C, T>, "the method must belong to the target");
    Callback cb = ForMethod(target, method);
    cb._fn = [target, method](const EventParam&) { (static_cast<C*>(target)->*method)(); };
    return cb;
  }
  // A free function; its address is its identity.
  static Callback Of(void (*function)(const EventParam&)) {
    Callback cb;
    cb._fn = function;
    cb._target = reinterpret_cast<const void*>(function);
    cb._method = typeid(void (*)(const EventParam&));
    return cb;
  }
  // A lambda bound to an owner (skipped once the owner is destroyed; null: unowned). Each call makes
  // a new identity, so keep the callback to remove it later.
  static Callback Bind(const Object* owner, Function fn) {
    Callback cb;
    cb._fn = std::move(fn);
    cb._target = owner;
    cb._method = typeid(Function);
    cb._serial = NextSerial();
    if (owner) {
      cb._life = owner->life();
      cb._watched = true;
    }
    return cb;
  }

  // Same target and same method.
  bool operator==(const Callback& o) const {
    if (_target != o._target || _life != o._life || _method != o._method || _serial != o._serial) return false;
    return !_methodEquals || _methodEquals(_methodBytes.data(), o._methodBytes.data());
  }

  explicit operator bool() const { return static_cast<bool>(_fn); }
  // False once a watched target has been destroyed.
  bool IsTargetAlive() const { return !_watched || (_life && _life->alive); }
  const void* target() const { return _target; }

  void operator()(const EventParam& param) const { _fn(param); }

 private:
  static constexpr size_t kMaxMethodSize = 32;

  template <class T, class M>
  static Callback ForMethod(T* target, M method) {
    static_assert(sizeof(M) <= kMaxMethodSize);
    Callback cb;
    if constexpr (std::is_polymorphic_v<T>) cb._target = dynamic_cast<const void*>(target);  // the whole object
    else cb._target = target;
    if constexpr (std::is_base_of_v<Object, T>) {
      if (target) {
        cb._life = target->life();
        cb._watched = true;
      }
    }
    cb._method = typeid(M);
    std::memcpy(cb._methodBytes.data(), &method, sizeof(M));
    cb._methodEquals = &MethodEquals<M>;
    return cb;
  }

  // Same type already checked; compared as member pointers, not as raw bytes.
  template <class M>
  static bool MethodEquals(const unsigned char* a, const unsigned char* b) {
    M x, y;
    std::memcpy(&x, a, sizeof(M));
    std::memcpy(&y, b, sizeof(M));
    return x == y;
  }

  static uint64_t NextSerial() {
    static std::atomic<uint64_t> serial{0};
    return ++serial;
  }

  Function _fn;
  const void* _target = nullptr;
  std::shared_ptr<Life> _life;  // the target's life token, when the target is an engine object
  bool _watched = false;
  std::type_index _method = typeid(void);
  std::array<unsigned char, kMaxMethodSize> _methodBytes{};
  bool (*_methodEquals)(const unsigned char*, const unsigned char*) = nullptr;
  uint64_t _serial = 0;
};

}  // namespace tt
