#pragma once
// A reference to one addressable asset by key, as catalogs and components hold it. It can load
// its asset (remembering that one load) and instantiate it any number of times.
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/assets/asset_handle.h"
#include "engine/core/math.h"

namespace tt {

class Transform;

class AssetReference {
 public:
  AssetReference() = default;
  explicit AssetReference(std::string key) : _key(std::move(key)) {}

  const std::string& RuntimeKey() const { return _key; }
  // Names an asset of the catalog (by key or GUID), or is a bare GUID.
  bool RuntimeKeyIsValid() const;
  // "[key]", as messages print a reference.
  std::string ToString() const { return "[" + _key + "]"; }

  // Loads the asset; while a load is held, a second call warns and returns the same handle.
  AssetHandle LoadAssetAsync();
  // Releases the load LoadAssetAsync made; warns when there is none.
  void ReleaseAsset();
  const AssetHandle& OperationHandle() const { return _load; }
  // The loaded asset, or null.
  std::shared_ptr<const Asset> asset() const { return _load.asset(); }

  AssetHandle InstantiateAsync(Vec3 position, Quat rotation, Transform* parent = nullptr) const;
  AssetHandle InstantiateAsync(Transform* parent = nullptr) const;
  bool ReleaseInstance(GameObject* obj) const;

  bool operator==(const AssetReference& o) const { return _key == o._key; }

 private:
  std::string _key;
  AssetHandle _load;
};

// Catalog files write a reference as its key.
void from_json(const nlohmann::json& j, AssetReference& r);
void to_json(nlohmann::json& j, const AssetReference& r);

}  // namespace tt
