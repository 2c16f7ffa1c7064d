#include "engine/render/renderer_component.h"

#include "engine/core/transform.h"

namespace tt {

Affine2D RendererComponent::WorldAffine() const {
  Mat4 m = transform()->localToWorldMatrix();
  // Column-major: columns 0 and 1 are the x and y axes, column 3 the translation.
  return {m.m[0], m.m[1], m.m[4], m.m[5], m.m[12], m.m[13]};
}

}  // namespace tt
