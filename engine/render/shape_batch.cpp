/*
 * Turns rectangles, ellipses, polygons, strokes and textured quads into triangles and hands them
 * on in batches. Shapes are transformed to pixels and gathered in shared vertex and index lists,
 * which Flush sends to the attached display list or straight to the renderer. Begin flushes when
 * texture, blend mode or edge method changes, so list positions must be read after it. Edges are
 * softened either by coverage, where the outline travels with the triangles, or by a fringe of
 * fading triangles. Rectangles, rounded rectangles and ellipses drawn by coverage are also
 * memoised per thread.
 */
#include "engine/render/shape_batch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/core/hash_bytes.h"
#include "engine/render/display_list.h"
#include "engine/render/renderer.h"
#include "engine/render/span_rasterizer.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/render/triangulate.h"

namespace tt {

namespace {

constexpr float kFeather = 1.0f;  // pixels of alpha falloff outside each edge

// A vector too short to have a direction comes back as exactly zero. Feather and StrokePath test
// for that when two opposite normals cancel out, and fall back to one of the two.
Vec2 Normalized(Vec2 v) {
  float l = v.Length();
  return l > 1e-12f ? v / l : Vec2{0, 0};
}

// Segments for an arc of this many radians so the chord strays at most ~0.25 px from the curve.
int ArcSegments(float radiusPx, float radians) {
  if (radiusPx <= 0.5f) return 2;
  // A chord spanning angle s lies r * (1 - cos(s / 2)) from its arc at the farthest point, solved
  // here for a quarter pixel. With r = 100 the step is about 0.141 radians, so a quarter circle
  // (1.571) takes 11.1 steps, rounded up to 12.
  float step = 2.f * std::acos(std::max(-1.f, 1.f - 0.25f / radiusPx));
  int n = static_cast<int>(std::ceil(radians / std::max(step, 1e-3f)));
  return std::clamp(n, 2, 128);
}

SDL_Color WithAlpha(SDL_Color c, float alphaScale) {
  c.a = static_cast<Uint8>(std::lround(c.a * std::clamp(alphaScale, 0.f, 1.f)));
  return c;
}

}  // namespace

// Everything a memoised shape's geometry follows from. Gradients of more stops are not kept.
struct ShapeBatch::MemoKey {
  static constexpr int kStops = 4;
  // The first 16 floats hold rectangle, radius, width, transform and colour, the next 8 the
  // gradient's geometry, then five per stop: position and colour. Slots not used stay zero, so two
  // keys for the same shape match byte for byte.
  float f[16 + 8 + 5 * kStops] = {};
  uint64_t renderer = 0;
  int kind = 0, stops = 0;
  // Comparing raw bytes needs a layout without padding: 44 floats, one 64-bit number and two ints
  // fill 192 bytes exactly. A new field must keep that, or equal keys could differ in stray bytes.
  // The hash below reads the same bytes.
  bool operator==(const MemoKey& o) const { return std::memcmp(this, &o, sizeof(MemoKey)) == 0; }
};

namespace {

struct MemoHash {
  size_t operator()(const ShapeBatch::MemoKey& k) const;
};

struct MemoEntry {
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;  // relative to the entry's first vertex
  std::vector<SpanRasterizer::CoveredShape> shapes;  // relative to the entry's own lists
  std::vector<int> outline;                          // relative to the first vertex; -1 kept
  // The value of the memo's use counter when this entry was last stored or recalled. The counter
  // grows by one per use, so no two entries share a value and a smaller one means longer unused.
  uint64_t lastUsed = 0;
};

struct Memo {
  std::unordered_map<ShapeBatch::MemoKey, MemoEntry, MemoHash> entries;
  uint64_t uses = 0;
};

// One memo per thread, so lookups need no lock, and a shape built on one thread is built again on
// another. It outlives the batches, which lets a new batch recall what an earlier one built.
Memo& TheMemo() {
  static thread_local Memo memo;
  return memo;
}

constexpr size_t kMemoLimit = 4096;  // shapes kept; past it the least recently used half goes

}  // namespace

size_t MemoHash::operator()(const ShapeBatch::MemoKey& k) const {
  return static_cast<size_t>(HashBytes(kHashSeed, &k, sizeof(k)));
}

ShapeBatch::ShapeBatch(Renderer& renderer) : _renderer(renderer) {}

// Appends a remembered shape to the current batch as if it had just been built. Returns false,
// leaving the batch untouched, when the key is not known.
bool ShapeBatch::Recall(const MemoKey& key) {
  Memo& memo = TheMemo();
  auto it = memo.entries.find(key);
  if (it == memo.entries.end()) return false;
  MemoEntry& e = it->second;
  e.lastUsed = ++memo.uses;
  Begin(nullptr, SDL_BLENDMODE_BLEND, true);
  // The bases are read after Begin, because a flush there empties the lists. With 40 vertices
  // already waiting, a stored index 2 becomes 42, while a -1 in the outline is a separator between
  // loops and must stay as it is.
  const int base = static_cast<int>(_vertices.size());
  const uint32_t indexBase = static_cast<uint32_t>(_indices.size()), outlineBase = static_cast<uint32_t>(_outline.size());
  _vertices.insert(_vertices.end(), e.vertices.begin(), e.vertices.end());
  for (int i : e.indices) _indices.push_back(base + i);
  for (int i : e.outline) _outline.push_back(i < 0 ? i : base + i);
  for (SpanRasterizer::CoveredShape shape : e.shapes) {
    shape.firstIndex += indexBase;
    shape.firstOutline += outlineBase;
    _shapes.push_back(shape);
  }
  return true;
}

// Copies what was appended since the given list positions into the memo, with positions made
// relative to the shape's own start. This is the reverse of what Recall does, so a change to
// either must be matched in the other.
void ShapeBatch::Remember(const MemoKey& key, size_t firstVertex, size_t firstIndex, size_t firstShape,
                          size_t firstOutline) {
  // Only what went into this batch whole (nothing flushed on the way) can be appended again.
  if (!_covered || _vertices.size() < firstVertex || _indices.size() < firstIndex || _shapes.size() < firstShape ||
      _outline.size() < firstOutline) {
    return;
  }
  Memo& memo = TheMemo();
  if (memo.entries.size() >= kMemoLimit) {
    std::vector<uint64_t> ages;
    ages.reserve(memo.entries.size());
    for (const auto& [k, e] : memo.entries) ages.push_back(e.lastUsed);
    // Partial sorting is enough to find the median age. Since ages are distinct, 4096 entries put
    // 2048 below the cut; those are erased and 2048 stay, so this work comes round once in about
    // two thousand new shapes rather than at each insertion.
    std::nth_element(ages.begin(), ages.begin() + static_cast<ptrdiff_t>(ages.size() / 2), ages.end());
    const uint64_t cut = ages[ages.size() / 2];
    std::erase_if(memo.entries, [cut](const auto& kv) { return kv.second.lastUsed < cut; });
  }
  MemoEntry e;
  const int base = static_cast<int>(firstVertex);
  e.vertices.assign(_vertices.begin() + static_cast<ptrdiff_t>(firstVertex), _vertices.end());
  for (size_t i = firstIndex; i < _indices.size(); ++i) e.indices.push_back(_indices[i] - base);
  for (size_t i = firstOutline; i < _outline.size(); ++i) e.outline.push_back(_outline[i] < 0 ? _outline[i] : _outline[i] - base);
  for (size_t i = firstShape; i < _shapes.size(); ++i) {
    SpanRasterizer::CoveredShape shape = _shapes[i];
    shape.firstIndex -= static_cast<uint32_t>(firstIndex);
    shape.firstOutline -= static_cast<uint32_t>(firstOutline);
    e.shapes.push_back(shape);
  }
  e.lastUsed = ++memo.uses;
  memo.entries.insert_or_assign(key, std::move(e));
}

template <class Build>
void ShapeBatch::Memoised(int kind, const RectF& r, float radius, float width, const Paint& paint, const Affine2D& t,
                          Build build) {
  // Memoising is limited to edges drawn by coverage, where fill and edge stay in one batch. With a
  // fringe, an opaque fill and its blended edge use different blend modes, so a flush would split
  // the shape and nothing whole would be left to copy.
  const bool gradientFits = paint.isSolid() || paint.gradient().stops.size() <= static_cast<size_t>(MemoKey::kStops);
  if (!CoversEdges() || !gradientFits) {
    build();
    return;
  }
  MemoKey key;
  key.kind = kind;
  // The renderer's serial is part of the key, so a shape built for one renderer is not recalled
  // for another with a different serial.
  key.renderer = _renderer.serial();
  const Color c = paint.color();
  const float head[] = {r.x, r.y, r.width, r.height, radius, width, t.a, t.b, t.c, t.d, t.tx, t.ty, c.r, c.g, c.b, c.a};
  std::copy(std::begin(head), std::end(head), key.f);
  if (!paint.isSolid()) {
    const Gradient& g = paint.gradient();
    // A solid paint leaves this at 0, so adding one keeps a gradient with no stops apart from it.
    // A gradient with four stops, the most that fit, is stored as 5.
    key.stops = static_cast<int>(g.stops.size()) + 1;  // 1: a gradient without stops
    // The shape kinds 1 to 6 use the low bits, which leaves this bit free to tell a radial
    // gradient from a linear one with the same numbers.
    key.kind |= g.kind == Gradient::Kind::Radial ? 0x100 : 0;
    const float geo[] = {g.start.x, g.start.y, g.end.x, g.end.y, g.center.x, g.center.y, g.radius.x, g.radius.y};
    std::copy(std::begin(geo), std::end(geo), key.f + 16);
    float* stop = key.f + 24;
    for (const GradientStop& gs : g.stops) {
      const float v[] = {gs.t, gs.color.r, gs.color.g, gs.color.b, gs.color.a};
      stop = std::copy(std::begin(v), std::end(v), stop);
    }
  }
  if (Recall(key)) return;
  Begin(nullptr, SDL_BLENDMODE_BLEND, true);  // any other batch goes first, so the shape lands whole
  const size_t v0 = _vertices.size(), i0 = _indices.size(), s0 = _shapes.size(), o0 = _outline.size();
  build();
  Remember(key, v0, i0, s0, o0);
}

// Flushing comes first so that the last shapes are still drawn under their own clip. It may write
// to the attached display list, which therefore has to outlive this batch or be detached through
// Record beforehand.
ShapeBatch::~ShapeBatch() {
  Flush();
  if (!_clips.empty() && !_record) _renderer.SetClipRect(std::nullopt);
}

// ---------------------------------------------------------------- batching and clipping

void ShapeBatch::Begin(SDL_Texture* texture, SDL_BlendMode blend, bool covered) {
  // The flush has to run before the fields change, since it draws the waiting triangles with the
  // old texture, blend mode and edge method. With no indices waiting, the change costs nothing.
  if ((texture != _texture || blend != _blend || covered != _covered) && !_indices.empty()) Flush();
  _texture = texture;
  _blend = blend;
  _covered = covered;
}

// Coverage needs the rows to be scanned by our own rasterizer, so it depends on direct drawing
// being possible as well as on the two switches. When this is false, shapes get their soft edge
// from Feather or from the extra strips in StrokePath.
bool ShapeBatch::CoversEdges() const {
  return _antialias && _renderer.analyticEdges && DrawsDirectly(_renderer, nullptr, SDL_BLENDMODE_BLEND);
}

void ShapeBatch::AddCoveredShape(size_t firstIndex, std::span<const Vec2> ring, bool opaque, bool solid,
                                 const std::function<SDL_Color(Vec2)>& colourAt) {
  const size_t firstOutline = _outline.size();
  // The outline gets vertices of its own, which no triangle refers to. They carry position and
  // colour for the edge pixels, so the ring may differ from the triangles' own corners.
  for (const Vec2& p : ring) _outline.push_back(AddVertex(p, colourAt(p)));
  EndCoveredShape(firstIndex, firstOutline, opaque, solid);
}

void ShapeBatch::AddCoveredOutline(size_t firstIndex, std::span<const int> outline, bool opaque, bool solid) {
  const size_t firstOutline = _outline.size();
  _outline.insert(_outline.end(), outline.begin(), outline.end());
  EndCoveredShape(firstIndex, firstOutline, opaque, solid);
}

void ShapeBatch::EndCoveredShape(size_t firstIndex, size_t firstOutline, bool opaque, bool solid) {
  SpanRasterizer::CoveredShape shape;
  shape.firstIndex = static_cast<uint32_t>(firstIndex);
  // The shape claims the indices from firstIndex to the end of the list, so its triangles must be
  // in place before this is called and another shape's must not follow until it is done. The
  // outline entries are counted the same way.
  shape.indexCount = static_cast<uint32_t>(_indices.size() - firstIndex);
  shape.firstOutline = static_cast<uint32_t>(firstOutline);
  shape.outlineCount = static_cast<uint32_t>(_outline.size() - firstOutline);
  shape.opaque = opaque;
  shape.solid = solid;
  _shapes.push_back(shape);
}

int ShapeBatch::AddVertex(Vec2 pixel, SDL_Color color, Vec2 uv) {
  _vertices.push_back(SDL_Vertex{{pixel.x, pixel.y}, color, {uv.x, uv.y}});
  return static_cast<int>(_vertices.size() - 1);
}

// Says whether our own rasterizer can take a batch: the renderer must have a surface and direct
// drawing switched on, the blend mode must be plain copy or alpha blending, and a texture must be
// one the rasterizer accepts.
bool ShapeBatch::DrawsDirectly(const Renderer& renderer, SDL_Texture* texture, SDL_BlendMode blend) {
  return renderer.surface() && renderer.directRaster && (blend == SDL_BLENDMODE_NONE || blend == SDL_BLENDMODE_BLEND) &&
         (!texture || SpanRasterizer::CanDraw(texture));
}

// Draws one batch at once, preferring our own rasterizer. If the surface gives no pixels or the
// textured draw reports false, control falls through to SDL_RenderGeometry, which takes the same
// triangles but knows nothing of covered shapes or outlines.
void ShapeBatch::Submit(Renderer& renderer, SDL_Texture* texture, SDL_BlendMode blend,
                        std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                        std::span<const SpanRasterizer::CoveredShape> shapes, std::span<const int> outline) {
  if (indices.empty()) return;
  renderer.NoteDrawn();
  SDL_Renderer* r = renderer.sdl();
  if (DrawsDirectly(renderer, texture, blend)) {
    SDL_Rect clip{};
    // The clip rectangle is fetched through the comma operator only when clipping is on. The
    // rasterizer writes pixels itself, so SDL's clip would have no effect on it unless passed
    // along.
    bool clipped = SDL_RenderIsClipEnabled(r) && (SDL_RenderGetClipRect(r, &clip), true);
    SpanRasterizer::Target target = SpanRasterizer::ForSurface(renderer.surface(), clipped ? &clip : nullptr);
    if (target.pixels) {
      SDL_RenderFlush(r);  // what SDL still holds (text) lands underneath first
      if (!texture && !shapes.empty()) {
        SpanRasterizer::DrawCoveredShapes(target, vertices, indices, shapes, outline);
        return;
      }
      if (!texture) {
        SpanRasterizer::DrawTriangles(target, vertices, indices, blend == SDL_BLENDMODE_BLEND);
        return;
      }
      if (SpanRasterizer::DrawTexturedTriangles(target, texture, vertices, indices, blend == SDL_BLENDMODE_BLEND)) return;
    }
  }
  if (texture) SDL_SetTextureBlendMode(texture, blend);
  else SDL_SetRenderDrawBlendMode(r, blend);
  SDL_RenderGeometry(r, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                     static_cast<int>(indices.size()));
}

void ShapeBatch::Record(DisplayList* list) {
  // What is already waiting belongs to the old destination, so it is flushed before the switch.
  // Passing null returns to direct drawing.
  Flush();
  _record = list;
}

void ShapeBatch::Flush() {
  if (!_indices.empty()) {
    if (_record) {
      std::optional<SDL_Rect> clip;
      // A recorded batch is drawn later, when the renderer's clip may be another one, so the clip
      // in force now is stored beside it.
      if (!_clips.empty()) clip = Renderer::ClipPixels(_clips.back());
      // Tells the list whether our own rasterizer can draw this batch. A textured batch must also
      // have one tint within each triangle, a condition Submit leaves to the textured draw's own
      // result.
      bool here = DrawsDirectly(_renderer, _texture, _blend) &&
                  (!_texture || SpanRasterizer::ConstantTintPerTriangle(_vertices, _indices));
      _record->Add(_texture, _blend, clip, _vertices, _indices, here, _shapes, _outline);
    } else {
      Submit(_renderer, _texture, _blend, _vertices, _indices, _shapes, _outline);
    }
    ++_drawCalls;
  }
  _vertices.clear();
  _indices.clear();
  _shapes.clear();
  _outline.clear();
}

std::optional<RectF> ShapeBatch::currentClip() const {
  if (_clips.empty()) return std::nullopt;
  return _clips.back();
}

void ShapeBatch::ApplyClip() {
  if (!_record) _renderer.SetClipRect(currentClip());  // a recorded batch carries its clip
}

void ShapeBatch::PushClip(const RectF& pixelRect) {
  Flush();
  // A nested clip is cut down by the one around it, so a child cannot draw outside its parent. The
  // rectangle is in pixels and no transform is applied. The flush above keeps earlier shapes under
  // the clip they were added with.
  _clips.push_back(_clips.empty() ? pixelRect : RectF::Intersect(_clips.back(), pixelRect));
  ApplyClip();
}

void ShapeBatch::PopClip() {
  // An extra pop is ignored. Otherwise the waiting shapes are drawn before the clip goes, and the
  // surrounding clip, or none, takes over.
  if (_clips.empty()) return;
  Flush();
  _clips.pop_back();
  ApplyClip();
}

// ---------------------------------------------------------------- paths

std::vector<Vec2> ShapeBatch::RoundedRectPath(const RectF& r, float radius, float pixelScale) {
  // The radius is limited to half the shorter side: on a 100 by 40 rectangle, 30 becomes 20 and
  // the short sides turn into half circles. Zero or a negative radius gives the four plain
  // corners.
  float rad = std::clamp(radius, 0.f, std::min(std::fabs(r.width), std::fabs(r.height)) * 0.5f);
  if (rad <= 0) return {{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}};
  int seg = ArcSegments(rad * pixelScale, kPi * 0.5f);
  std::vector<Vec2> pts;
  pts.reserve(static_cast<size_t>(seg + 1) * 4);
  // Corner centres in order around the rect, each with the angle its quarter arc starts at.
  const Vec2 centres[4] = {{r.xMax() - rad, r.y + rad}, {r.xMax() - rad, r.yMax() - rad},
                           {r.x + rad, r.yMax() - rad}, {r.x + rad, r.y + rad}};
  const float starts[4] = {-kPi * 0.5f, 0, kPi * 0.5f, kPi};
  for (int c = 0; c < 4; ++c) {
    // Both ends of the arc are included, hence seg + 1 points per corner. Where two arcs meet
    // without a straight side between them the same point comes out twice; FillPath and StrokePath
    // drop such repeats.
    for (int i = 0; i <= seg; ++i) {
      float a = starts[c] + (kPi * 0.5f) * static_cast<float>(i) / static_cast<float>(seg);
      pts.push_back({centres[c].x + std::cos(a) * rad, centres[c].y + std::sin(a) * rad});
    }
  }
  return pts;
}

std::vector<Vec2> ShapeBatch::EllipsePath(Vec2 center, Vec2 radii, float pixelScale) {
  float rmax = std::max(std::fabs(radii.x), std::fabs(radii.y)) * pixelScale;
  // At least 8 points keep a tiny ellipse round, and ArcSegments already stops at 128. A radius of
  // 100 pixels gives 45. The last point stops short of the first because the path is closed by its
  // users.
  int seg = std::clamp(ArcSegments(rmax, 2.f * kPi), 8, 256);
  std::vector<Vec2> pts(static_cast<size_t>(seg));
  for (int i = 0; i < seg; ++i) {
    float a = 2.f * kPi * static_cast<float>(i) / static_cast<float>(seg);
    pts[static_cast<size_t>(i)] = {center.x + std::cos(a) * radii.x, center.y + std::sin(a) * radii.y};
  }
  return pts;
}

// ---------------------------------------------------------------- filled shapes

std::optional<std::vector<float>> ShapeBatch::VerticalStops(const Paint& paint, const Affine2D& t) {
  // Returns the heights in pixels where a linear gradient begins, ends and has its stops, provided
  // its colour changes only down the screen. For solid, radial, slanted or degenerate cases it
  // returns nothing and FillPath uses rings instead.
  if (paint.isSolid() || paint.gradient().kind != Gradient::Kind::Linear) return std::nullopt;
  const Gradient& g = paint.gradient();
  Vec2 dir = g.end - g.start;
  float len2 = Vec2::Dot(dir, dir);
  float det = t.a * t.d - t.b * t.c;
  if (len2 <= 1e-12f || std::fabs(det) < 1e-12f) return std::nullopt;
  // t along the gradient as a function of the pixel: its slope is dir through the inverse's transpose.
  Affine2D inv = t.Inverse();
  // These are the changes of t per pixel across and down. A gradient from y = 0 to y = 50 drawn at
  // scale 2 has inv.d = 0.5, so dtdy is 0.5 * 50 / 2500 = 0.01, and t = 1 lies 100 pixels below
  // the start.
  float dtdx = (inv.a * dir.x + inv.b * dir.y) / len2, dtdy = (inv.c * dir.x + inv.d * dir.y) / len2;
  if (std::fabs(dtdy) < 1e-9f || std::fabs(dtdx) > 1e-6f * std::fabs(dtdy)) return std::nullopt;
  Vec2 origin = t.Apply(g.start);  // t = 0 here
  std::vector<float> ys;
  ys.push_back(origin.y);
  ys.push_back(origin.y + 1.f / dtdy);
  // The heights may be unsorted, repeated or outside the shape; FillConvexBands sorts them and
  // drops those it cannot use.
  for (const GradientStop& s : g.stops) ys.push_back(origin.y + s.t / dtdy);
  return ys;
}

std::vector<Vec2> ShapeBatch::FillConvexBands(std::span<const Vec2> p, SDL_Color col, std::span<const float> cuts,
                                              const std::function<SDL_Color(Vec2)>& colourAt) {
  // The software rasterizer visits every pixel of a triangle's bounding box, so a fan across a big
  // panel costs its area many times over. Horizontal bands between the corners' heights keep the
  // boxes to about twice the shape's area. The outline is returned with every band corner on it,
  // so the feather shares the bands' edges exactly (no T-junctions, no seams).
  int n = static_cast<int>(p.size());
  int top = 0, bottom = 0;
  for (int i = 1; i < n; ++i) {
    if (p[static_cast<size_t>(i)].y < p[static_cast<size_t>(top)].y) top = i;
    if (p[static_cast<size_t>(i)].y > p[static_cast<size_t>(bottom)].y) bottom = i;
  }
  // The two chains from the top corner to the bottom one, each going down.
  std::vector<Vec2> a, b;
  // The ring must be convex, because just then does each chain go steadily down and have one point
  // per height. This walk follows the ring's order and the next one goes against it; both include
  // the top and the bottom corner.
  for (int i = top;; i = (i + 1) % n) {
    a.push_back(p[static_cast<size_t>(i)]);
    if (i == bottom) break;
  }
  for (int i = top;; i = (i + n - 1) % n) {
    b.push_back(p[static_cast<size_t>(i)]);
    if (i == bottom) break;
  }
  std::vector<float> ys;
  ys.reserve(p.size());
  for (const Vec2& v : p) ys.push_back(v.y);
  for (float c : cuts) {
    if (c > p[static_cast<size_t>(top)].y && c < p[static_cast<size_t>(bottom)].y) ys.push_back(c);
  }
  std::sort(ys.begin(), ys.end());
  // Heights less than a quarter pixel apart are merged, then the ends are set back to the exact
  // extent. From 0, 0.1, 50, 99.9 and 100 this leaves 0, 50 and 99.9, and the last becomes 100.
  ys.erase(std::unique(ys.begin(), ys.end(), [](float u, float v) { return v - u < 0.25f; }), ys.end());
  ys.back() = p[static_cast<size_t>(bottom)].y;
  ys.front() = p[static_cast<size_t>(top)].y;
  // Each chain's point at every band height; a corner at (nearly) that height is used as it is.
  auto sample = [&ys](const std::vector<Vec2>& chain) {
    std::vector<Vec2> out;
    out.reserve(ys.size());
    // A flat top belongs to one chain: that chain starts its first band at the flat's far end.
    size_t seg = 0;
    while (seg + 1 < chain.size() && std::fabs(chain[seg + 1].y - ys.front()) < 0.125f) ++seg;
    // For a rectangle 10 wide and 5 high starting at its top-left corner, one chain first runs
    // along the flat top and so starts at (10, 0), while the other starts at (0, 0). The band
    // between them then has its full width from the first row.
    out.push_back({chain[seg].x, ys.front()});
    if (seg + 1 >= chain.size()) seg = chain.size() - 2;
    for (size_t k = 1; k < ys.size(); ++k) {
      float y = ys[k];
      while (seg + 2 < chain.size() && chain[seg + 1].y < y - 0.125f) ++seg;
      const Vec2 &u = chain[seg], &v = chain[seg + 1];
      // Using a nearby corner as it is keeps the band's edge on the real outline and avoids
      // dividing by a height difference close to zero.
      if (std::fabs(u.y - y) < 0.125f) out.push_back({u.x, y});
      else if (std::fabs(v.y - y) < 0.125f) out.push_back({v.x, y});
      else out.push_back({u.x + (v.x - u.x) * ((y - u.y) / (v.y - u.y)), y});
    }
    return out;
  };
  std::vector<Vec2> sa = sample(a), sb = sample(b);
  auto colour = [&](Vec2 v) { return colourAt ? colourAt(v) : col; };
  // Each band is a four-sided piece between neighbouring heights, split into two triangles. At a
  // pointed top or bottom the two chains meet, so one of the triangles has no area. With a single
  // height left there is no band at all.
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    int v0 = AddVertex(sa[k], colour(sa[k])), v1 = AddVertex(sb[k], colour(sb[k]));
    int v2 = AddVertex(sb[k + 1], colour(sb[k + 1])), v3 = AddVertex(sa[k + 1], colour(sa[k + 1]));
    _indices.insert(_indices.end(), {v0, v1, v2, v0, v2, v3});
  }
  // Down chain a, back up chain b: the polygon's own winding, starting at the top.
  std::vector<Vec2> ring;
  ring.reserve(sa.size() + sb.size());
  for (const Vec2& v : sa) {
    if (ring.empty() || Vec2::Distance(ring.back(), v) > 1e-4f) ring.push_back(v);
  }
  for (size_t k = sb.size(); k-- > 0;) {
    const Vec2& v = sb[k];
    // Where the chains meet, the second one repeats points already in the ring, so both ends are
    // checked. The result can have fewer than three points for a very flat shape, which is why the
    // callers test its size.
    if (Vec2::Distance(ring.back(), v) > 1e-4f && Vec2::Distance(ring.front(), v) > 1e-4f) ring.push_back(v);
  }
  return ring;
}

