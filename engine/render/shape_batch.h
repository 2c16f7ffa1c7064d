#pragma once
// Vector shapes, images and text runs drawn through SDL_RenderGeometry (headless, the untextured
// ones by our own span rasteriser straight into the surface), in call order. Every call
// takes a transform from the shape's local space to output pixels, so the same code draws world
// sprites through a camera and UI rectangles on the canvas. Edges get a 1-px feathered ring whose
// alpha falls to zero, which reads as antialiasing on every backend; headless, convex fills leave
// that ring to our rasteriser, which covers their edges without its triangles.
//
// Sections: batching and clipping; filled shapes; stroked shapes; images.
#include <SDL.h>

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "engine/render/paint.h"
#include "engine/render/render_types.h"
#include "engine/render/span_rasterizer.h"

namespace tt {

class DisplayList;
class Renderer;
class Texture;
class Sprite;

class ShapeBatch {
 public:
  explicit ShapeBatch(Renderer& renderer);
  ~ShapeBatch();  // flushes
  ShapeBatch(const ShapeBatch&) = delete;
  ShapeBatch& operator=(const ShapeBatch&) = delete;

  Renderer& renderer() const { return _renderer; }

  // --- batching and clipping ---
  // Sends what was queued to the renderer.
  void Flush();
  void SetAntialias(bool on) { _antialias = on; }
  bool antialias() const { return _antialias; }
  // Clips to the intersection with the current clip (output pixels); pairs with PopClip.
  void PushClip(const RectF& pixelRect);
  void PopClip();
  std::optional<RectF> currentClip() const;
  // While set, batches go into the list instead of the renderer (clips with them); null draws.
  void Record(DisplayList* list);
  // Draws one batch now, in the renderer's current clip: headless and untextured by our own span
  // rasteriser, otherwise by SDL_RenderGeometry.
  // Whether Submit draws such a batch with our own rasteriser (tint constant across it).
  static bool DrawsDirectly(const Renderer& renderer, SDL_Texture* texture, SDL_BlendMode blend);
  // shapes: a batch of convex shapes whose edges our rasteriser covers itself (see SpanRasterizer).
  static void Submit(Renderer& renderer, SDL_Texture* texture, SDL_BlendMode blend,
                     std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                     std::span<const SpanRasterizer::CoveredShape> shapes = {}, std::span<const int> outline = {});
  // Number of batches sent so far, to SDL or (headless) drawn directly (benchmarks, batching tests).
  int drawCalls() const { return _drawCalls; }

  // --- filled shapes ---
  // Rectangles are (x, y) + size in local units, whichever way local y points.
  void FillRect(const RectF& r, const Paint& paint, const Affine2D& t = {});
  void FillRoundedRect(const RectF& r, float radius, const Paint& paint, const Affine2D& t = {});
  void FillEllipse(Vec2 center, Vec2 radii, const Paint& paint, const Affine2D& t = {});
  // Convex or simple concave (ear-clipped), either winding.
  void FillPolygon(std::span<const Vec2> points, const Paint& paint, const Affine2D& t = {});

  // --- stroked shapes (width in local units, centred on the outline) ---
  void StrokeRect(const RectF& r, float width, const Paint& paint, const Affine2D& t = {});
  void StrokeRoundedRect(const RectF& r, float radius, float width, const Paint& paint, const Affine2D& t = {});
  void StrokeEllipse(Vec2 center, Vec2 radii, float width, const Paint& paint, const Affine2D& t = {});
  void StrokePolyline(std::span<const Vec2> points, float width, bool closed, const Paint& paint,
                      const Affine2D& t = {});

