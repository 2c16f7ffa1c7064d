#pragma once
// The listener list of a widget (a button's onClick, a slider's onValueChanged), with the calls
// the game's screens make: AddListener, RemoveListener, RemoveAllListeners, Invoke.
#include "engine/core/event.h"

namespace tt {

template <class... Args>
class UIEvent {
 public:
  using Handler = typename Event<Args...>::Handler;

  SubscriptionId AddListener(Handler h) { return _event.Subscribe(std::move(h)); }
  // Skipped once owner is destroyed, so a screen's listener never outlives the screen.
  SubscriptionId AddListener(const Object* owner, Handler h) { return _event.Subscribe(owner, std::move(h)); }
  bool RemoveListener(SubscriptionId id) { return _event.Unsubscribe(id); }
  void RemoveAllListeners() { _event.Clear(); }
  size_t listenerCount() const { return _event.count(); }
  void Invoke(Args... args) { _event.Raise(args...); }

 private:
  Event<Args...> _event;
};

}  // namespace tt
