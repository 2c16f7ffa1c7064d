#pragma once
// Loads every asset of a label, reusing loads already in the given maps (the asset manager's
// loading and loaded maps), recording new ones there, and completing with all the handles.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_handle.h"
#include "engine/core/event.h"

namespace tt {

using AssetHandleMap = std::map<std::string, AssetHandle>;

class LoadAssetsByLabelOperation : public std::enable_shared_from_this<LoadAssetsByLabelOperation> {
 public:
  using LoadedCallback = std::function<void(const std::string& key, const AssetHandle& handle)>;

  // Null maps: the operation keeps maps of its own.
  LoadAssetsByLabelOperation(AssetHandleMap* loadedDictionary, AssetHandleMap* loadingDictionary, std::string label,
                             LoadedCallback loadedCallback);
  void Start();

  const std::string& label() const { return _label; }
  bool isDone() const { return _done; }
  AsyncStatus status() const { return _status; }
  const std::string& error() const { return _error; }
  // One handle per asset of the label, in catalog order.
  const std::vector<AssetHandle>& Result() const { return _result; }
  Event<LoadAssetsByLabelOperation*> Completed;

 private:
  void OneDone(const std::string& key, const AssetHandle& handle);
  void CheckAllDone();

  std::string _label;
  AssetHandleMap _ownLoaded, _ownLoading;
  AssetHandleMap* _loadedDictionary;
  AssetHandleMap* _loadingDictionary;
  LoadedCallback _loadedCallback;
  std::vector<AssetHandle> _result;
  bool _done = false;
  AsyncStatus _status = AsyncStatus::None;
  std::string _error;
};

}  // namespace tt