void ShapeBatch::FillPath(std::span<const Vec2> local, bool convex, const Paint& paint, const Affine2D& t) {
  // The ring keeps each point twice: in pixels for geometry and in local units for the paint,
  // whose gradients are defined before the transform. Repeated points are dropped as they would
  // give edges without direction, and a ring with under three points or almost no area draws
  // nothing.
  std::vector<Vtx> ring;
  ring.reserve(local.size());
  for (const Vec2& p : local) {
    Vec2 px = t.Apply(p);
    if (!ring.empty() && Vec2::Distance(ring.back().pixel, px) < 1e-4f) continue;
    ring.push_back({px, p});
  }
  while (ring.size() > 1 && Vec2::Distance(ring.front().pixel, ring.back().pixel) < 1e-4f) ring.pop_back();
  if (ring.size() < 3) return;
  std::vector<Vec2> pixels(ring.size());
  for (size_t i = 0; i < ring.size(); ++i) pixels[i] = ring[i].pixel;
  float area = SignedArea2(pixels);
  if (std::fabs(area) < 1e-6f) return;

  const bool covered = CoversEdges();
  if (covered) Begin(nullptr, SDL_BLENDMODE_BLEND, true);
  else Begin(nullptr, paint.IsOpaque() ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  // Taken after Begin, so that it marks where this shape's triangles start even if the earlier
  // batch was just flushed. An opaque fill without coverage is copied instead of blended; its soft
  // edge then goes into a blended batch.
  const size_t firstIndex = _indices.size();
  int n = static_cast<int>(ring.size());
  if (paint.isSolid()) {
    SDL_Color col = ToSdlColor(paint.color());
    int base = static_cast<int>(_vertices.size());
    for (const Vtx& v : ring) AddVertex(v.pixel, col);
    if (convex) {
      // The corners added above serve the ear-clipped branch. Here they are taken off again before
      // any index refers to them, leaving the list as it was.
      _vertices.resize(static_cast<size_t>(base));  // bands make their own corners
      std::vector<Vec2> outline = FillConvexBands(pixels, col);
      if (covered) {
        if (outline.size() >= 3) AddCoveredShape(firstIndex, outline, col.a == 255, true, [col](Vec2) { return col; });
        return;
      }
      if (_antialias && outline.size() >= 3) {
        std::vector<Vtx> feather(outline.size());
        // A solid paint has the same colour everywhere, so any local point will do for the fringe.
        for (size_t i = 0; i < outline.size(); ++i) feather[i] = {outline[i], ring[0].local};
        Feather(feather, paint, SignedArea2(outline) > 0 ? 1.f : -1.f);
      }
      return;
    } else {
      for (int k : Triangulate(pixels)) _indices.push_back(base + k);
    }
  } else if (auto stops = convex ? VerticalStops(paint, t) : std::nullopt) {
    // Straight down the screen: bands cut at the stops carry the gradient exactly, in few triangles.
    Affine2D inv = t.Inverse();
    // Band corners are new points known just in pixels, so the colour is looked up by taking the
    // pixel back to local units. The inverse exists because VerticalStops has already refused a
    // transform with a determinant near zero.
    auto colourAt = [&](Vec2 px) { return ToSdlColor(paint.At(inv.Apply(px))); };
    std::vector<Vec2> outline = FillConvexBands(pixels, {}, *stops, colourAt);
    if (covered) {
      if (outline.size() >= 3) AddCoveredShape(firstIndex, outline, paint.IsOpaque(), false, colourAt);
      return;
    }
    if (_antialias && outline.size() >= 3) {
      std::vector<Vtx> feather(outline.size());
      for (size_t i = 0; i < outline.size(); ++i) feather[i] = {outline[i], inv.Apply(outline[i])};
      Feather(feather, paint, SignedArea2(outline) > 0 ? 1.f : -1.f);
    }
    return;
  } else if (convex) {
    // Concentric rings towards the centroid carry the gradient across the inside of the shape.
    constexpr int kRings = 6;
    Vtx c{{0, 0}, {0, 0}};
    for (const Vtx& v : ring) {
      c.pixel += v.pixel;
      c.local += v.local;
    }
    c.pixel = c.pixel / static_cast<float>(n);
    c.local = c.local / static_cast<float>(n);
    int centre = AddVertex(c.pixel, ToSdlColor(paint.At(c.local)));
    int prevBase = -1;
    for (int k = 1; k <= kRings; ++k) {
      float f = static_cast<float>(k) / kRings;
      int base = static_cast<int>(_vertices.size());
      for (const Vtx& v : ring) {
        Vec2 l = Vec2::Lerp(c.local, v.local, f);
        // The outer ring is the outline itself, bit for bit, so the feather meets it exactly.
        AddVertex(k == kRings ? v.pixel : Vec2::Lerp(c.pixel, v.pixel, f), ToSdlColor(paint.At(k == kRings ? v.local : l)));
      }
      for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        if (prevBase < 0) {
          _indices.insert(_indices.end(), {centre, base + i, base + j});
        } else {
          // Two triangles fill the gap between a ring's edge and the matching edge of the ring
          // inside it. Both rings have their points in the same order, so the same offset finds
          // the partner.
          _indices.insert(_indices.end(), {prevBase + i, base + i, base + j, prevBase + i, base + j, prevBase + j});
        }
      }
      prevBase = base;
    }
    if (covered) {
      Affine2D inv = t.Inverse();
      AddCoveredShape(firstIndex, pixels, paint.IsOpaque(), false, [&](Vec2 px) { return ToSdlColor(paint.At(inv.Apply(px))); });
      return;
    }
  } else {
    int base = static_cast<int>(_vertices.size());
    for (const Vtx& v : ring) AddVertex(v.pixel, ToSdlColor(paint.At(v.local)));
    for (int k : Triangulate(pixels)) _indices.push_back(base + k);
  }
  if (covered) {
    // The outline is the ring's own vertices, in order.
    std::vector<int> outline(static_cast<size_t>(n));
    // The ear-clipped branches add the ring last and triangulation adds no vertices, so the
    // outline is the final n of the list. With 12 vertices and n = 5 these are 7 to 11, and no
    // copies are needed.
    for (int i = 0; i < n; ++i) outline[static_cast<size_t>(i)] = static_cast<int>(_vertices.size()) - n + i;
    AddCoveredOutline(firstIndex, outline, paint.IsOpaque(), paint.isSolid());
    return;
  }
  if (_antialias) Feather(ring, paint, area > 0 ? 1.f : -1.f);
}

