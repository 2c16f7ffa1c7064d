#pragma once
// The shared state behind asset handles and the per-key memory slot. Internal to engine/assets.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_catalog.h"
#include "engine/assets/asset_data.h"
#include "engine/assets/asset_handle.h"
#include "engine/core/game_object.h"

namespace tt {

// One key in memory, shared by every request for it; freed when its reference count reaches 0.
struct AssetSlot {
  AssetEntry entry;
  int refs = 0;
  bool done = false;
  bool freed = false;
  std::string error;
  std::shared_ptr<const Asset> asset;
  std::vector<std::weak_ptr<AssetRequestState>> waiting;
  WeakRef<GameObject> prototype;
};

struct AssetRequestState {
  uint64_t id = 0;
  AssetRequestKind kind = AssetRequestKind::Load;
  std::string key;
  AsyncStatus status = AsyncStatus::None;
  bool done = false;
  bool released = false;
  std::string error;

  std::shared_ptr<AssetSlot> slot;
  bool holdsRef = false;

  // Instantiations.
  WeakRef<GameObject> instance;
  Vec3 position;
  Quat rotation;
  WeakRef<Transform> parent;
  bool hasParent = false;
  bool placeInWorld = false;

  std::vector<AssetHandle> children;
  std::vector<ResourceLocation> locations;
  std::vector<std::function<void(const AssetHandle&)>> callbacks;
};

}  // namespace tt
