#pragma once
// Multicast events with typed arguments, for the game's class-wide change events. Raising takes a
// snapshot, so handlers may subscribe or unsubscribe during a raise; a handler bound to an object
// is skipped once that object is destroyed.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"

namespace tt {

using SubscriptionId = uint64_t;

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  SubscriptionId Subscribe(Handler h) { return Add(std::move(h), nullptr, false); }
  // The handler is skipped (and later dropped) once owner is destroyed.
  SubscriptionId Subscribe(const Object* owner, Handler h) { return Add(std::move(h), owner, true); }
  bool Unsubscribe(SubscriptionId id) {
    for (auto it = _slots.begin(); it != _slots.end(); ++it)
      if ((*it)->id == id) { _slots.erase(it); return true; }
    return false;
  }
  // Removes every handler bound to owner.
  void UnsubscribeAll(const Object* owner) {
    std::erase_if(_slots, [owner](const auto& s) { return s->bound && s->ownerPtr == owner; });
  }
  void Clear() { _slots.clear(); }
  size_t count() const { return _slots.size(); }
  bool empty() const { return _slots.empty(); }

  void Raise(Args... args) {
    if (_slots.empty()) return;
    auto snapshot = _slots;
    bool sawDead = false;
    for (auto& s : snapshot) {
      if (s->bound && !(s->owner && s->owner->alive)) { sawDead = true; continue; }
      s->handler(args...);
    }
    if (sawDead) std::erase_if(_slots, [](const auto& s) { return s->bound && !(s->owner && s->owner->alive); });
  }
  void operator()(Args... args) { Raise(args...); }

 private:
  struct Slot {
    SubscriptionId id;
    Handler handler;
    std::shared_ptr<Life> owner;
    const Object* ownerPtr;
    bool bound;
  };
  SubscriptionId Add(Handler h, const Object* owner, bool bound) {
    auto s = std::make_shared<Slot>(Slot{++_nextId, std::move(h), owner ? owner->life() : nullptr, owner, bound});
    _slots.push_back(std::move(s));
    return _nextId;
  }
  std::vector<std::shared_ptr<Slot>> _slots;
  SubscriptionId _nextId = 0;
};

}  // namespace tt