// Adds a fringe around an outline, running from the paint's colour at the edge to transparent one
// pixel outside. The sign is that of the ring's area and decides which side is outside; a wrong
// one would lay the fringe over the fill.
void ShapeBatch::Feather(std::span<const Vtx> input, const Paint& paint, float sign) {
  Begin(nullptr, SDL_BLENDMODE_BLEND);
  // SDL's software blending works on each triangle's bounding box, so a long slanted edge is cut
  // into short pieces: thin boxes instead of one box the size of the shape. Ours scans rows.
  const bool cutEdges = !DrawsDirectly(_renderer, nullptr, SDL_BLENDMODE_BLEND);
  std::vector<Vtx> ring;
  ring.reserve(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    const Vtx& a = input[i];
    const Vtx& b = input[(i + 1) % input.size()];
    ring.push_back(a);
    Vec2 d = b.pixel - a.pixel;
    // The shorter extent decides, since a level or upright edge already has a thin box. An edge
    // 120 across and 36 down is cut into 3 pieces, one 120 across and 0 down is left whole.
    int pieces = cutEdges ? static_cast<int>(std::min(std::fabs(d.x), std::fabs(d.y)) / 12.f) : 0;
    for (int k = 1; k < pieces; ++k) {
      float f = static_cast<float>(k) / static_cast<float>(pieces);
      ring.push_back({Vec2::Lerp(a.pixel, b.pixel, f), Vec2::Lerp(a.local, b.local, f)});
    }
  }
  int n = static_cast<int>(ring.size());
  std::vector<Vec2> normals(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    Vec2 d = Normalized(ring[static_cast<size_t>((i + 1) % n)].pixel - ring[static_cast<size_t>(i)].pixel);
    // Turns the edge's direction by a quarter towards the outside. With a positive sign an edge
    // running (1, 0) gets the normal (0, -1), and with a negative one (0, 1).
    normals[static_cast<size_t>(i)] = sign > 0 ? Vec2{d.y, -d.x} : Vec2{-d.y, d.x};
  }
  int base = static_cast<int>(_vertices.size());
  for (int i = 0; i < n; ++i) {
    const Vtx& v = ring[static_cast<size_t>(i)];
    Vec2 n0 = normals[static_cast<size_t>((i + n - 1) % n)], n1 = normals[static_cast<size_t>(i)];
    Vec2 nv = Normalized(n0 + n1);
    if (nv.Length() == 0) nv = n1;
    // Moving a corner along the averaged normal must be lengthened to keep the fringe one pixel
    // wide beside the edges. At a square corner the dot product is 0.707 and the corner moves 1.41
    // pixels; the floor of 0.5 stops sharp tips from shooting out.
    float scale = 1.f / std::max(Vec2::Dot(nv, n1), 0.5f);  // miter, capped at twice the width
    SDL_Color col = ToSdlColor(paint.At(v.local));
    AddVertex(v.pixel, col);
    AddVertex(v.pixel + nv * (kFeather * scale), WithAlpha(col, 0));
  }
  for (int i = 0; i < n; ++i) {
    int j = (i + 1) % n;
    // Ring point i owns vertices 2i on the outline and 2i + 1 outside it, counted from base. The
    // base was read after Begin, which may have emptied the list.
    int a = base + 2 * i, ao = a + 1, b = base + 2 * j, bo = b + 1;
    _indices.insert(_indices.end(), {a, b, bo, a, bo, ao});
  }
}

