/*
 * Draws the scenes through each camera, then the canvas hooks on top, and when headless redraws
 * just the parts of the picture that changed. Drawables are collected and sorted once per frame
 * and shared by all cameras. A headless frame is recorded as a DisplayList, compared with the
 * previous one and replayed region by region. Leading commands that stay the same over recent
 * frames are kept as a pixel layer, which is copied in place of replaying them. The lists are
 * swapped at the end, so each headless frame becomes the next one's reference.
 */
#include "engine/render/render_system.h"

#include <algorithm>
#include <cstring>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/renderer_component.h"
#include "engine/render/shape_batch.h"
#include "engine/render/sorting_layer.h"
#include "engine/render/span_rasterizer.h"
#include "engine/render/text_renderer.h"

namespace tt {

namespace {

// Kept in the App's statics, so each App has its own hooks. Entries stay sorted by order, and ids
// start at 1 so that Add can return 0 for failure.
struct HookState {
  struct Entry {
    int id;
    int order;
    CanvasHooks::Hook hook;
  };
  std::vector<Entry> entries;
  int nextId = 1;
};

HookState* Hooks() {
  App* app = App::TryCurrent();
  return app ? &app->Statics<HookState>() : nullptr;
}

struct Drawable {
  RendererComponent* renderer;
  int layer;
  int order;
  float z;
  int index;  // hierarchy order
};

void Walk(GameObject* obj, std::vector<Drawable>& out, int& index) {
  // Returning here skips the children as well, so an inactive object hides its whole subtree.
  if (!obj->activeSelf()) return;
  for (auto& c : obj->components()) {
    auto* r = dynamic_cast<RendererComponent*>(c.get());
    if (r && r->IsAlive() && r->enabled()) {
      out.push_back({r, SortingLayer::GetLayerValueFromName(r->sortingLayerName()), r->sortingOrder(),
                     obj->transform()->position().z, index});
    }
  }
  ++index;
  for (int i = 0; i < obj->childCount(); ++i) Walk(obj->GetChildObject(i), out, index);
}

std::vector<Drawable> CollectDrawables(App& app) {
  std::vector<Drawable> out;
  int index = 0;
  for (Scene* s : app.scenes().AllScenes())
    for (GameObject* root : s->GetRootGameObjects()) Walk(root, out, index);
  // Farther from the camera (larger z, the camera looking along +z) draws first.
  std::stable_sort(out.begin(), out.end(), [](const Drawable& a, const Drawable& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;
    // Equal layer, order and z fall back to the hierarchy, parents before children. Renderers on
    // one object share an index, and the stable sort keeps them in component order.
    return a.index < b.index;
  });
  return out;
}

}  // namespace

int CanvasHooks::Add(int order, Hook hook) {
  HookState* h = Hooks();
  if (!h || !hook) return 0;
  int id = h->nextId++;
  // upper_bound puts a new hook after those of equal order, so they run in the order added: a 5
  // added to 0, 5, 9 lands just before the 9.
  auto pos = std::upper_bound(h->entries.begin(), h->entries.end(), order,
                              [](int o, const HookState::Entry& e) { return o < e.order; });
  h->entries.insert(pos, {id, order, std::move(hook)});
  return id;
}

void CanvasHooks::Remove(int id) {
  if (HookState* h = Hooks()) std::erase_if(h->entries, [id](const HookState::Entry& e) { return e.id == id; });
}

void CanvasHooks::DrawAll(CanvasDrawContext& ctx) {
  HookState* h = Hooks();
  if (!h) return;
  // A hook may add or remove hooks while drawing; the ones present at the start run.
  auto entries = h->entries;
  for (auto& e : entries) e.hook(ctx);
}

std::vector<RendererComponent*> RenderSystem::CollectSorted(App& app) {
  std::vector<RendererComponent*> out;
  for (const Drawable& d : CollectDrawables(app)) out.push_back(d.renderer);
  return out;
}

RenderSystem::RenderSystem(Renderer& renderer, FontLibrary& fonts, TextRenderer& text, TextureCache& textures)
    : _renderer(renderer), _fonts(fonts), _text(text), _textures(textures) {}

void RenderSystem::DrawScene(App& app, ShapeBatch& batch) {
  std::vector<Drawable> drawables = CollectDrawables(app);
  for (Camera* cam : Camera::allCameras()) {
    ++_stats.cameras;
    Camera2D view = cam->ToCamera2D();
    batch.PushClip(view.viewport);
    if (cam->clearFlags() == CameraClearFlags::SolidColor) {
      // Antialiasing is off for the background alone, so its edges are not blended with what lies
      // beneath, and must be back on for the drawables.
      batch.SetAntialias(false);
      batch.FillRect(view.viewport, cam->backgroundColor());
      batch.SetAntialias(true);
    }
    RenderContext ctx{_renderer, batch, _text, _textures, view, view.WorldToPixelMatrix()};
    int mask = cam->cullingMask();
    for (const Drawable& d : drawables) {
      int layer = d.renderer->gameObject()->layer();
      // Layer 3 is tested against mask bit 8. A layer outside 0 to 31 has no bit, so it is drawn
      // by every camera, and the range check keeps the shift valid.
      if (layer >= 0 && layer < 32 && (mask & (1 << layer)) == 0) continue;
      d.renderer->Draw(ctx);
      ++_stats.renderers;
    }
    batch.PopClip();
  }
  CanvasDrawContext canvas{_renderer, batch, _text, _fonts, _textures,
                           {static_cast<float>(_renderer.width()), static_cast<float>(_renderer.height())}};
  CanvasHooks::DrawAll(canvas);
  batch.Flush();
  _stats.drawCalls = batch.drawCalls();
}

void RenderSystem::DrawFrame(App& app) {
  _stats = {};
  const int w = _renderer.width(), h = _renderer.height();
  // A window's back buffer is not kept from one frame to the next: every frame is drawn in full.
  if (!_renderer.headless()) {
    _hasPrevious = false;
    _renderer.Clear(clearColor);
    ShapeBatch batch(_renderer);
    DrawScene(app, batch);
    _stats.redrawnPixels = static_cast<int64_t>(w) * h;
    _text.EndFrame();
    return;
  }
  // After the last swap this still holds an older frame's commands.
  _frame.Clear();
  {
    ShapeBatch batch(_renderer);
    batch.Record(&_frame);
    DrawScene(app, batch);
  }
  const SDL_Rect screen{0, 0, w, h};
  // Anything else drawn into the target since, or a new size or background, and the last
  // picture cannot be built on.
  const bool sameSetting = _hasPrevious && w == _previousWidth && h == _previousHeight && clearColor == _previousClear;
  const bool full = !redrawChangedOnly || !sameSetting || _renderer.contentVersion() != _leftVersion;
  // Worked out even when the frame is drawn in full, because the layer has its own copy of the
  // pixels and can serve although the target was changed.
  const size_t same = sameSetting ? _frame.SameLeadingCommands(_previous) : 0;
  _recentSame.push_back(same);
  if (_recentSame.size() > static_cast<size_t>(kLayerWindow)) _recentSame.erase(_recentSame.begin());
  // What has stayed the same over the recent frames is worth keeping as a picture.
  const size_t settled = *std::min_element(_recentSame.begin(), _recentSame.end());
  // Zero commands marks the layer as unusable; its age keeps counting, so a new one still waits
  // for the window to pass.
  if (!LayerHolds(same, w, h)) _layer.commands = 0;
  ++_layer.age;

  std::vector<SDL_Rect> regions = full ? std::vector<SDL_Rect>{screen} : _frame.ChangedSince(_previous, screen, same);
  // A frame that changed nothing, or one drawn in full, can take the layer on the way: drawn from
  // the clear colour up to the settled commands, copied, then drawn on.
  const bool retake = cacheStaticLayer && settled > _layer.commands && _layer.age >= kLayerWindow && SpanRasterizer::ForSurface(_renderer.surface(), nullptr).pixels;
  // An unchanged frame has no regions, so the whole screen is redrawn once to have a picture to
  // take the layer from.
  if (regions.empty() && retake) regions = {screen};
  SDL_Renderer* r = _renderer.sdl();
  const SDL_Color bg = ToSdlColor(clearColor);
  for (const SDL_Rect& region : regions) {
    const bool whole = SDL_RectEquals(&region, &screen);
    size_t from = 0;
    if (cacheStaticLayer && _layer.commands > 0) {
      CopyLayer(region);
      from = _layer.commands;
      _stats.layerCommands = from;
    } else {
      // A clip left set would cut the fill short, and with blending on a translucent clear colour
      // would mix with the old pixels.
      SDL_RenderSetClipRect(r, nullptr);
      SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(r, bg.r, bg.g, bg.b, bg.a);
      SDL_RenderFillRect(r, &region);
    }
    // The layer can only be taken from a whole-screen pass, at the moment the target holds exactly
    // the settled commands. With a layer of 10 and 25 settled, commands 10 to 24 are replayed, the
    // picture is taken, and drawing goes on from 25.
    if (whole && retake && settled > from) {
      _frame.Replay(_renderer, region, from, settled);
      TakeLayer(settled);
      from = settled;
    }
    _frame.Replay(_renderer, region, from);
    _stats.redrawnPixels += static_cast<int64_t>(region.w) * region.h;
  }
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  _renderer.NoteDrawn();
  std::swap(_frame, _previous);
  _hasPrevious = true;
  // Read after all of this frame's drawing, so that a different value next time means something
  // else drew into the target.
  _leftVersion = _renderer.contentVersion();
  _previousClear = clearColor;
  _previousWidth = w;
  _previousHeight = h;
  _text.EndFrame();
}

// Each frame is compared just with the one before it, so the layer stays valid only while this
// test passes on every recorded frame since it was taken.
bool RenderSystem::LayerHolds(size_t sameLeading, int w, int h) const {
  return _layer.commands > 0 && _layer.commands <= sameLeading && _layer.width == w && _layer.height == h &&
         _layer.clear == clearColor;
}

void RenderSystem::CopyLayer(const SDL_Rect& region) {
  // Draws SDL still has queued must land before the bytes are written directly, or they would
  // later cover the copied pixels.
  SDL_RenderFlush(_renderer.sdl());
  SpanRasterizer::Target t = SpanRasterizer::ForSurface(_renderer.surface(), &region);
  if (!t.pixels) return;
  // Rows of the target step by its pitch and rows of the layer by its width, so each is copied on
  // its own.
  for (int y = t.clip.y; y < t.clip.y + t.clip.h; ++y) {
    std::memcpy(t.pixels + static_cast<ptrdiff_t>(y) * t.pitch + t.clip.x,
                _layer.pixels.data() + static_cast<ptrdiff_t>(y) * _layer.width + t.clip.x, sizeof(uint32_t) * t.clip.w);
  }
  _renderer.NoteDrawn();
}

void RenderSystem::TakeLayer(size_t commands) {
  SDL_RenderFlush(_renderer.sdl());  // what SDL still holds lands first
  SpanRasterizer::Target t = SpanRasterizer::ForSurface(_renderer.surface(), nullptr);
  if (!t.pixels) return;
  _layer.width = t.width;
  _layer.height = t.height;
  _layer.pixels.resize(static_cast<size_t>(t.width) * t.height);
  for (int y = 0; y < t.height; ++y) {
    std::memcpy(_layer.pixels.data() + static_cast<ptrdiff_t>(y) * t.width, t.pixels + static_cast<ptrdiff_t>(y) * t.pitch,
                sizeof(uint32_t) * t.width);
  }
  _layer.clear = clearColor;
  // Set only once the pixels are in place; the early return above leaves the former layer as it
  // was.
  _layer.commands = commands;
  _layer.age = 0;
}

}  // namespace tt
