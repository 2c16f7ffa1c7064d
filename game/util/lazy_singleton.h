#pragma once
// A component that exists once and is made on first use. The lazily made object survives scene
// changes; once the instance is destroyed (at quit), Instance() hands out nothing rather than
// building a new object while the game is shutting down.
//
//   class EventDispatcher : public LazySingleton<EventDispatcher> { ... };
//   EventDispatcher::Instance()->PostEvent(...);
//
// Derived classes that override Awake or OnDestroy call the base's.
#include <string>
#include <typeinfo>

#include "engine/core/app.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace tt {

// "tt::EventDispatcher" -> "EventDispatcher".
std::string SingletonTypeName(const std::type_info& type);

template <class T>
class LazySingleton : public Component {
 public:
  // The instance, made now if there is none; null (with a warning) once it has been destroyed.
  static T* Instance() {
    auto& s = App::Current().template Statics<SingletonStatics>();
    if (!s.singletonDestroyed && s.hasInstance && !s.instance) s.singletonDestroyed = true;  // destroyed this frame
    if (s.singletonDestroyed) {
      Log::Warning("[Singleton] Singleton was already destroyed by quiting game. Returning null");
      return nullptr;
    }
    if (!s.instance) {
      GameObject* obj = GameObject::Create(SingletonTypeName(typeid(T)));
      GameObject::DontDestroyOnLoad(obj);
      T* made = obj->AddComponent<T>();
      // An inactive scene would not wake it; claim the slot directly.
      if (!s.instance) Claim(made);
    }
    return s.instance.get();
  }

  // The instance if one is alive, without making one or warning (for removals during shutdown).
  static T* Existing() {
    auto& s = App::Current().template Statics<SingletonStatics>();
    return s.instance.get();
  }

  static bool singletonDestroyed() { return App::Current().template Statics<SingletonStatics>().singletonDestroyed; }

 protected:
  void Awake() override {
    auto& s = App::Current().template Statics<SingletonStatics>();
    if (!s.instance && !s.singletonDestroyed) {
      Claim(static_cast<T*>(this));
    } else if (s.instance.get() != this) {
      GameObject::Destroy(this);
    }
  }

  void OnDestroy() override {
    auto& s = App::Current().template Statics<SingletonStatics>();
    if (s.instance.raw() == this) {
      s.instance = nullptr;
      s.singletonDestroyed = true;
    }
  }

 private:
  struct SingletonStatics {
    WeakRef<T> instance;
    bool hasInstance = false;
    bool singletonDestroyed = false;
  };

  static void Claim(T* obj) {
    auto& s = App::Current().template Statics<SingletonStatics>();
    s.instance = obj;
    s.hasInstance = true;
  }
};

}  // namespace tt
