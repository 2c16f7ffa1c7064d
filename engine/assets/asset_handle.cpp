/*
 * Answers queries from the request state that a handle shares with its copies; the one thing it
 * changes there is the callback list. Status, error, kind, key and id stay readable after a
 * release, while asset, instance, children and locations then come back null or empty.
 */
#include "engine/assets/asset_handle.h"

#include "engine/assets/asset_request.h"
#include "engine/core/log.h"

namespace tt {

namespace {
// Error and key return references, so a default handle needs a string that outlives the call.
const std::string kEmpty;
}

bool AssetHandle::IsValid() const { return _state && !_state->released; }
bool AssetHandle::isDone() const { return _state && _state->done; }
AsyncStatus AssetHandle::status() const { return _state ? _state->status : AsyncStatus::None; }
const std::string& AssetHandle::error() const { return _state ? _state->error : kEmpty; }
AssetRequestKind AssetHandle::kind() const { return _state ? _state->kind : AssetRequestKind::Load; }
const std::string& AssetHandle::key() const { return _state ? _state->key : kEmpty; }
uint64_t AssetHandle::id() const { return _state ? _state->id : 0; }

float AssetHandle::percentComplete() const {
  if (!_state) return 0;
  if (_state->done) return 1;
  // Counts finished children, failed ones included: 3 of 4 done reads 0.75.
  if (_state->kind == AssetRequestKind::LoadByLabel && !_state->children.empty()) {
    size_t n = 0;
    for (auto& c : _state->children) n += c.isDone();
    return static_cast<float>(n) / static_cast<float>(_state->children.size());
  }
  return 0;
}

std::shared_ptr<const Asset> AssetHandle::asset() const {
  // An instantiation can fail although its slot loaded well, so the status is checked besides the
  // slot.
  if (!IsValid() || !_state->slot || !_state->slot->done || _state->status == AsyncStatus::Failed) return nullptr;
  return _state->slot->asset;
}

GameObject* AssetHandle::instance() const { return IsValid() ? _state->instance.get() : nullptr; }

std::vector<AssetHandle> AssetHandle::children() const {
  return IsValid() ? _state->children : std::vector<AssetHandle>{};
}

std::vector<ResourceLocation> AssetHandle::locations() const {
  return IsValid() ? _state->locations : std::vector<ResourceLocation>{};
}

void AssetHandle::OnCompleted(std::function<void(const AssetHandle&)> fn) const {
  if (!_state || !fn) return;
  if (_state->done) {
    fn(*this);
    return;
  }
  _state->callbacks.push_back(std::move(fn));
}

}  // namespace tt
