#pragma once
// Marks the root of an object the asset system instantiated. When the object is destroyed by any
// means, its reference on the asset goes, so the asset's memory is freed with its last user.
#include <memory>
#include <string>

#include "engine/core/component.h"

namespace tt {

struct AssetRequestState;

class AssetInstance : public Component {
 public:
  explicit AssetInstance(std::shared_ptr<AssetRequestState> request) : _request(std::move(request)) {}
  const std::string& key() const;

 protected:
  void OnDestroy() override;

 private:
  std::shared_ptr<AssetRequestState> _request;
};

}  // namespace tt
