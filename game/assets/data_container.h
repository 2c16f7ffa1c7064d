#pragma once
// A data asset listing asset references, with bulk destroy and unload through the asset manager.
// Written as JSON: {"assets": [{"type": 0, "reference": "Sounds/sfx_click"}, ...]}.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/assets/asset_reference.h"

namespace tt {

class DataContainer {
 public:
  // Only labels the entries; the operations treat every kind alike.
  enum class AssetTypes { AudioClip = 0, Sprite = 1, GameObject = 2 };
  struct AssetWithType {
    AssetTypes type = AssetTypes::GameObject;
    AssetReference reference;
  };

  DataContainer() = default;
  explicit DataContainer(std::vector<AssetWithType> assets) : _assets(std::move(assets)) {}
  // Null with the reason in *error when the JSON does not have that shape.
  static std::optional<DataContainer> FromJson(const nlohmann::json& j, std::string* error = nullptr);
  // A json asset of the catalog, loaded now.
  static std::optional<DataContainer> Load(const std::string& key, std::string* error = nullptr);

  const std::vector<AssetWithType>& AllAssets() const { return _assets; }
  int TotalOfAssets() const { return static_cast<int>(_assets.size()); }

  // Entries with an invalid key are reported and skipped, so one bad entry never stops the rest.
  void DestroyAllInstances() const;
  void UnloadAllAssets() const;

 private:
  std::vector<AssetWithType> _assets;
};

}  // namespace tt
