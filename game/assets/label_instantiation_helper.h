#pragma once
// Instantiates every asset carrying a label under a container, once per primary key, in catalog
// order; the requests live as long as referenceHolder does. Run it as a sequence:
//   co_await LabelInstantiationHelper::InstantiateAssetsByLabel<GameObject>("props", &made, room, gameObject());
#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/assets/asset_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/sequence.h"
#include "game/assets/release_with_object.h"

namespace tt {

class LabelInstantiationHelper {
 public:
  template <class T>
  static Sequence InstantiateAssetsByLabel(std::string label, std::vector<T*>* createdObjs, Transform* container,
                                           GameObject* referenceHolder) {
    AssetSystem& sys = AssetSystem::Current();
    WeakRef<GameObject> holder = referenceHolder;
    WeakRef<Transform> parent = container;  // taken now: either may die while we wait
    AssetHandle locations = sys.LoadResourceLocationsAsync(label);
    if (holder) ReleaseWithObject::On(holder.get())->Add(locations);
    // Frame waits, not WaitUntil: GCC 12 mis-destroys capturing lambdas inside co_await.
    while (!locations.isDone()) co_await WaitFrame{};
    std::vector<std::string> seen;
    for (const auto& loc : locations.locations()) {
      if (std::find(seen.begin(), seen.end(), loc.primaryKey) != seen.end()) continue;
      if (container && !parent) co_return;  // the container went away: nothing to put things in
      AssetHandle h = AssetSystem::Current().InstantiateAsync(loc.primaryKey, parent.get());
      if (holder) ReleaseWithObject::On(holder.get())->Add(h);
      while (!h.isDone()) co_await WaitFrame{};
      if (GameObject* obj = h.instance()) {
        if constexpr (std::is_same_v<T, GameObject>) {
          createdObjs->push_back(obj);
        } else {
          if (T* c = obj->GetComponent<T>()) createdObjs->push_back(c);
          else Log::Warning("[LabelInstantiationHelper] '" + loc.primaryKey + "' has no component of the requested type");
        }
      }
      seen.push_back(loc.primaryKey);
    }
  }
};

}  // namespace tt
