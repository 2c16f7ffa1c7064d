#pragma once
// The game's publish/subscribe bus: an event is an EventID plus one optional payload, delivered
// synchronously to every callback registered for it, early ones first, then normal, then late.
//
//   void OnEnable() override {
//     EventDispatcher::Instance()->RegisterListener(EventID::OnPassLevel, Callback::Of(this, &Foo::OnPass));
//   }
//   void OnDisable() override {
//     if (auto* bus = EventDispatcher::Existing()) bus->RemoveListener(EventID::OnPassLevel, Callback::Of(this, &Foo::OnPass));
//   }
//   EventDispatcher::Instance()->PostEvent(EventID::OnLevelReady, stepCount);
//
// Each post delivers a snapshot of the list it is visiting, so callbacks may register, remove and
// post again; a nested post is delivered completely before the outer one goes on. Callbacks of
// destroyed objects are skipped and dropped. Main thread only.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "game/bus/callback.h"
#include "game/bus/event_id.h"
#include "game/bus/event_param.h"
#include "game/util/lazy_singleton.h"

namespace tt {

class EventDispatcher : public LazySingleton<EventDispatcher> {
 public:
  // Appends callback to the eventID list of the table eventType names; other types are ignored.
  void RegisterListener(int32_t eventID, Callback callback, DispatcherType eventType = DispatcherType::Normal);
  void RegisterListener(EventID eventID, Callback callback, DispatcherType eventType = DispatcherType::Normal) {
    RegisterListener(static_cast<int32_t>(eventID), std::move(callback), eventType);
  }
  void PostEvent(int32_t eventID, const EventParam& param = {});
  void PostEvent(EventID eventID, const EventParam& param = {}) { PostEvent(static_cast<int32_t>(eventID), param); }
  // Takes out the last equal callback from each table's list for eventID.
  void RemoveListener(int32_t eventID, const Callback& callback);
  void RemoveListener(EventID eventID, const Callback& callback) {
    RemoveListener(static_cast<int32_t>(eventID), callback);
  }
  void ClearAllListener();

  // Registered callbacks for eventID in one table (-1 when the table has no entry for it).
  int ListenerCount(int32_t eventID, DispatcherType eventType = DispatcherType::Normal) const;
  int ListenerCount(EventID eventID, DispatcherType eventType = DispatcherType::Normal) const {
    return ListenerCount(static_cast<int32_t>(eventID), eventType);
  }

 private:
  // Copy on write: a post holds the list it delivers, a change during the post makes a new one.
  using List = std::vector<Callback>;
  using Table = std::unordered_map<int32_t, std::shared_ptr<List>>;

  Table* TableFor(DispatcherType type);
  const Table* TableFor(DispatcherType type) const;
  void PostTo(Table& table, int32_t eventID, const EventParam& param);
  static List& Writable(std::shared_ptr<List>& list);

  Table _earlyListeners;
  Table _normalListeners;
  Table _lateListeners;
};

}  // namespace tt
