/*
 * Keeps callbacks in three tables, one per delivery phase, each mapping an event number to a
 * shared list. A post walks the tables in phase order and holds each list while calling it;
 * registering and removing go through Writable, which swaps in a copy if a post still holds the
 * current list. A delivery that met a dead target ends by sweeping such callbacks out.
 */
#include "game/bus/event_dispatcher.h"

#include <algorithm>

namespace tt {

EventDispatcher::Table* EventDispatcher::TableFor(DispatcherType type) {
  switch (type) {
    case DispatcherType::Early: return &_earlyListeners;
    case DispatcherType::Normal: return &_normalListeners;
    case DispatcherType::Late: return &_lateListeners;
  }
  return nullptr;
}

const EventDispatcher::Table* EventDispatcher::TableFor(DispatcherType type) const {
  return const_cast<EventDispatcher*>(this)->TableFor(type);
}

EventDispatcher::List& EventDispatcher::Writable(std::shared_ptr<List>& list) {
  if (!list) list = std::make_shared<List>();
  else if (list.use_count() > 1) list = std::make_shared<List>(*list);  // a post is delivering the old one
  return *list;
}

void EventDispatcher::RegisterListener(int32_t eventID, Callback callback, DispatcherType eventType) {
  Table* table = TableFor(eventType);
  if (!table || !callback) return;
  Writable((*table)[eventID]).push_back(std::move(callback));
}

void EventDispatcher::RemoveListener(int32_t eventID, const Callback& callback) {
  for (Table* table : {&_earlyListeners, &_normalListeners, &_lateListeners}) {
    auto it = table->find(eventID);
    if (it == table->end() || !it->second) continue;
    const List& list = *it->second;
    auto last = std::find(list.rbegin(), list.rend(), callback);
    if (last == list.rend()) continue;
    // base() sits one past the match: a match at index 1 gives distance 2, less 1. The position is
    // kept as a number because Writable may swap in a copied vector.
    size_t index = static_cast<size_t>(std::distance(list.begin(), last.base()) - 1);
    List& writable = Writable(it->second);
    writable.erase(writable.begin() + static_cast<std::ptrdiff_t>(index));
  }
}

void EventDispatcher::ClearAllListener() {
  _earlyListeners.clear();
  _normalListeners.clear();
  _lateListeners.clear();
}

void EventDispatcher::PostEvent(int32_t eventID, const EventParam& param) {
  // Each table is looked up only when its turn comes, so earlier callbacks' changes show.
  PostTo(_earlyListeners, eventID, param);
  PostTo(_normalListeners, eventID, param);
  PostTo(_lateListeners, eventID, param);
}

void EventDispatcher::PostTo(Table& table, int32_t eventID, const EventParam& param) {
  auto it = table.find(eventID);
  if (it == table.end()) return;
  // Holding the pointer raises the use count, so a callback that registers or removes changes a
  // copy and this loop stays valid. One added to this table meanwhile waits for the next post; one
  // removed is still called if its target lives.
  std::shared_ptr<List> snapshot = it->second;
  if (!snapshot || snapshot->empty()) {
    table.erase(it);
    return;
  }
  bool sawDead = false;
  for (const Callback& cb : *snapshot) {
    if (!cb.IsTargetAlive()) {
      sawDead = true;
      continue;
    }
    cb(param);
  }
  if (!sawDead) return;
  // Callbacks of destroyed objects can never run again; the entry may have changed meanwhile.
  auto now = table.find(eventID);
  if (now == table.end() || !now->second) return;
  // With the snapshot still sharing an unchanged list, Writable would copy it, so it is called
  // only when there is something to erase.
  if (std::none_of(now->second->begin(), now->second->end(), [](const Callback& c) { return !c.IsTargetAlive(); }))
    return;
  std::erase_if(Writable(now->second), [](const Callback& c) { return !c.IsTargetAlive(); });
}

int EventDispatcher::ListenerCount(int32_t eventID, DispatcherType eventType) const {
  const Table* table = TableFor(eventType);
  if (!table) return -1;
  auto it = table->find(eventID);
  if (it == table->end()) return -1;
  // An emptied list counts 0 until the next post drops its entry, then -1.
  return it->second ? static_cast<int>(it->second->size()) : 0;
}

}  // namespace tt