  // --- images ---
  // corners: the picture's top-left, top-right, bottom-right, bottom-left in local space. uv is
  // in texture coordinates (0..1, top-left origin); outside 0..1 the texture repeats.
  void DrawTextureQuad(Texture& texture, const Vec2 corners[4], const RectF& uv, Color tint,
                       const Affine2D& t = {});
  // For y-down spaces (the canvas): dst's (x, y) is the picture's top-left corner.
  void DrawImage(Texture& texture, const RectF& dst, Color tint, const Affine2D& t = {},
                 const RectF& uv = {0, 0, 1, 1});
  // Nine-slice: the sprite's border stays unscaled, the middle stretches (y-down space).
  void DrawSlicedImage(const Sprite& sprite, const RectF& dst, Color tint, const Affine2D& t = {});
  // A texture that only lives in the renderer (glyph runs), its size in pixels.
  void DrawSdlTexture(SDL_Texture* texture, const Vec2 corners[4], const RectF& uv, Color tint,
                      const Affine2D& t = {});

  // Raw triangles in local space; uvs (top-left origin) per position, or empty when untextured.
  void DrawTriangles(Texture* texture, std::span<const Vec2> positions, std::span<const Vec2> uvs,
                     std::span<const int> indices, Color tint, const Affine2D& t = {});

  // The arguments a kept shape's geometry follows from (defined with the keeping, in the source).
  struct MemoKey;

  // Outline points used by the fills, exposed for hit tests and physics shapes.
  static std::vector<Vec2> RoundedRectPath(const RectF& r, float radius, float pixelScale);
  static std::vector<Vec2> EllipsePath(Vec2 center, Vec2 radii, float pixelScale);

 private:
  struct Vtx {
    Vec2 pixel;
    Vec2 local;
  };
  void Begin(SDL_Texture* texture, SDL_BlendMode blend, bool covered = false);
  // Whether convex fills get their edges covered by the rasteriser instead of a feather ring.
  bool CoversEdges() const;
  // Ends a covered shape begun at firstIndex: its outline is ring (pixels), coloured by colourAt.
  void AddCoveredShape(size_t firstIndex, std::span<const Vec2> ring, bool opaque, bool solid,
                       const std::function<SDL_Color(Vec2)>& colourAt);
  // The same with the outline as vertices already added, loops ended by -1.
  void AddCoveredOutline(size_t firstIndex, std::span<const int> outline, bool opaque, bool solid);
  // Records the covered shape whose triangles start at firstIndex and outline at firstOutline.
  void EndCoveredShape(size_t firstIndex, size_t firstOutline, bool opaque, bool solid);
  int AddVertex(Vec2 pixel, SDL_Color color, Vec2 uv = {0, 0});
  void FillPath(std::span<const Vec2> local, bool convex, const Paint& paint, const Affine2D& t);
  void StrokePath(std::span<const Vec2> local, float width, bool closed, const Paint& paint, const Affine2D& t);
  void Feather(std::span<const Vtx> input, const Paint& paint, float sign);
  // colourAt, when given, colours every band corner (a gradient that is affine between the cuts).
  std::vector<Vec2> FillConvexBands(std::span<const Vec2> pixels, SDL_Color color, std::span<const float> cuts = {},
                                    const std::function<SDL_Color(Vec2)>& colourAt = nullptr);
  // A linear gradient that runs straight down the screen: the heights of its stops, so bands cut
  // there carry it exactly. Empty when it runs any other way.
  static std::optional<std::vector<float>> VerticalStops(const Paint& paint, const Affine2D& t);
  void ApplyClip();
  // Headless, a shape drawn with the same arguments as before appends the same geometry: it is
  // kept by those arguments and appended again instead of built. False: build it, then Remember.
  bool Recall(const MemoKey& key);
  void Remember(const MemoKey& key, size_t firstVertex, size_t firstIndex, size_t firstShape, size_t firstOutline);
  template <class Build>
  void Memoised(int kind, const RectF& r, float radius, float width, const Paint& paint, const Affine2D& t, Build build);

  Renderer& _renderer;
  bool _antialias = true;
  SDL_Texture* _texture = nullptr;
  SDL_BlendMode _blend = SDL_BLENDMODE_BLEND;
  std::vector<SDL_Vertex> _vertices;
  std::vector<int> _indices;
  bool _covered = false;  // the batch holds covered shapes
  std::vector<SpanRasterizer::CoveredShape> _shapes;
  std::vector<int> _outline;
  std::vector<RectF> _clips;
  DisplayList* _record = nullptr;
  int _drawCalls = 0;
};

}  // namespace tt
