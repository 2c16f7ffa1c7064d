/*
 * Keeps a single handle-owning component per object and gives its valid handles back to the asset
 * system on destruction.
 */
#include "game/assets/release_with_object.h"

#include "engine/assets/asset_system.h"
#include "engine/core/app.h"
#include "engine/core/game_object.h"

namespace tt {

ReleaseWithObject* ReleaseWithObject::On(GameObject* obj) {
  if (!obj) return nullptr;
  if (auto* r = obj->GetComponent<ReleaseWithObject>()) return r;
  return obj->AddComponent<ReleaseWithObject>();
}

void ReleaseWithObject::OnDestroy() {
  // Without a current App the handles are left alone.
  if (!App::TryCurrent()) return;
  for (auto& h : _handles)
    if (h.IsValid()) AssetSystem::Current().Release(h);
  _handles.clear();
}

}  // namespace tt
