/*
 * Owns one SDL drawing target, either a window with its renderer or an offscreen surface drawn in
 * software, along with a hold on the SDL runtime. Creation builds the target and then registers a
 * serial in a process-wide set, which destruction and headless resizing keep up to date, so
 * holders of a serial can ask whether its renderer still exists. Clearing and resizing bump the
 * content version themselves; drawing done through the raw SDL handle is counted through
 * NoteDrawn.
 */
#include "engine/render/renderer.h"

#include <set>

#include "engine/render/sdl_runtime.h"

namespace tt {

namespace {
// Starts at 1, so the 0 a renderer carries until creation completes never names a live one.
uint64_t g_nextSerial = 1;
std::set<uint64_t>& LiveSerials() {
  static std::set<uint64_t> live;
  return live;
}
}  // namespace

bool Renderer::IsAlive(uint64_t serial) { return LiveSerials().count(serial) != 0; }

std::unique_ptr<Renderer> Renderer::Create(const RendererOptions& options, std::string* error) {
  if (options.width <= 0 || options.height <= 0) {
    if (error) *error = "renderer size must be positive";
    return nullptr;
  }
  // Comes before Acquire because SDL picks its video driver when it initialises.
  if (options.headless) SdlRuntime::UseHeadlessDrivers();
  if (!SdlRuntime::Acquire(error)) return nullptr;
  std::unique_ptr<Renderer> r(new Renderer());
  // Set as soon as Acquire succeeds, so every early return below destroys r and the destructor
  // gives the runtime back.
  r->_ownsRuntime = true;
  r->_headless = options.headless;
  if (options.headless) {
    if (!r->MakeHeadlessTarget(options.width, options.height, error)) return nullptr;
  } else {
    r->_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  options.width, options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!r->_window) {
      if (error) *error = std::string("SDL_CreateWindow: ") + SDL_GetError();
      return nullptr;
    }
    Uint32 flags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    r->_renderer = SDL_CreateRenderer(r->_window, -1, flags);
    // No GPU (or no driver for it): SDL's software renderer draws the same frames, only slower.
    if (!r->_renderer) r->_renderer = SDL_CreateRenderer(r->_window, -1, SDL_RENDERER_SOFTWARE);
    if (!r->_renderer) {
      if (error) *error = std::string("SDL_CreateRenderer: ") + SDL_GetError();
      return nullptr;
    }
    r->RefreshSize();
  }
  SDL_SetRenderDrawBlendMode(r->_renderer, SDL_BLENDMODE_BLEND);
  r->_serial = g_nextSerial++;
  LiveSerials().insert(r->_serial);
  return r;
}

// Members are assigned only once both SDL objects exist, so a failure leaves the current target
// untouched; ResizeHeadless relies on that. The blend mode is left to the caller, which sets it on
// the new renderer.
bool Renderer::MakeHeadlessTarget(int width, int height, std::string* error) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) {
    if (error) *error = std::string("SDL_CreateRGBSurface: ") + SDL_GetError();
    return false;
  }
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (!renderer) {
    if (error) *error = std::string("SDL_CreateSoftwareRenderer: ") + SDL_GetError();
    SDL_FreeSurface(surface);
    return false;
  }
  // Fresh surfaces are zeroed by SDL, but start from a known frame regardless.
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  _surface = surface;
  _renderer = renderer;
  _width = width;
  _height = height;
  return true;
}

Renderer::~Renderer() {
  LiveSerials().erase(_serial);
  // The renderer goes before the surface or window it draws to, and the runtime is released last
  // because these calls still need SDL.
  if (_renderer) SDL_DestroyRenderer(_renderer);
  if (_surface) SDL_FreeSurface(_surface);
  if (_window) SDL_DestroyWindow(_window);
  if (_ownsRuntime) SdlRuntime::Release();
}

std::string Renderer::backendName() const {
  SDL_RendererInfo info{};
  if (!_renderer || SDL_GetRendererInfo(_renderer, &info) != 0 || !info.name) return "none";
  return info.name;
}

bool Renderer::RefreshSize() {
  // Headless there is no window to ask, so both values stay equal to the stored size and the
  // result is false.
  int w = _width, h = _height;
  if (_window) SDL_GetRendererOutputSize(_renderer, &w, &h);
  bool changed = w != _width || h != _height;
  _width = w;
  _height = h;
  return changed;
}

bool Renderer::ResizeHeadless(int width, int height) {
  if (!_headless || width <= 0 || height <= 0) return false;
  if (width == _width && height == _height) return true;
  // The software renderer is bound to its surface, so a new size means a new pair; textures see
  // the new serial and upload themselves again.
  SDL_Surface* oldSurface = _surface;
  SDL_Renderer* oldRenderer = _renderer;
  if (!MakeHeadlessTarget(width, height, nullptr)) return false;
  SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
  SDL_DestroyRenderer(oldRenderer);
  SDL_FreeSurface(oldSurface);
  // The new surface starts out black, so the version must move or a partial redraw would count on
  // a picture that is gone.
  NoteDrawn();
  LiveSerials().erase(_serial);
  _serial = g_nextSerial++;
  LiveSerials().insert(_serial);
  return true;
}

void Renderer::Clear(Color color) {
  SDL_Color c = ToSdlColor(color);
  SDL_RenderSetClipRect(_renderer, nullptr);
  SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
  SDL_RenderClear(_renderer);
  NoteDrawn();
}

void Renderer::Present() {
  if (!_headless) SDL_RenderPresent(_renderer);
  else SDL_RenderFlush(_renderer);
}

void Renderer::SetClipRect(const std::optional<RectF>& rect) {
  if (!rect) {
    SDL_RenderSetClipRect(_renderer, nullptr);
    return;
  }
  SDL_Rect r = ClipPixels(*rect);
  SDL_RenderSetClipRect(_renderer, &r);
}

SDL_Rect Renderer::ClipPixels(const RectF& rect) {
  // Pixels whose centre lies inside the rectangle are kept.
  int x0 = static_cast<int>(std::lround(rect.x)), y0 = static_cast<int>(std::lround(rect.y));
  int x1 = static_cast<int>(std::lround(rect.xMax())), y1 = static_cast<int>(std::lround(rect.yMax()));
  // With x 0.4 and width 1.2 the edges 0.4 and 1.6 round to 0 and 2, keeping pixels 0 and 1. A
  // negative size becomes 0.
  SDL_Rect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  // This one pixel lies outside the target, so an empty clip hides everything.
  if (r.w == 0 || r.h == 0) r = {-1, -1, 1, 1};  // SDL treats an empty rect as "no clip"
  return r;
}

PixelImage Renderer::ReadPixels() const {
  PixelImage img;
  SDL_RenderFlush(_renderer);
  img.width = _width;
  img.height = _height;
  img.rgba.resize(static_cast<size_t>(_width) * _height * 4);
  // Rows are tightly packed at four bytes a pixel. A failed read gives an empty image, which
  // SavePng takes as its error signal.
  if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), _width * 4) != 0) {
    return {};
  }
  return img;
}

bool Renderer::SavePng(const std::string& path, std::string* error) const {
  PixelImage img = ReadPixels();
  if (img.empty()) {
    if (error) *error = std::string("SDL_RenderReadPixels: ") + SDL_GetError();
    return false;
  }
  return img.SavePng(path, error);
}

}  // namespace tt
