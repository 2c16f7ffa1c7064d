#pragma once
// The drawing target: a real resizable window with SDL's accelerated renderer where there is one,
// or, headless, an offscreen surface drawn by SDL's software renderer so frames are byte-identical
// from run to run.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/pixel_image.h"
#include "engine/render/render_types.h"

namespace tt {

struct RendererOptions {
  int width = 540;  // portrait, like the phones the game is made for
  int height = 960;
  bool headless = false;
  std::string title = "Tale Tap";
  bool vsync = true;
};

class Renderer {
 public:
  // Brings SDL up as needed. Null (with a reason) when no window or surface can be made.
  static std::unique_ptr<Renderer> Create(const RendererOptions& options, std::string* error = nullptr);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  bool headless() const { return _headless; }
  SDL_Renderer* sdl() const { return _renderer; }
  SDL_Window* window() const { return _window; }  // null headless
  // Output size in pixels; follows the window when it is resized (see RefreshSize).
  int width() const { return _width; }
  int height() const { return _height; }
  // SDL's name of the backend ("software", "opengl", ...).
  std::string backendName() const;
  // Identifies this renderer among all made in the process; textures use it to tell a stale one.
  uint64_t serial() const { return _serial; }
  static bool IsAlive(uint64_t serial);

  // Re-reads the output size; returns true when it changed.
  bool RefreshSize();
  // Headless only: a new surface of the given size (the window's size follows the user).
  bool ResizeHeadless(int width, int height);

  // Fills the whole target and drops any clip rectangle.
  void Clear(Color color);
  // Shows the frame in the window; headless there is nothing to show and the surface keeps it.
  void Present();
  // Null clears the clip. The rectangle is in output pixels.
  void SetClipRect(const std::optional<RectF>& rect);
  // The pixels a clip rectangle keeps: those whose centre lies inside it.
  static SDL_Rect ClipPixels(const RectF& rect);
  // Changes whenever something is drawn into the target (or it is cleared or made anew), so a
  // frame drawn over the previous picture can tell that picture is still there.
  uint64_t contentVersion() const { return _contentVersion; }
  void NoteDrawn() { ++_contentVersion; }

  // Headless: the surface the software renderer draws into, or null with a window.
  SDL_Surface* surface() const { return _surface; }
  // Headless, untextured shapes are rasterised straight into the surface; false sends them through
  // SDL's software renderer (the reference the direct path is measured against).
  bool directRaster = true;
  // On that path, convex fills have their edge pixels covered analytically; false draws their
  // 1-px feather as triangles, as the other paths do.
  bool analyticEdges = true;

  PixelImage ReadPixels() const;
  bool SavePng(const std::string& path, std::string* error = nullptr) const;

 private:
  Renderer() = default;
  bool MakeHeadlessTarget(int width, int height, std::string* error);

  bool _headless = false;
  SDL_Window* _window = nullptr;
  SDL_Surface* _surface = nullptr;
  SDL_Renderer* _renderer = nullptr;
  int _width = 0, _height = 0;
  uint64_t _serial = 0;
  uint64_t _contentVersion = 0;
  bool _ownsRuntime = false;
};

}  // namespace tt
