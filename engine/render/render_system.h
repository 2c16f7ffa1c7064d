#pragma once
// Draws a frame of the running App: every enabled camera (by depth) draws the renderers of the
// active scenes it can see, sorted by sorting layer, order in layer, distance and hierarchy;
// then the canvas hooks (the UI) draw over the world in screen pixels.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/render/display_list.h"
#include "engine/render/render_types.h"

namespace tt {

class App;
class FontLibrary;
class Renderer;
class RendererComponent;
class ShapeBatch;
class TextRenderer;
class TextureCache;

// What the UI gets to draw with: screen pixels, origin at the top-left, y down. Scroll views clip
// with batch.PushClip / PopClip (pixel rectangles, nested clips intersect).
struct CanvasDrawContext {
  Renderer& renderer;
  ShapeBatch& batch;
  TextRenderer& text;
  FontLibrary& fonts;
  TextureCache& textures;
  Vec2 screenSize;
};

// Drawing over the world, in ascending order (ties by registration). Held by the running App.
class CanvasHooks {
 public:
  using Hook = std::function<void(CanvasDrawContext&)>;
  static int Add(int order, Hook hook);
  static void Remove(int id);
  static void DrawAll(CanvasDrawContext& ctx);
};

struct RenderStats {
  int cameras = 0;
  int renderers = 0;  // drawn, summed over cameras
  int drawCalls = 0;
  int64_t redrawnPixels = 0;  // of the screen, drawn again this frame (all of it in a full redraw)
  size_t layerCommands = 0;   // leading commands copied from the static layer instead of drawn
};

class RenderSystem {
 public:
  RenderSystem(Renderer& renderer, FontLibrary& fonts, TextRenderer& text, TextureCache& textures);

  // Clears, draws the cameras and the canvas hooks, and flushes; presenting is the display's.
  // Headless, where the surface keeps the last picture, only the rectangles that changed since
  // the frame before are cleared and drawn again (the picture is the same as a full redraw).
  void DrawFrame(App& app);
  // False draws every frame in full (and still keeps it to compare the next one with).
  bool redrawChangedOnly = true;
  // Headless, the leading commands that stay the same frame after frame are kept as a picture
  // and copied; false draws them every time (the layer is kept up to date either way).
  bool cacheStaticLayer = true;
  // Shown where no camera draws (and everywhere when there is none).
  Color clearColor = Color::Black();
  const RenderStats& lastStats() const { return _stats; }

  // The renderers of the active scenes in draw order (exposed for tests and tools).
  static std::vector<RendererComponent*> CollectSorted(App& app);

 private:
  Renderer& _renderer;
  FontLibrary& _fonts;
  TextRenderer& _text;
  TextureCache& _textures;
  RenderStats _stats;

  void DrawScene(App& app, ShapeBatch& batch);
  // What the last frame drew and the state the target was left in, to tell what changed.
  DisplayList _frame, _previous;
  bool _hasPrevious = false;
  uint64_t _leftVersion = 0;
  Color _previousClear;
  int _previousWidth = 0, _previousHeight = 0;

  // Frames a command must stay the same to go into the layer, and between two takes of it.
  static constexpr int kLayerWindow = 30;
  // The static layer: the picture of the frame's leading commands that stayed the same (a level's
  // backdrop, the cards under a toast), kept so a redraw copies it instead of drawing them.
  struct Layer {
    std::vector<uint32_t> pixels;  // ARGB, width * height
    int width = 0, height = 0;
    Color clear;
    size_t commands = 0;  // how many leading commands it holds; 0: none
    int age = 0;          // frames since it was last taken
  } _layer;
  // Leading commands unchanged in each recent frame (the least of them is what stays put).
  std::vector<size_t> _recentSame;
  bool LayerHolds(size_t sameLeading, int w, int h) const;
  void CopyLayer(const SDL_Rect& region);
  void TakeLayer(size_t commands);
};

}  // namespace tt