void ShapeBatch::FillRect(const RectF& r, const Paint& paint, const Affine2D& t) {
  // The first argument tells shapes apart in the memo, 1 to 6 across the fill and stroke methods.
  // A new memoised shape needs a number of its own, or it would recall another shape's triangles
  // for the same values.
  Memoised(1, r, 0, 0, paint, t, [&] {
    const Vec2 pts[4] = {{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}};
    FillPath(pts, true, paint, t);
  });
}

void ShapeBatch::FillRoundedRect(const RectF& r, float radius, const Paint& paint, const Affine2D& t) {
  Memoised(2, r, radius, 0, paint, t, [&] {
    // Curves are divided according to their size on screen, so the transform's largest scale goes
    // in. A small circle that is drawn enlarged still gets enough points.
    auto pts = RoundedRectPath(r, radius, t.MaxScale());
    FillPath(pts, true, paint, t);
  });
}

void ShapeBatch::FillEllipse(Vec2 center, Vec2 radii, const Paint& paint, const Affine2D& t) {
  // Centre and radii travel in the rectangle's four fields simply to enter the key; they are not a
  // real rectangle. The kind keeps them from being mistaken for one.
  Memoised(3, {center.x, center.y, radii.x, radii.y}, 0, 0, paint, t, [&] {
    auto pts = EllipsePath(center, radii, t.MaxScale());
    FillPath(pts, true, paint, t);
  });
}

