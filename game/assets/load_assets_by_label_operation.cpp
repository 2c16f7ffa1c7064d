/*
 * Runs one load over all the assets of a label. Start looks up the label's keys, takes a handle
 * for each from the two maps or from a new load, then subscribes to them all. Each completion goes
 * through OneDone, which updates the maps for loads started here, and then CheckAllDone, which
 * raises Completed once.
 */
#include "game/assets/load_assets_by_label_operation.h"

#include "engine/assets/asset_system.h"

namespace tt {

// Maps passed in are used in place and must outlive the operation.
LoadAssetsByLabelOperation::LoadAssetsByLabelOperation(AssetHandleMap* loadedDictionary,
                                                       AssetHandleMap* loadingDictionary, std::string label,
                                                       LoadedCallback loadedCallback)
    : _label(std::move(label)),
      _loadedDictionary(loadedDictionary ? loadedDictionary : &_ownLoaded),
      _loadingDictionary(loadingDictionary ? loadingDictionary : &_ownLoading),
      _loadedCallback(std::move(loadedCallback)) {}

// The operation must already be owned by a shared_ptr, because shared_from_this throws otherwise.
void LoadAssetsByLabelOperation::Start() {
  AssetSystem& sys = AssetSystem::Current();
  AssetHandle locations = sys.LoadResourceLocationsAsync(_label);
  if (locations.status() != AsyncStatus::Succeeded) {
    _status = AsyncStatus::Failed;
    _error = "cannot find the assets of the label '" + _label + "': " + locations.error();
    _done = true;
    Completed.Raise(this);
    return;
  }
  // The callbacks hold this pointer, so the operation lives until its loads finish even if the
  // caller drops it.
  auto self = shared_from_this();
  std::vector<std::string> fresh;
  for (const auto& loc : locations.locations()) {
    const std::string& key = loc.primaryKey;
    if (auto it = _loadedDictionary->find(key); it != _loadedDictionary->end()) {
      _result.push_back(it->second);
    } else if (auto lit = _loadingDictionary->find(key); lit != _loadingDictionary->end()) {
      _result.push_back(lit->second);
    } else {
      AssetHandle h = sys.LoadAssetAsync(key);
      (*_loadingDictionary)[key] = h;
      _result.push_back(h);
      // Only keys started here are moved between the maps by OneDone; the others are just waited
      // for.
      fresh.push_back(key);
    }
  }
  // Subscribed after the loop, so a load that completes at once still finds the whole list.
  for (auto& h : _result) {
    std::string key = h.key();
    bool mine = std::find(fresh.begin(), fresh.end(), key) != fresh.end();
    h.OnCompleted([self, key, mine](const AssetHandle& done) {
      if (mine) self->OneDone(key, done);
      self->CheckAllDone();
    });
  }
  // A label with no assets gets no callback, so this call is what completes it.
  CheckAllDone();
}

void LoadAssetsByLabelOperation::OneDone(const std::string& key, const AssetHandle& handle) {
  // Only a load still recorded as this one moves across (it may have been unloaded meanwhile).
  auto it = _loadingDictionary->find(key);
  if (it == _loadingDictionary->end() || !(it->second == handle)) return;
  _loadingDictionary->erase(it);
  // A failed load is now in neither map, so the next request for the key starts afresh.
  if (handle.status() != AsyncStatus::Succeeded) return;
  (*_loadedDictionary)[key] = handle;
  if (_loadedCallback) _loadedCallback(key, handle);
}

void LoadAssetsByLabelOperation::CheckAllDone() {
  if (_done) return;
  for (auto& h : _result)
    if (!h.isDone()) return;
  // Set before Completed is raised, so later calls return early.
  _done = true;
  _status = AsyncStatus::Succeeded;
  for (auto& h : _result)
    if (h.status() != AsyncStatus::Succeeded) {
      _status = AsyncStatus::Failed;
      if (_error.empty()) _error = h.error();
    }
  Completed.Raise(this);
}

}  // namespace tt
