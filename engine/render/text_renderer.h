#pragma once
// Draws laid-out text. Each glyph run is rendered once by SDL_ttf into a white texture, cached by
// (text, face, size, style) and tinted when drawn at its native size on whole pixels; runs unused
// for a while are evicted at the end of a frame. Layouts are cached too, so a label that does not change costs a lookup per frame.
#include <SDL.h>

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/render_types.h"
#include "engine/render/text_layout.h"

namespace tt {

class Renderer;
class ShapeBatch;

class TextRenderer {
 public:
  TextRenderer(Renderer& renderer, FontLibrary& fonts);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  FontLibrary& fonts() const { return _fonts; }

  // Cached layout of text in a box of this size.
  const TextLayout& Layout(std::string_view text, const TextSettings& settings, Vec2 box);

  // Draws a layout whose box has its top-left at `origin` in a y-down local space; tint
  // multiplies every run's colour (a canvas group's alpha, a fade).
  void Draw(ShapeBatch& batch, const TextLayout& layout, Vec2 origin, Color tint = Color::White(),
            const Affine2D& t = {});
  // Layout and draw in one call; box is the label's rectangle in the same y-down space.
  void DrawText(ShapeBatch& batch, std::string_view text, const TextSettings& settings, const RectF& box,
                const Affine2D& t = {}, Color tint = Color::White());

  // Ends a frame: runs and layouts unused for `keepFrames` frames are dropped.
  void EndFrame(int keepFrames = 120);
  size_t cachedRuns() const { return _runs.size(); }
  size_t cachedLayouts() const { return _layouts.size(); }
  void ClearCache();

 private:
  struct RunTexture {
    SDL_Texture* texture = nullptr;
    SDL_Surface* pixels = nullptr;  // kept headless, where our rasteriser draws the run from it
    int width = 0, height = 0;
    uint64_t lastUsed = 0;
  };
  void Release(RunTexture& run, bool rendererAlive);
  struct CachedLayout {
    std::string text;
    TextSettings settings;
    Vec2 box;
    TextLayout layout;
    uint64_t lastUsed = 0;
  };
  RunTexture* GetRun(const GlyphRun& run);

  Renderer& _renderer;
  FontLibrary& _fonts;
  uint64_t _rendererSerial = 0;
  uint64_t _frame = 1;
  std::unordered_map<std::string, RunTexture> _runs;
  // By a hash of text, settings and box (a label costs a hash and a compare, no key string).
  std::unordered_multimap<uint64_t, CachedLayout> _layouts;
};

}  // namespace tt
