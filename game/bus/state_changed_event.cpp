/*
 * Holds the subscribers in a list that is never edited in place: each change copies it, edits the
 * copy and swaps it in under the mutex. Raise therefore locks just long enough to take a pointer
 * and calls the handlers unlocked, so a handler may subscribe, unsubscribe or raise again without
 * a deadlock.
 */
#include "game/bus/state_changed_event.h"

#include <algorithm>

namespace tt {

StateChangedEvent::Id StateChangedEvent::Subscribe(Handler handler) { return Add(nullptr, std::move(handler)); }

StateChangedEvent::Id StateChangedEvent::Subscribe(const Object* owner, Handler handler) {
  return Add(owner, std::move(handler));
}

StateChangedEvent::Id StateChangedEvent::Add(const Object* owner, Handler handler) {
  // Ids are incremented before use and so start at 1, which leaves 0 to mean that nothing was
  // subscribed.
  if (!handler) return 0;
  std::lock_guard lock(_mutex);
  auto next = std::make_shared<List>(*_slots);
  // The slot shares the owner's life record, so Raise can test it after the owner itself is gone.
  auto slot = std::make_shared<Slot>(Slot{++_nextId, std::move(handler), owner, owner ? owner->life() : nullptr});
  next->push_back(std::move(slot));
  _slots = std::move(next);
  return _nextId;
}

bool StateChangedEvent::Unsubscribe(Id id) {
  std::lock_guard lock(_mutex);
  auto next = std::make_shared<List>(*_slots);
  auto removed = std::erase_if(*next, [id](const auto& s) { return s->id == id; });
  if (removed) _slots = std::move(next);
  return removed > 0;
}

void StateChangedEvent::Unsubscribe(const Object* owner) {
  if (!owner) return;
  std::lock_guard lock(_mutex);
  auto next = std::make_shared<List>(*_slots);
  if (std::erase_if(*next, [&life = owner->life()](const auto& s) { return s->life == life; })) _slots = std::move(next);
}

size_t StateChangedEvent::count() const {
  std::lock_guard lock(_mutex);
  return _slots->size();
}

void StateChangedEvent::Raise(GameState current, GameState last, const EventParam& data) {
  std::shared_ptr<const List> snapshot;
  {
    std::lock_guard lock(_mutex);
    snapshot = _slots;
  }
  bool sawDead = false;
  for (const auto& s : *snapshot) {
    if (s->owner && !s->life->alive) {
      sawDead = true;
      continue;
    }
    s->handler(current, last, data);
  }
  if (!sawDead) return;
  std::lock_guard lock(_mutex);
  // Copies the current list, not the snapshot, so that subscriptions made by the handlers survive
  // the pruning.
  auto next = std::make_shared<List>(*_slots);
  std::erase_if(*next, [](const auto& s) { return s->owner && !s->life->alive; });
  _slots = std::move(next);
}

}  // namespace tt
