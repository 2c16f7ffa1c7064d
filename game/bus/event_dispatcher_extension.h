#pragma once
// Bus shortcuts callable from any component (the component itself is not used):
//
//   EventDispatcherExtension::PostEvent(this, EventID::OnPassLevel);
//   PostEvent(this, EventID::OnLevelReady, steps);     // the same, as a free function
//
// Removal goes to an existing bus only: during shutdown, when the bus is gone, it is skipped.
#include "game/bus/event_dispatcher.h"

namespace tt {

class Component;

struct EventDispatcherExtension {
  static void RegisterListener(const Component* /*self*/, EventID eventID, Callback callback,
                               DispatcherType eventType = DispatcherType::Normal) {
    if (auto* bus = EventDispatcher::Instance()) bus->RegisterListener(eventID, std::move(callback), eventType);
  }
  static void PostEvent(const Component* /*self*/, EventID eventID, const EventParam& param = {}) {
    if (auto* bus = EventDispatcher::Instance()) bus->PostEvent(eventID, param);
  }
  static void RemoveListener(const Component* /*self*/, EventID eventID, const Callback& callback) {
    if (auto* bus = EventDispatcher::Existing()) bus->RemoveListener(eventID, callback);
  }
};

inline void RegisterListener(const Component* self, EventID eventID, Callback callback,
                             DispatcherType eventType = DispatcherType::Normal) {
  EventDispatcherExtension::RegisterListener(self, eventID, std::move(callback), eventType);
}
inline void PostEvent(const Component* self, EventID eventID, const EventParam& param = {}) {
  EventDispatcherExtension::PostEvent(self, eventID, param);
}
inline void RemoveListener(const Component* self, EventID eventID, const Callback& callback) {
  EventDispatcherExtension::RemoveListener(self, eventID, callback);
}

}  // namespace tt
