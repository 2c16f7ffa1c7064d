#pragma once
// What a drawable receives while a camera draws the world: the batch to draw into, the text
// renderer, the camera and the world-to-pixel transform of this pass.
#include "engine/render/camera2d.h"
#include "engine/render/render_types.h"

namespace tt {

class Renderer;
class ShapeBatch;
class TextRenderer;
class TextureCache;

struct RenderContext {
  Renderer& renderer;
  ShapeBatch& batch;
  TextRenderer& text;
  TextureCache& textures;
  Camera2D camera;
  Affine2D worldToPixel;
};

}  // namespace tt
