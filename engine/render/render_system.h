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
};

}  // namespace tt
