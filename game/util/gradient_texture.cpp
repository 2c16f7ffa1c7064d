/*
 * Samples a colour gradient into a single row of RGBA bytes and turns that row into a texture.
 * texture() bakes only while no texture is held, so a later change to gradient or width shows up
 * after an explicit Bake().
 */
#include "game/util/gradient_texture.h"

#include <algorithm>
#include <cmath>

#include "engine/render/pixel_image.h"
#include "engine/render/texture.h"

namespace tt {

const std::shared_ptr<Texture>& GradientTexture::texture() {
  if (!_texture) Bake();
  return _texture;
}

void GradientTexture::Bake() {
  PixelImage img;
  img.width = std::max(1, width);
  img.height = 1;
  img.rgba.resize(static_cast<size_t>(img.width) * 4);
  for (int x = 0; x < img.width; ++x) {
    // Spreads samples over 0 to 1 with both ends included: at width 64, x = 63 gives exactly 1. A
    // single pixel takes the start colour, which avoids dividing by zero.
    float t = img.width == 1 ? 0.f : static_cast<float>(x) / (img.width - 1);
    Color c = gradient.Evaluate(t);
    // Clamping keeps out-of-range channels from wrapping in the byte; 0.5 becomes 127.5 and rounds
    // to 128.
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.f)); };
    img.rgba[x * 4 + 0] = byte(c.r);
    img.rgba[x * 4 + 1] = byte(c.g);
    img.rgba[x * 4 + 2] = byte(c.b);
    img.rgba[x * 4 + 3] = byte(c.a);
  }
  _texture = Texture::FromImage(img);
}

}  // namespace tt
