/*
 * Turns a JSON list of asset references into a DataContainer and runs bulk work on its entries.
 * Load fetches the JSON asset and hands it to FromJson, which accepts the whole list or nothing.
 * The bulk methods walk the entries in list order and ask AssetManager about each key before
 * acting on it.
 */
#include "game/assets/data_container.h"

#include <nlohmann/json.hpp>

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "game/assets/asset_manager.h"

namespace tt {

std::optional<DataContainer> DataContainer::FromJson(const nlohmann::json& j, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<DataContainer> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // Anything but an object gets the end iterator, so it fails below with the same message as a
  // missing list.
  auto list = j.is_object() ? j.find("assets") : j.end();
  if (list == j.end() || !list->is_array()) return fail("a data container needs an \"assets\" list");
  std::vector<AssetWithType> assets;
  for (size_t i = 0; i < list->size(); ++i) {
    const auto& e = (*list)[i];
    std::string at = "assets[" + std::to_string(i) + "]";
    if (!e.is_object()) return fail(at + " is not an object");
    AssetWithType a;
    auto type = e.find("type");
    // Without a type the entry keeps the default, GameObject.
    if (type != e.end()) {
      if (!type->is_number_integer() || type->get<int>() < 0 || type->get<int>() > 2)
        return fail(at + ": type must be 0, 1 or 2");
      a.type = static_cast<AssetTypes>(type->get<int>());
    }
    auto ref = e.find("reference");
    if (ref == e.end() || !(ref->is_string() || ref->is_null())) return fail(at + ": reference must be a key");
    // A null reference is kept as an empty AssetReference, so it still counts in TotalOfAssets.
    a.reference = ref->is_null() ? AssetReference() : AssetReference(ref->get<std::string>());
    assets.push_back(std::move(a));
  }
  return DataContainer(std::move(assets));
}

std::optional<DataContainer> DataContainer::Load(const std::string& key, std::string* error) {
  auto json = Resources::Load<JsonAsset>(key);
  if (!json) {
    if (error) *error = "no json asset has the key '" + key + "'";
    return std::nullopt;
  }
  return FromJson(json->json, error);
}

void DataContainer::DestroyAllInstances() const {
  for (const auto& a : _assets) {
    // The try sits inside the loop, so a throw ends one entry and not the walk.
    try {
      if (AssetManager::IsInstantiated(a.reference)) AssetManager::DestroyAllInstances(a.reference);
    } catch (const InvalidKeyException& e) {
      Log::Error(e.what());
    }
  }
}

void DataContainer::UnloadAllAssets() const {
  for (const auto& a : _assets) {
    try {
      // A load still running counts too, or it would finish after the unload.
      if (AssetManager::IsLoaded(a.reference) || AssetManager::IsLoading(a.reference)) AssetManager::Unload(a.reference);
    } catch (const InvalidKeyException& e) {
      Log::Error(e.what());
    }
  }
}

}  // namespace tt
