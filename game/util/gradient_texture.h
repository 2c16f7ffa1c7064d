#pragma once
// A gradient baked into a one-pixel-high texture, for backgrounds drawn from a colour ramp.
#include <memory>

#include "game/util/color_extend.h"

namespace tt {

class Texture;

class GradientTexture {
 public:
  ColorGradient gradient;
  int width = 64;

  // Builds the texture on first use and again after the gradient or width changed (Bake()).
  const std::shared_ptr<Texture>& texture();
  void Bake();

 private:
  std::shared_ptr<Texture> _texture;
};

}  // namespace tt
