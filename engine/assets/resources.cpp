/*
 * Serves packed assets by path and keeps their handles in a cache belonging to the current App. A
 * load first looks for a finished handle, then asks the AssetSystem and keeps the handle only on
 * success. Those kept handles hold the assets in memory until UnloadUnusedAssets releases them.
 */
#include "engine/assets/resources.h"

#include <map>
#include <string>

#include "engine/assets/asset_system.h"
#include "engine/core/app.h"

namespace tt {

namespace {
// Per App: the handles that keep packed resources in memory, one per path.
struct ResourceCache {
  std::map<std::string, std::vector<AssetHandle>, std::less<>> handles;
};
ResourceCache& cache() { return App::Current().Statics<ResourceCache>(); }

void Keep(const std::string& key, const AssetHandle& h) { cache().handles[key].push_back(h); }

// Handles still loading or without an asset are passed over. A synchronous load during a pending
// asynchronous one therefore makes a second handle, which is why each path has a list.
AssetHandle Cached(std::string_view path) {
  auto& handles = cache().handles;
  if (auto it = handles.find(path); it != handles.end())
    for (auto& h : it->second)
      if (h.isDone() && h.asset()) return h;
  return {};
}
}  // namespace

std::shared_ptr<const Asset> Resources::Load(std::string_view path) {
  if (AssetHandle h = Cached(path); h.IsValid()) return h.asset();
  AssetSystem& sys = AssetSystem::Current();
  if (!sys.catalog().Find(path)) return nullptr;
  AssetHandle h = sys.LoadAssetSync(path);
  if (h.status() != AsyncStatus::Succeeded) {
    sys.Release(h);
    return nullptr;
  }
  Keep(std::string(path), h);
  return h.asset();
}

AssetHandle Resources::LoadAsync(std::string_view path) {
  if (AssetHandle cached = Cached(path); cached.IsValid()) return cached;
  AssetHandle h = AssetSystem::Current().LoadAssetAsync(path);
  std::string key(path);
  // The callback owns a copy of the key, since the caller's string_view may be gone by the time
  // the load completes.
  h.OnCompleted([key](const AssetHandle& done) {
    if (done.status() == AsyncStatus::Succeeded) Keep(key, done);
  });
  return h;
}

std::vector<std::shared_ptr<const Asset>> Resources::LoadAll(std::string_view folder) {
  std::vector<std::shared_ptr<const Asset>> out;
  std::vector<std::string> keys;
  for (const AssetEntry* e : AssetSystem::Current().catalog().InFolder(folder)) keys.push_back(e->key);
  for (auto& k : keys)
    if (auto a = Load(k)) out.push_back(std::move(a));
  return out;
}

size_t Resources::UnloadUnusedAssets() {
  auto& handles = cache().handles;
  size_t dropped = 0;
  for (auto it = handles.begin(); it != handles.end();) {
    // This local pointer is itself one of the two counts, so an asset the game still holds reads
    // at least 3 and stays cached.
    auto asset = it->second.empty() ? nullptr : it->second.front().asset();
    // One count is the system's slot, one is ours just above; more means someone else holds it.
    bool unused = !asset || asset.use_count() <= 2;
    // Our own reference goes first, so it cannot keep the asset alive while its handles are
    // released.
    asset.reset();
    if (unused) {
      for (auto& h : it->second)
        if (h.IsValid()) AssetSystem::Current().Release(h);
      it = handles.erase(it);
      ++dropped;
    } else {
      ++it;
    }
  }
  return dropped;
}

}  // namespace tt
