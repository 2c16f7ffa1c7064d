#pragma once
// Put on every object the asset manager instantiates: tells the manager when the object dies, so
// the instance list of its key never holds a dead object.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace tt {

class MonoTracker : public Component {
 public:
  std::string key;
  Event<MonoTracker*> OnDestroyed;

 protected:
  void OnDestroy() override { OnDestroyed.Raise(this); }
};

}  // namespace tt
