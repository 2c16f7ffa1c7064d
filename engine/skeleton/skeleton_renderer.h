#pragma once
// Draws a posed skeleton through the shape batch: each attachment from its own parameters
// (rects, rounded rects, ellipses, polygons and paths as the batch's feathered shapes, images as
// textured quads, text through the text renderer), in the skeleton's draw order.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/render/camera2d.h"
#include "engine/render/render_context.h"
#include "engine/render/render_types.h"
#include "engine/render/renderer_component.h"
#include "engine/render/texture.h"
#include "engine/skeleton/skeleton.h"

namespace tt {

class ShapeBatch;
class TextRenderer;
class SkeletonAnimation;

// Finds the texture an image attachment names; null when there is none.
using SkeletonTextureLoader = std::function<std::shared_ptr<Texture>(const std::string& key)>;

// Everything a skeleton draw needs besides the skeleton.
struct SkeletonDrawContext {
  ShapeBatch* batch = nullptr;
  Affine2D worldToPixel;
  TextRenderer* text = nullptr;  // null: text attachments are skipped
  // Textures by key, cached by the caller; null: image attachments are skipped.
  std::function<Texture*(const std::string& key)> texture;
};

// Draws the commands of a draw list (built without meshes is enough). Returns the number drawn.
int DrawSkeleton(const SkeletonDrawList& list, const SkeletonDrawContext& context);

// Skeleton space uses (a b; c d) for x' = a x + b y; the render side's transform is column-wise.
inline Affine2D ToAffine2D(const Affine2& m) { return {m.a, m.c, m.b, m.d, m.tx, m.ty}; }

// Draws the SkeletonAnimation on the same object, sorted among the world's sprites by the render
// system (sorting layer, then order in layer).
class SkeletonRenderer : public RendererComponent {
 public:
  SkeletonRenderer() = default;
  SkeletonRenderer(const SkeletonRenderer& other);
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

  // By default textures are files next to the skeleton file (keys are relative to its folder),
  // loaded through the frame's texture cache.
  void SetTextureLoader(SkeletonTextureLoader loader);

  void Draw(RenderContext& ctx) override;
  // The same outside the render system (tools, benchmarks): through a camera, with an optional
  // text renderer; textures load without a shared cache.
  void Render(ShapeBatch& batch, const Camera2D& camera, TextRenderer* text);
  // The draw commands of the last draw, for tests and tools.
  const SkeletonDrawList& lastDrawList() const { return _list; }
  int lastDrawCount() const { return _lastDrawn; }

 private:
  void DrawWith(ShapeBatch& batch, const Affine2D& worldToPixel, TextRenderer* text, TextureCache* cache);
  Texture* FindTexture(const std::string& key, TextureCache* cache);

  SkeletonTextureLoader _loader;
  std::shared_ptr<const SkeletonData> _texturesFor;  // the data the cache below belongs to
  std::unordered_map<std::string, std::shared_ptr<Texture>> _textures;
  std::unordered_set<std::string> _missing;  // reported once each
  SkeletonDrawList _list;
  int _lastDrawn = 0;
};

}  // namespace tt
