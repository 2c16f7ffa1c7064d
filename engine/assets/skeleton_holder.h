#pragma once
// Carries the skeleton of an instantiated level or skeleton asset until the skeleton runtime's
// animation component registers itself with AssetTypes::RegisterSkeletonComponent.
#include <memory>

#include "engine/core/component.h"
#include "engine/skeleton/skeleton_data.h"

namespace tt {

class SkeletonHolder : public Component {
 public:
  explicit SkeletonHolder(std::shared_ptr<const SkeletonData> data) : _data(std::move(data)) {}
  const std::shared_ptr<const SkeletonData>& skeletonData() const { return _data; }
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 private:
  std::shared_ptr<const SkeletonData> _data;
};

}  // namespace tt
