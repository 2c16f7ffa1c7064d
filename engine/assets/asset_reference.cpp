/*
 * Forwards a stored key to the current App's asset system and keeps the handle of one load, which
 * ReleaseAsset gives up. Instantiations are not remembered here, so callers release them by handle
 * or by object.
 */
#include "engine/assets/asset_reference.h"

#include <nlohmann/json.hpp>

#include "engine/assets/asset_system.h"
#include "engine/core/log.h"

namespace tt {

bool AssetReference::RuntimeKeyIsValid() const {
  if (_key.empty()) return false;
  // A key shaped like a GUID passes without a catalog lookup, so true does not promise that a load
  // will find it.
  return LooksLikeGuid(_key) || AssetSystem::Current().catalog().Find(_key) != nullptr;
}

AssetHandle AssetReference::LoadAssetAsync() {
  // A failed load stays valid until released, so it too must be released before another attempt.
  if (_load.IsValid()) {
    Log::Warning("[Assets] " + ToString() + " is already loaded; release it before loading it again");
    return _load;
  }
  _load = AssetSystem::Current().LoadAssetAsync(_key);
  return _load;
}

void AssetReference::ReleaseAsset() {
  if (!_load.IsValid()) {
    Log::Warning("[Assets] cannot release " + ToString() + ": it was not loaded through this reference");
    return;
  }
  AssetSystem::Current().Release(_load);
  _load = {};
}

AssetHandle AssetReference::InstantiateAsync(Vec3 position, Quat rotation, Transform* parent) const {
  return AssetSystem::Current().InstantiateAsync(_key, position, rotation, parent);
}

AssetHandle AssetReference::InstantiateAsync(Transform* parent) const {
  return AssetSystem::Current().InstantiateAsync(_key, parent);
}

bool AssetReference::ReleaseInstance(GameObject* obj) const { return AssetSystem::Current().ReleaseInstance(obj); }

void from_json(const nlohmann::json& j, AssetReference& r) {
  if (j.is_null()) r = AssetReference();
  else r = AssetReference(j.get<std::string>());
}

void to_json(nlohmann::json& j, const AssetReference& r) { j = r.RuntimeKey(); }

}  // namespace tt
