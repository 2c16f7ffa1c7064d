/*
 * Hands the request of a destroyed instance back to the asset system, provided an App is still
 * current.
 */
#include "engine/assets/asset_instance.h"

#include "engine/assets/asset_request.h"
#include "engine/assets/asset_system.h"
#include "engine/core/app.h"

namespace tt {

const std::string& AssetInstance::key() const { return _request->key; }

void AssetInstance::OnDestroy() {
  if (App::TryCurrent()) AssetSystem::Current().InstanceDestroyed(_request);
}

}  // namespace tt
