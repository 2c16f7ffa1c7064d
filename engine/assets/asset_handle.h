#pragma once
// A handle on one asset request (load, instantiate, label load, location query). Copies share the
// request; it is polled per frame (isDone, status, result) or followed with OnCompleted. A handle
// stays safe to query after a failure or a release: it then reads invalid, with no result.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_catalog.h"
#include "engine/assets/asset_data.h"
#include "engine/core/object.h"

namespace tt {

class GameObject;
class AssetSystem;

enum class AsyncStatus { None, Succeeded, Failed };

// Where an asset is: what a label or key query answers.
struct ResourceLocation {
  std::string primaryKey;
  std::string internalId;  // the file
  AssetType type = AssetType::Json;
  std::vector<std::string> labels;
};

enum class AssetRequestKind { Load, Instantiate, LoadByLabel, Locations };

struct AssetRequestState;

class AssetHandle {
 public:
  AssetHandle() = default;
  explicit AssetHandle(std::shared_ptr<AssetRequestState> s) : _state(std::move(s)) {}

  // False for a default handle and once the request has been released.
  bool IsValid() const;
  bool isDone() const;
  AsyncStatus status() const;
  float percentComplete() const;
  // Why the request failed; empty otherwise.
  const std::string& error() const;
  AssetRequestKind kind() const;
  // The key (or label) asked for.
  const std::string& key() const;
  uint64_t id() const;

  // Loads: the asset, or null. Instantiations: the asset the instance was made from.
  std::shared_ptr<const Asset> asset() const;
  template <class T> std::shared_ptr<const T> As() const { return std::dynamic_pointer_cast<const T>(asset()); }
  // Instantiations: the object, or null (not done, failed, released or destroyed).
  GameObject* instance() const;
  // Label loads: the handles of each asset; location queries: the locations.
  std::vector<AssetHandle> children() const;
  std::vector<ResourceLocation> locations() const;

  // Called once the request is done (at once when it already is), on the main thread.
  void OnCompleted(std::function<void(const AssetHandle&)> fn) const;

  bool operator==(const AssetHandle& o) const { return _state == o._state; }
  const std::shared_ptr<AssetRequestState>& state() const { return _state; }

 private:
  std::shared_ptr<AssetRequestState> _state;
};

}  // namespace tt
