// libFuzzer target for level and prefab files read from bytes: any text is an object tree or an
// AssetLoadError naming the file. A level that loads has a skeleton, and the description it keeps
// for its components carries none (they were parsed into the tree).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/assets/asset_data.h"

namespace {

bool AnySkeleton(const tt::PrefabNode& n) {
  if (n.skeleton) return true;
  for (const auto& c : n.children)
    if (AnySkeleton(c)) return true;
  return false;
}

bool KeepsSkeleton(const nlohmann::json& j) {
  if (!j.is_object()) return false;
  if (j.contains("skeleton")) return true;
  if (auto it = j.find("children"); it != j.end() && it->is_array())
    for (const auto& c : *it)
      if (KeepsSkeleton(c)) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks level or prefab; a skeleton named by a file would be looked up in a
  // folder that does not exist, so only inline skeletons are read.
  if (size == 0) return 0;
  tt::AssetEntry entry;
  entry.type = data[0] & 1 ? tt::AssetType::Prefab : tt::AssetType::Level;
  entry.key = "levels/fuzz/level_0";
  entry.file = "/nonexistent-taletap-fuzz/levels/level_0.level.json";
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::shared_ptr<const tt::Asset> asset;
  try {
    asset = tt::ParseAssetText(entry, text);
  } catch (const tt::AssetLoadError& e) {
    // The message names the level, or the skeleton file it points at beside it.
    if (std::string(e.what()).find("/nonexistent-taletap-fuzz/levels/") == std::string::npos) std::abort();
    return 0;
  }
  const auto* object = dynamic_cast<const tt::ObjectAsset*>(asset.get());
  if (!object || object->root.name.empty()) std::abort();
  if (entry.type == tt::AssetType::Level && !AnySkeleton(object->root)) std::abort();
  if (KeepsSkeleton(object->source)) std::abort();
  return 0;
}
