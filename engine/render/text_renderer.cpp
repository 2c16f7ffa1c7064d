/*
 * Draws text layouts through a ShapeBatch and keeps two caches, one of layouts and one of rendered
 * runs. DrawText gets a layout from Layout, and Draw then asks GetRun for the texture of each
 * visible run. Both caches stamp entries with the current _frame when they are used, and EndFrame
 * drops the stale ones before advancing it. Run textures belong to one SDL renderer, identified by
 * _rendererSerial, whereas layouts survive a change of renderer.
 */
#include "engine/render/text_renderer.h"

#include <SDL_ttf.h>

#include <cmath>

#include "engine/core/hash_bytes.h"
#include "engine/render/renderer.h"
#include "engine/render/shape_batch.h"
#include "engine/render/span_rasterizer.h"

namespace tt {

TextRenderer::TextRenderer(Renderer& renderer, FontLibrary& fonts)
    : _renderer(renderer), _fonts(fonts), _rendererSerial(renderer.serial()) {}

TextRenderer::~TextRenderer() { ClearCache(); }

void TextRenderer::Release(RunTexture& run, bool rendererAlive) {
  // The rasteriser must forget the texture before the texture and the pixels registered with it
  // are freed. A renderer that is gone has already freed its textures, but the surface is ours in
  // either case.
  if (run.texture) SpanRasterizer::ForgetTexture(run.texture);
  if (run.texture && rendererAlive) SDL_DestroyTexture(run.texture);
  if (run.pixels) SDL_FreeSurface(run.pixels);
  run.texture = nullptr;
  run.pixels = nullptr;
}

void TextRenderer::ClearCache() {
  const bool alive = Renderer::IsAlive(_rendererSerial);
  for (auto& [key, run] : _runs) Release(run, alive);
  _runs.clear();
  _layouts.clear();
}

TextRenderer::RunTexture* TextRenderer::GetRun(const GlyphRun& run) {
  if (_rendererSerial != _renderer.serial()) {  // the headless target was remade
    const bool alive = Renderer::IsAlive(_rendererSerial);
    for (auto& [key, old] : _runs) Release(old, alive);
    _runs.clear();
    _rendererSerial = _renderer.serial();
  }
  std::string key;
  key.reserve(run.text.size() + 16);
  // The text comes last, so colons inside it cannot be confused with the separators: face 2, size
  // 24, synthetic value 0 and "Hi" give "2:24:0:Hi". Colour is left out, so runs that differ only
  // in colour share a texture.
  key += std::to_string(run.face);
  key += ':';
  key += std::to_string(run.size);
  key += ':';
  key += std::to_string(static_cast<int>(run.synthetic));
  key += ':';
  key += run.text;
  auto it = _runs.find(key);
  if (it == _runs.end()) {
    RunTexture rt;
    TTF_Font* font = _fonts.Get(run.face, run.size, run.synthetic);
    SDL_Surface* s = font ? TTF_RenderUTF8_Blended(font, run.text.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr;
    if (s) {
      rt.texture = SDL_CreateTextureFromSurface(_renderer.sdl(), s);
      rt.width = s->w;
      rt.height = s->h;
      if (rt.texture) {
        SDL_SetTextureBlendMode(rt.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(rt.texture, SDL_ScaleModeLinear);  // world text is scaled
      }
      if (rt.texture && _renderer.surface() && !SDL_MUSTLOCK(s) && s->format->BytesPerPixel == 4) {
        // Ownership of the surface passes to the cache entry, since the rasteriser is registered
        // with it; otherwise it is freed right here.
        rt.pixels = s;
        SpanRasterizer::RegisterTexture(rt.texture, s);
      } else {
        SDL_FreeSurface(s);
      }
    }
    // A failed run is stored too, with a null texture, so it is not rendered again on every frame
    // while it stays in use.
    it = _runs.emplace(std::move(key), rt).first;
  }
  it->second.lastUsed = _frame;
  return it->second.texture ? &it->second : nullptr;
}

namespace {

uint64_t Mix(uint64_t h, const void* data, size_t n) { return HashBytes(h, data, n); }

template <class T>
uint64_t MixValue(uint64_t h, const T& v) {
  // Hashes the raw bytes, so it suits only types without padding or pointers, such as the plain
  // arrays passed below.
  return Mix(h, &v, sizeof v);
}

}  // namespace

const TextLayout& TextRenderer::Layout(std::string_view text, const TextSettings& s, Vec2 box) {
  uint64_t h = kHashSeed;
  h = Mix(h, text.data(), text.size());
  h = Mix(h, s.family.data(), s.family.size());
  const float floats[] = {s.color.r, s.color.g, s.color.b, s.color.a, s.lineSpacing, box.x, box.y};
  const int ints[] = {s.fontSize, static_cast<int>(s.style), static_cast<int>(s.alignment), s.wrap, s.truncateLines,
                      s.richText, s.bestFit, s.minSize, s.maxSize};
  h = MixValue(MixValue(h, floats), ints);
  auto [lo, hi] = _layouts.equal_range(h);
  for (auto it = lo; it != hi; ++it) {
    CachedLayout& c = it->second;
    // Different labels can share a hash, so the full inputs decide, and the multimap holds both
    // entries side by side.
    if (c.text == text && c.settings == s && c.box.x == box.x && c.box.y == box.y) {
      c.lastUsed = _frame;
      return c.layout;
    }
  }
  // The returned reference survives later insertions, as the map does not move its elements, but
  // ends when EndFrame or ClearCache removes the entry.
  auto it = _layouts.emplace(h, CachedLayout{std::string(text), s, box, LayoutText(_fonts, text, s, box), _frame});
  return it->second.layout;
}

void TextRenderer::Draw(ShapeBatch& batch, const TextLayout& layout, Vec2 origin, Color tint, const Affine2D& t) {
  for (const TextLine& line : layout.lines) {
    for (const GlyphRun& run : line.runs) {
      Color c = run.color * tint;
      if (c.a <= 0 || run.text.empty()) continue;
      RunTexture* rt = GetRun(run);
      if (!rt) continue;
      Vec2 p{origin.x + run.x, origin.y + run.y};
      Affine2D tr = t;
      float w = static_cast<float>(rt->width), h = static_cast<float>(rt->height);
      if (t.IsTranslationOnly()) {
        // Whole pixels keep the glyphs as crisp as SDL_ttf drew them.
        Vec2 px = t.Apply(p);
        p = {std::round(px.x), std::round(px.y)};
        // The point already went through t, so applying t again would shift it twice.
        tr = Affine2D::Identity();
      }
      const Vec2 corners[4] = {{p.x, p.y}, {p.x + w, p.y}, {p.x + w, p.y + h}, {p.x, p.y + h}};
      batch.DrawSdlTexture(rt->texture, corners, {0, 0, 1, 1}, c, tr);
    }
  }
}

void TextRenderer::DrawText(ShapeBatch& batch, std::string_view text, const TextSettings& settings, const RectF& box,
                            const Affine2D& t, Color tint) {
  // Only the box's size goes into the layout; its position is the draw origin, so a label that
  // moves reuses its cached layout.
  const TextLayout& layout = Layout(text, settings, {box.width, box.height});
  Draw(batch, layout, {box.x, box.y}, tint, t);
}

void TextRenderer::EndFrame(int keepFrames) {
  // In frame 200 with keepFrames 120 the cutoff is 80, so entries last used in frame 79 or earlier
  // go. The test keeps the unsigned subtraction from wrapping in the first frames.
  uint64_t cutoff = _frame > static_cast<uint64_t>(keepFrames) ? _frame - static_cast<uint64_t>(keepFrames) : 0;
  bool live = Renderer::IsAlive(_rendererSerial);
  for (auto it = _runs.begin(); it != _runs.end();) {
    if (it->second.lastUsed < cutoff) {
      Release(it->second, live);
      it = _runs.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = _layouts.begin(); it != _layouts.end();) {
    if (it->second.lastUsed < cutoff) it = _layouts.erase(it);
    else ++it;
  }
  ++_frame;
}

}  // namespace tt
