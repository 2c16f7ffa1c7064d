#pragma once
// Binds asset handles to an object's life: they are released when the object is destroyed.
#include <vector>

#include "engine/assets/asset_handle.h"
#include "engine/core/component.h"

namespace tt {

class ReleaseWithObject : public Component {
 public:
  void Add(const AssetHandle& h) { _handles.push_back(h); }
  // The component on obj, added when missing.
  static ReleaseWithObject* On(GameObject* obj);

 protected:
  void OnDestroy() override;

 private:
  std::vector<AssetHandle> _handles;
};

}  // namespace tt
