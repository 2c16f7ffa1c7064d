#pragma once
// Content packed with the game, looked up by path without the extension ("Sounds/sfx_click",
// "tracks/home", "Bgm/Bgm Gameplay 01"). A path is an asset key, so the files are the catalog's;
// what was loaded stays in memory until UnloadUnusedAssets.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/assets/asset_data.h"
#include "engine/assets/asset_handle.h"

namespace tt {

class Resources {
 public:
  // Null when nothing is packed at the path or it does not load (the reason is logged).
  static std::shared_ptr<const Asset> Load(std::string_view path);
  template <class T> static std::shared_ptr<const T> Load(std::string_view path) {
    return std::dynamic_pointer_cast<const T>(Load(path));
  }
  // Completes on the main thread in a later frame; asset() is the result. The handle belongs to
  // the cache: read it, don't release it.
  static AssetHandle LoadAsync(std::string_view path);
  // Everything directly inside a folder of paths ("Sounds"), in catalog order; broken files skipped.
  static std::vector<std::shared_ptr<const Asset>> LoadAll(std::string_view folder);
  // Drops what only this cache still holds.
  static size_t UnloadUnusedAssets();
};

}  // namespace tt