void ShapeBatch::FillPolygon(std::span<const Vec2> points, const Paint& paint, const Affine2D& t) {
  // Convex outlines take the cheaper fan; anything else is ear-clipped.
  bool convex = points.size() >= 3;
  float sign = 0;
  for (size_t i = 0, n = points.size(); i < n && convex; ++i) {
    Vec2 a = points[i], b = points[(i + 1) % n], c = points[(i + 2) % n];
    // The cross product's sign gives the direction of the turn at b. Points on a straight line
    // give nearly zero and are skipped, the first real turn sets the direction, and a later turn
    // the other way makes the shape non-convex.
    float cr = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    if (std::fabs(cr) < 1e-9f) continue;
    if (sign == 0) sign = cr;
    else if ((cr > 0) != (sign > 0)) convex = false;
  }
  FillPath(points, convex, paint, t);
}

// ---------------------------------------------------------------- stroked shapes

void ShapeBatch::StrokePath(std::span<const Vec2> local, float width, bool closed, const Paint& paint,
                            const Affine2D& t) {
  // Builds a band of constant width along the path: points are cleaned and cut, every segment gets
  // a normal, every point an offset to both sides, and the sides are joined by triangles. Joints
  // are mitred and open ends are cut square at the end points.
  std::vector<Vtx> pts;
  pts.reserve(local.size());
  for (const Vec2& p : local) {
    Vec2 px = t.Apply(p);
    if (!pts.empty() && Vec2::Distance(pts.back().pixel, px) < 1e-4f) continue;
    pts.push_back({px, p});
  }
  if (closed) {
    while (pts.size() > 2 && Vec2::Distance(pts.front().pixel, pts.back().pixel) < 1e-4f) pts.pop_back();
  }
  if (pts.size() < 2 || width <= 0) return;
  // Two points cannot enclose anything, so a closed path shrunk to that is drawn as a single open
  // segment instead of there and back.
  if (closed && pts.size() < 3) closed = false;
  {
    // Long slanted segments are cut short, for the same bounding-box reason as in Feather.
    const bool cutEdges = !DrawsDirectly(_renderer, nullptr, SDL_BLENDMODE_BLEND);
    std::vector<Vtx> cut;
    cut.reserve(pts.size());
    size_t segCount = closed ? pts.size() : pts.size() - 1;
    for (size_t i = 0; i < pts.size(); ++i) {
      cut.push_back(pts[i]);
      // On an open path the last point starts no segment. Without this test the cut would add
      // points on the way back to the beginning.
      if (i >= segCount) continue;
      const Vtx& a = pts[i];
      const Vtx& b = pts[(i + 1) % pts.size()];
      Vec2 d = b.pixel - a.pixel;
      int pieces = cutEdges ? static_cast<int>(std::min(std::fabs(d.x), std::fabs(d.y)) / 12.f) : 0;
      for (int k = 1; k < pieces; ++k) {
        float f = static_cast<float>(k) / static_cast<float>(pieces);
        cut.push_back({Vec2::Lerp(a.pixel, b.pixel, f), Vec2::Lerp(a.local, b.local, f)});
      }
    }
    pts = std::move(cut);
  }
  int n = static_cast<int>(pts.size());

  float det = std::fabs(t.a * t.d - t.b * t.c);
  // The width is given in local units and scaled by the square root of the area scale. Under a
  // scale of 2 by 8 that is 4, so a width of 1 gives a half width of 2 pixels whichever way a
  // segment runs.
  float hw = width * 0.5f * std::sqrt(det);
  float coverage = 1.f;
  if (hw < 0.5f) {  // hairlines: keep one pixel wide and fade by how much of it they cover
    coverage = hw * 2.f;
    hw = 0.5f;
  }
  int segs = closed ? n : n - 1;
  std::vector<Vec2> segNormals(static_cast<size_t>(segs));
  for (int s = 0; s < segs; ++s) {
    Vec2 d = Normalized(pts[static_cast<size_t>((s + 1) % n)].pixel - pts[static_cast<size_t>(s)].pixel);
    segNormals[static_cast<size_t>(s)] = {-d.y, d.x};
  }
  std::vector<Vec2> offsets(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    bool hasPrev = closed || i > 0, hasNext = closed || i < n - 1;
    // A joint uses the segment before and the one after, wrapping round on a closed path. The ends
    // of an open path have one neighbour and take its normal for both, which makes the offset
    // perpendicular there.
    Vec2 n0 = hasPrev ? segNormals[static_cast<size_t>((i + segs - 1) % segs)] : segNormals[0];
    Vec2 n1 = hasNext ? segNormals[static_cast<size_t>(i % segs)] : segNormals[static_cast<size_t>(segs - 1)];
    Vec2 nv = Normalized(n0 + n1);
    if (nv.Length() == 0) nv = n1;
    // A right-angle joint has a dot product of 0.707 and moves its corners out by 1.41 half
    // widths, which keeps the sides parallel to the segments. Below 0.25 the limit applies and the
    // sharp tip is held at four.
    float scale = 1.f / std::max(Vec2::Dot(nv, n1), 0.25f);  // miter limit 4
    offsets[static_cast<size_t>(i)] = nv * scale;
  }

  // A faded hairline has to be blended even if its paint is opaque.
  bool opaque = paint.IsOpaque() && coverage >= 1.f;
  const bool covered = CoversEdges();
  if (covered) Begin(nullptr, SDL_BLENDMODE_BLEND, true);
  else Begin(nullptr, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  const size_t firstIndex = _indices.size();
  std::vector<SDL_Color> colours(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) colours[static_cast<size_t>(i)] = WithAlpha(ToSdlColor(paint.At(pts[static_cast<size_t>(i)].local)), coverage);
  int base = static_cast<int>(_vertices.size());
  for (int i = 0; i < n; ++i) {
    Vec2 p = pts[static_cast<size_t>(i)].pixel, o = offsets[static_cast<size_t>(i)];
    AddVertex(p + o * hw, colours[static_cast<size_t>(i)]);
    AddVertex(p - o * hw, colours[static_cast<size_t>(i)]);
  }
  for (int s = 0; s < segs; ++s) {
    int a = base + 2 * s, b = base + 2 * ((s + 1) % n);
    // Point i owns vertex 2i on the normal's side and 2i + 1 on the other, so these two triangles
    // fill the segment from side to side.
    _indices.insert(_indices.end(), {a, b, b + 1, a, b + 1, a + 1});
  }
  if (covered) {
    // Closed: the two sides as loops running opposite ways, so the middle winds to nothing.
    // Open: along one side and back along the other.
    std::vector<int> outline;
    // With base 0, a closed path of three points gives 0, 2, 4, -1, 5, 3, 1, where -1 ends the
    // first loop. An open path of two points gives 0, 2, 3, 1, one loop around the line.
    outline.reserve(static_cast<size_t>(2 * n + 1));
    for (int i = 0; i < n; ++i) outline.push_back(base + 2 * i);
    if (closed) outline.push_back(-1);
    for (int i = n; i-- > 0;) outline.push_back(base + 2 * i + 1);
    AddCoveredOutline(firstIndex, outline, opaque, paint.isSolid());
    return;
  }
  if (!_antialias) return;

  Begin(nullptr, SDL_BLENDMODE_BLEND);
  // The base is read again because Begin may have flushed the body and emptied the lists. The body
  // is added first and the soft strips follow, sharing its edge positions exactly.
  base = static_cast<int>(_vertices.size());
  for (int i = 0; i < n; ++i) {
    Vec2 p = pts[static_cast<size_t>(i)].pixel, o = offsets[static_cast<size_t>(i)];
    SDL_Color c = colours[static_cast<size_t>(i)];
    // Four vertices per point go from transparent to full on one side and from full to transparent
    // on the other. The middle pair is not joined by triangles, as the body already covers that
    // part and a translucent line would be blended twice.
    AddVertex(p + o * (hw + kFeather), WithAlpha(c, 0));
    AddVertex(p + o * hw, c);
    AddVertex(p - o * hw, c);
    AddVertex(p - o * (hw + kFeather), WithAlpha(c, 0));
  }
  for (int s = 0; s < segs; ++s) {
    int a = base + 4 * s, b = base + 4 * ((s + 1) % n);
    _indices.insert(_indices.end(), {a, b, b + 1, a, b + 1, a + 1});
    _indices.insert(_indices.end(), {a + 2, b + 2, b + 3, a + 2, b + 3, a + 3});
  }
}

void ShapeBatch::StrokeRect(const RectF& r, float width, const Paint& paint, const Affine2D& t) {
  Memoised(4, r, 0, width, paint, t, [&] {
    const Vec2 pts[4] = {{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}};
    StrokePath(pts, width, true, paint, t);
  });
}

void ShapeBatch::StrokeRoundedRect(const RectF& r, float radius, float width, const Paint& paint,
                                   const Affine2D& t) {
  Memoised(5, r, radius, width, paint, t, [&] {
    auto pts = RoundedRectPath(r, radius, t.MaxScale());
    StrokePath(pts, width, true, paint, t);
  });
}

void ShapeBatch::StrokeEllipse(Vec2 center, Vec2 radii, float width, const Paint& paint, const Affine2D& t) {
  Memoised(6, {center.x, center.y, radii.x, radii.y}, 0, width, paint, t, [&] {
    auto pts = EllipsePath(center, radii, t.MaxScale());
    StrokePath(pts, width, true, paint, t);
  });
}

void ShapeBatch::StrokePolyline(std::span<const Vec2> points, float width, bool closed, const Paint& paint,
                                const Affine2D& t) {
  // Goes straight to the stroke without the memo, whose key has no room for a list of points.
  // FillPolygon does the same for fills.
  StrokePath(points, width, closed, paint, t);
}

// ---------------------------------------------------------------- images

void ShapeBatch::DrawTextureQuad(Texture& texture, const Vec2 corners[4], const RectF& uv, Color tint,
                                 const Affine2D& t) {
  SDL_Texture* st = texture.GetSdlTexture(_renderer);
  // Without an SDL texture for this renderer the quad is left out.
  if (st) DrawSdlTexture(st, corners, uv, tint, t);
}

void ShapeBatch::DrawSdlTexture(SDL_Texture* texture, const Vec2 corners[4], const RectF& uv, Color tint,
                                const Affine2D& t) {
  if (!texture || tint.a <= 0) return;
  // Pieces of [start, start + length] cut at whole numbers, so a scrolled texture repeats.
  struct Piece {
    float s0, s1, u0, u1;
  };
  auto split = [](float start, float length, std::vector<Piece>& out) {
    out.clear();
    if (length == 0) return;
    // A negative length mirrors the picture, so the limits are sorted while start and length keep
    // their direction. Start 1 with length -1 stays in one tile and yields u from 1 down to 0.
    float lo = std::min(start, start + length), hi = std::max(start, start + length);
    float k0 = std::floor(lo + 1e-4f);
    if (hi - k0 <= 1.f + 1e-4f) {  // one tile, the common case
      out.push_back({0, 1, start - k0, start + length - k0});
      return;
    }
    for (float k = k0; k < hi - 1e-4f && out.size() < 64; k += 1.f) {
      float a = std::max(lo, k), b = std::min(hi, k + 1.f);
      // Each piece gets its share of the quad as well as its texture range. Start 0.25 with length
      // 2 gives three: 0 to 0.375 showing 0.25 to 1, 0.375 to 0.875 showing a full tile, and 0.875
      // to 1 showing 0 to 0.25. At most 64 pieces are made per axis.
      float sa = (a - start) / length, sb = (b - start) / length;
      out.push_back({sa, sb, a - k, b - k});
    }
  };
  std::vector<Piece> us, vs;
  split(uv.x, uv.width, us);
  split(uv.y, uv.height, vs);
  if (us.empty() || vs.empty()) return;

  Begin(texture, SDL_BLENDMODE_BLEND);
  SDL_Color col = ToSdlColor(tint);
  auto at = [&](float s, float v) {
    // The corners run around the quad from the top left: 0 and 1 are the top edge, 3 and 2 the
    // bottom one. Blending along both edges and then between them also works for quads that are
    // not rectangles.
    Vec2 top = Vec2::Lerp(corners[0], corners[1], s), bottom = Vec2::Lerp(corners[3], corners[2], s);
    return t.Apply(Vec2::Lerp(top, bottom, v));
  };
  for (const Piece& pu : us) {
    for (const Piece& pv : vs) {
      // Pieces do not share vertices, because at a tile's seam the same position needs texture
      // coordinate 1 on one side and 0 on the other.
      int a = AddVertex(at(pu.s0, pv.s0), col, {pu.u0, pv.u0});
      int b = AddVertex(at(pu.s1, pv.s0), col, {pu.u1, pv.u0});
      int c = AddVertex(at(pu.s1, pv.s1), col, {pu.u1, pv.u1});
      int d = AddVertex(at(pu.s0, pv.s1), col, {pu.u0, pv.u1});
      _indices.insert(_indices.end(), {a, b, c, a, c, d});
    }
  }
}

void ShapeBatch::DrawImage(Texture& texture, const RectF& dst, Color tint, const Affine2D& t, const RectF& uv) {
  const Vec2 corners[4] = {{dst.x, dst.y}, {dst.xMax(), dst.y}, {dst.xMax(), dst.yMax()}, {dst.x, dst.yMax()}};
  DrawTextureQuad(texture, corners, uv, tint, t);
}

void ShapeBatch::DrawSlicedImage(const Sprite& sprite, const RectF& dst, Color tint, const Affine2D& t) {
  // The sprite must have a texture, since the pointer is used at once.
  Texture& tex = *sprite.texture();
  RectF uv = sprite.uvRect();
  const SpriteBorder& b = sprite.border();
  if (b.IsZero()) {
    DrawImage(tex, dst, tint, t, uv);
    return;
  }
  // Borders are in sprite pixels; the canvas shows 100 of them per unit, like the world.
  float k = 100.f / sprite.pixelsPerUnit();
  float l = b.left * k, r = b.right * k, top = b.top * k, bot = b.bottom * k;
  // Borders too big for the target are shrunk together in proportion. With 30 on the left, 30 on
  // the right and a width of 40 both become 20, and the middle column has no width left.
  float sx = (l + r) > dst.width && l + r > 0 ? dst.width / (l + r) : 1.f;
  float sy = (top + bot) > dst.height && top + bot > 0 ? dst.height / (top + bot) : 1.f;
  l *= sx, r *= sx, top *= sy, bot *= sy;
  const float xs[4] = {dst.x, dst.x + l, dst.xMax() - r, dst.xMax()};
  const float ys[4] = {dst.y, dst.y + top, dst.yMax() - bot, dst.yMax()};
  float tw = static_cast<float>(tex.width()), th = static_cast<float>(tex.height());
  // The cuts in the texture use the borders' original size, not the shrunk one, so a corner that
  // is squeezed still shows its whole picture.
  const float us[4] = {uv.x, uv.x + b.left / tw, uv.xMax() - b.right / tw, uv.xMax()};
  const float vs[4] = {uv.y, uv.y + b.top / th, uv.yMax() - b.bottom / th, uv.yMax()};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      // Empty cells are passed over, such as the edges of a sprite with borders on two sides
      // alone. The remaining cells share one texture and therefore one batch.
      if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
      DrawImage(tex, {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, tint, t,
                {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]});
    }
  }
}

