#pragma once
// Base of every component the world cameras draw (sprites, shapes, meshes, skeletons). The render
// system collects them from the active scenes and draws them by sorting layer, then order in
// layer, then distance from the camera, then hierarchy order.
#include <string>

#include "engine/core/component.h"
#include "engine/render/render_context.h"

namespace tt {

class RendererComponent : public Component {
 public:
  const std::string& sortingLayerName() const { return _sortingLayerName; }
  void SetSortingLayerName(std::string name) { _sortingLayerName = std::move(name); }
  int sortingOrder() const { return _sortingOrder; }
  void SetSortingOrder(int order) { _sortingOrder = order; }

  // The world transform as a 2D affine map (x, y of the object's matrix).
  Affine2D WorldAffine() const;

  // Draws into ctx.batch; the transform to use is ctx.worldToPixel * WorldAffine().
  virtual void Draw(RenderContext& ctx) = 0;

 private:
  std::string _sortingLayerName = "Default";
  int _sortingOrder = 0;
};

}  // namespace tt
