#pragma once
// The state machine's change notification: subscribers in subscription order, each told the new
// state, the previous one and the transition's payload. Subscribing and unsubscribing are safe from
// any thread and during a notification (which delivers the list as it was when it began).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/object.h"
#include "game/bus/event_param.h"
#include "game/bus/game_state.h"

namespace tt {

class StateChangedEvent {
 public:
  using Handler = std::function<void(GameState current, GameState last, const EventParam& data)>;
  using Id = uint64_t;

  Id Subscribe(Handler handler);
  // Skipped (and later dropped) once owner is destroyed.
  Id Subscribe(const Object* owner, Handler handler);
  bool Unsubscribe(Id id);
  // Every subscription made with owner.
  void Unsubscribe(const Object* owner);
  size_t count() const;

  void Raise(GameState current, GameState last, const EventParam& data);

 private:
  struct Slot {
    Id id;
    Handler handler;
    const Object* owner;
    std::shared_ptr<Life> life;
  };
  using List = std::vector<std::shared_ptr<const Slot>>;

  Id Add(const Object* owner, Handler handler);
  // Readers take the current list; writers publish a new one, so a raise never sees a half change.
  mutable std::mutex _mutex;
  std::shared_ptr<const List> _slots = std::make_shared<List>();
  Id _nextId = 0;
};

}  // namespace tt