void ShapeBatch::DrawTriangles(Texture* texture, std::span<const Vec2> positions, std::span<const Vec2> uvs,
                               std::span<const int> indices, Color tint, const Affine2D& t) {
  SDL_Texture* st = texture ? texture->GetSdlTexture(_renderer) : nullptr;
  if ((texture && !st) || tint.a <= 0) return;
  // A coordinate list whose length differs from the positions cannot be matched up, so the
  // triangles are filled with the plain tint. A texture that was given but cannot be had draws
  // nothing at all.
  bool textured = st && uvs.size() == positions.size();
  Begin(textured ? st : nullptr, !textured && tint.a >= 1.f ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_Color col = ToSdlColor(tint);
  int base = static_cast<int>(_vertices.size());
  // Every position is added whether a triangle uses it or not, so the caller's indices need just
  // the base added. No soft edge is made here.
  for (size_t i = 0; i < positions.size(); ++i) AddVertex(t.Apply(positions[i]), col, textured ? uvs[i] : Vec2{0, 0});
  int n = static_cast<int>(positions.size());
  // Indices left over after the last full group of three are ignored: seven indices make two
  // triangles.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    if (indices[i] < 0 || indices[i] >= n || indices[i + 1] < 0 || indices[i + 1] >= n || indices[i + 2] < 0 ||
        indices[i + 2] >= n) {
      continue;  // a bad index would read past the vertices
    }
    _indices.insert(_indices.end(), {base + indices[i], base + indices[i + 1], base + indices[i + 2]});
  }
}

}  // namespace tt
