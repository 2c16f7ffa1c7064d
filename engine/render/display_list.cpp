/*
 * Records draw calls, finds which parts of the screen differ from an earlier recording, and draws
 * commands again within a given region. Add copies geometry into shared buffers, and each command
 * keeps offsets into them, with its indices relative to its own first vertex. ChangedSince pairs
 * the commands of two lists by position, marks the tiles touched by differing old or new geometry
 * and turns them into rectangles; Replay takes one region at a time. Offsets hold until Clear
 * empties all the buffers together.
 */
#include "engine/render/display_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/renderer.h"
#include "engine/render/shape_batch.h"
#include "engine/render/span_rasterizer.h"

namespace tt {

namespace {

constexpr int kTile = 32;  // changed pixels are gathered on a grid of this many pixels

uint64_t TextureId(SDL_Texture* texture) { return SpanRasterizer::TextureSerial(texture); }

SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect r{0, 0, 0, 0};
  // Callers test for a zero size, so a miss gives a plain zero rectangle whatever SDL wrote to r.
  if (!SDL_IntersectRect(&a, &b, &r)) return {0, 0, 0, 0};
  return r;
}

// The pixels a set of points can reach, with a pixel to spare for edge rounding.
SDL_Rect PointBounds(const SDL_Vertex* const* v, size_t n) {
  // Reads v[0] unconditionally, so n must be at least 1.
  float x0 = v[0]->position.x, x1 = x0, y0 = v[0]->position.y, y1 = y0;
  for (size_t i = 1; i < n; ++i) {
    x0 = std::min(x0, v[i]->position.x), x1 = std::max(x1, v[i]->position.x);
    y0 = std::min(y0, v[i]->position.y), y1 = std::max(y1, v[i]->position.y);
  }
  // An infinite extreme has no integer value, so the box becomes one reaching about a million
  // pixels each way from the origin.
  if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) return {-(1 << 20), -(1 << 20), 1 << 21, 1 << 21};
  // Rounds outwards and adds the spare pixel: x from 10.3 to 20.2 gives 9 to 22, a width of 13.
  auto lo = [](float f) { return static_cast<int>(std::floor(std::max(f, -1e6f))) - 1; };
  auto hi = [](float f) { return static_cast<int>(std::ceil(std::min(f, 1e6f))) + 1; };
  return {lo(x0), lo(y0), hi(x1) - lo(x0), hi(y1) - lo(y0)};
}

}  // namespace

// Commands store offsets into the other buffers, so none of these may be emptied alone. The
// vectors keep their capacity for the next recording.
void DisplayList::Clear() {
  _commands.clear();
  _vertices.clear();
  _indices.clear();
  _shapes.clear();
  _shapeBounds.clear();
  _outline.clear();
}

void DisplayList::Add(SDL_Texture* texture, SDL_BlendMode blend, const std::optional<SDL_Rect>& clip,
                      std::span<const SDL_Vertex> vertices, std::span<const int> indices, bool drawnHere,
                      std::span<const SpanRasterizer::CoveredShape> shapes, std::span<const int> outline) {
  // Covered shapes take their own path, which ignores the texture and drawnHere arguments: such a
  // command has no texture and counts as drawn here.
  if (!shapes.empty()) {
    AddCovered(blend, clip, vertices, indices, shapes, outline);
    return;
  }
  Command c;
  c.drawnHere = drawnHere;
  // A borrowed pointer: the texture has to outlive the command if it is to be replayed.
  c.texture = texture;
  c.textureId = TextureId(texture);
  if (texture) {
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    // The scale mode belongs to the texture and can change later, so the one in force now is
    // copied into the command.
    SDL_GetTextureScaleMode(texture, &mode);
    c.scaleMode = static_cast<int>(mode);
  }
  c.blend = blend;
  c.clipped = clip.has_value();
  if (clip) c.clip = *clip;
  c.firstVertex = static_cast<uint32_t>(_vertices.size());
  c.firstIndex = static_cast<uint32_t>(_indices.size());
  _vertices.insert(_vertices.end(), vertices.begin(), vertices.end());
  c.vertexCount = static_cast<uint32_t>(vertices.size());
  const int n = static_cast<int>(vertices.size());
  bool any = false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Leftover indices that make no whole triangle are ignored: seven indices give two triangles.
  // Bounds grow from the kept triangles alone, so unused vertices do not widen them.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    int a = indices[i], b = indices[i + 1], d = indices[i + 2];
    if (a < 0 || b < 0 || d < 0 || a >= n || b >= n || d >= n) continue;  // never drawn
    _indices.insert(_indices.end(), {a, b, d});
    for (int k : {a, b, d}) {
      const SDL_FPoint& p = vertices[static_cast<size_t>(k)].position;
      if (!any) x0 = x1 = p.x, y0 = y1 = p.y, any = true;
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
  }
  c.indexCount = static_cast<uint32_t>(_indices.size()) - c.firstIndex;
  // Without a drawable triangle no command is stored, and the vertices just copied are taken back.
  // No indices were added.
  if (c.indexCount == 0) {
    _vertices.resize(c.firstVertex);
    return;
  }
  // Two opposite corners are enough for PointBounds to build the padded box.
  SDL_Vertex corners[2]{};
  corners[0].position = {x0, y0};
  corners[1].position = {x1, y1};
  const SDL_Vertex* pts[2] = {&corners[0], &corners[1]};
  c.bounds = PointBounds(pts, 2);
  if (c.clipped) c.bounds = Intersect(c.bounds, c.clip);
  _commands.push_back(c);
}

void DisplayList::AddCovered(SDL_BlendMode blend, const std::optional<SDL_Rect>& clip,
                             std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                             std::span<const SpanRasterizer::CoveredShape> shapes, std::span<const int> outline) {
  Command c;
  c.drawnHere = true;
  c.blend = blend;
  c.clipped = clip.has_value();
  if (clip) c.clip = *clip;
  c.firstVertex = static_cast<uint32_t>(_vertices.size());
  c.vertexCount = static_cast<uint32_t>(vertices.size());
  c.firstIndex = static_cast<uint32_t>(_indices.size());
  // Rounded down to whole triangles, so 8 indices count as 6.
  c.indexCount = static_cast<uint32_t>(indices.size() / 3 * 3);
  c.firstShape = static_cast<uint32_t>(_shapes.size());
  c.firstOutline = static_cast<uint32_t>(_outline.size());
  // Nothing has been appended yet, so this exit needs no rollback.
  if (vertices.empty() || c.indexCount == 0) return;
  _vertices.insert(_vertices.end(), vertices.begin(), vertices.end());
  // A bad index becomes vertex 0: a triangle or corner that draws nothing, yet keeps the places.
  const int n = static_cast<int>(vertices.size());
  for (uint32_t i = 0; i < c.indexCount; ++i) _indices.push_back(indices[i] >= 0 && indices[i] < n ? indices[i] : 0);
  for (int k : outline) _outline.push_back(k < n ? k : 0);  // -1 ends a loop
  bool any = false;
  for (const SpanRasterizer::CoveredShape& s : shapes) {
    // Shape ranges are relative to this command's indices and outline. The sums are made in 64
    // bits so that large values cannot wrap past the check. A skipped shape leaves its indices in
    // place, which keeps the other shapes' offsets right.
    if (s.firstIndex + static_cast<uint64_t>(s.indexCount) > c.indexCount ||
        s.firstOutline + static_cast<uint64_t>(s.outlineCount) > outline.size() || s.outlineCount == 0) {
      continue;
    }
    // Its outline holds it, its edge pixels reach a mitred feather's width past it.
    static thread_local std::vector<const SDL_Vertex*> pts;
    // The vector is reused between shapes and calls to save allocations, so it still holds the
    // previous points here.
    pts.clear();
    for (uint32_t k = 0; k < s.outlineCount; ++k) {
      const int vi = _outline[c.firstOutline + s.firstOutline + k];
      if (vi >= 0) pts.push_back(&vertices[static_cast<size_t>(vi)]);
    }
    if (pts.empty()) continue;
    SDL_Rect b = PointBounds(pts.data(), pts.size());
    b = {b.x - 2, b.y - 2, b.w + 4, b.h + 4};
    if (c.clipped) b = Intersect(b, c.clip);
    // The first accepted shape seeds the bounds; later ones are joined to it.
    SDL_Rect all = any ? c.bounds : b;
    if (any) SDL_UnionRect(&all, &b, &all);
    c.bounds = all;
    any = true;
    // Both lists grow in step: ChangedSince uses one index for a shape and its bounds.
    _shapes.push_back(s);
    _shapeBounds.push_back(b);
  }
  c.shapeCount = static_cast<uint32_t>(_shapes.size()) - c.firstShape;
  // With every shape rejected the three buffers shrink back to their starting sizes, as no command
  // will refer to the new data.
  if (c.shapeCount == 0) {
    _vertices.resize(c.firstVertex);
    _indices.resize(c.firstIndex);
    _outline.resize(c.firstOutline);
    return;
  }
  _commands.push_back(c);
}

// Compares vertex contents rather than index numbers, so vertices that only moved within the
// buffer still match. The index s must be below both commands' shape counts. Comparison is by
// bytes, so 0 and -0 differ, which merely costs a redraw.
bool DisplayList::SameShape(const Command& c, uint32_t s, const DisplayList& other, const Command& oc) const {
  const SpanRasterizer::CoveredShape &a = _shapes[c.firstShape + s], &b = other._shapes[oc.firstShape + s];
  // Equality here comes first because the loops below use a's counts to read b's ranges.
  if (!(a == b)) return false;
  for (uint32_t i = 0; i < a.indexCount; ++i) {
    if (std::memcmp(&VertexAt(c, a.firstIndex + i), &other.VertexAt(oc, b.firstIndex + i), sizeof(SDL_Vertex)) != 0) return false;
  }
  for (uint32_t k = 0; k < a.outlineCount; ++k) {
    const int ui = _outline[c.firstOutline + a.firstOutline + k], vi = other._outline[oc.firstOutline + b.firstOutline + k];
    // A negative entry ends a loop, so both outlines must break at the same places.
    if ((ui < 0) != (vi < 0)) return false;
    if (ui < 0) continue;
    const SDL_Vertex& u = _vertices[c.firstVertex + static_cast<uint32_t>(ui)];
    const SDL_Vertex& v = other._vertices[oc.firstVertex + static_cast<uint32_t>(vi)];
    if (std::memcmp(&u, &v, sizeof(SDL_Vertex)) != 0) return false;
  }
  return true;
}

// Here t counts triangles, so triangle 2 reads indices 6 to 8 of the command.
SDL_Rect DisplayList::TriangleBounds(const Command& c, uint32_t t) const {
  const SDL_Vertex* pts[3];
  for (uint32_t k = 0; k < 3; ++k) pts[k] = &_vertices[c.firstVertex + static_cast<uint32_t>(_indices[c.firstIndex + 3 * t + k])];
  SDL_Rect r = PointBounds(pts, 3);
  return c.clipped ? Intersect(r, c.clip) : r;
}

bool DisplayList::SameTriangle(const Command& c, uint32_t t, const DisplayList& other, const Command& oc) const {
  for (uint32_t k = 0; k < 3; ++k) {
    const SDL_Vertex& a = _vertices[c.firstVertex + static_cast<uint32_t>(_indices[c.firstIndex + 3 * t + k])];
    const SDL_Vertex& b = other._vertices[oc.firstVertex + static_cast<uint32_t>(other._indices[oc.firstIndex + 3 * t + k])];
    if (std::memcmp(&a, &b, sizeof(SDL_Vertex)) != 0) return false;
  }
  return true;
}

// Returns rectangles within the screen, or none when nothing changed. The caller vouches for the
// first knownSame commands, which are skipped unchecked: too high a value hides changes, while 0
// compares everything.
std::vector<SDL_Rect> DisplayList::ChangedSince(const DisplayList& before, const SDL_Rect& screen, size_t knownSame) const {
  // A pixel that no differing command (or triangle) touches sees the same draws in the same order
  // in both frames, so it comes out the same: only those touched need drawing again.
  const int cols = (screen.w + kTile - 1) / kTile, rows = (screen.h + kTile - 1) / kTile;
  if (cols <= 0 || rows <= 0) return {};
  // The grid rounds up: a 540 by 960 screen needs 17 by 30 tiles, the last column hanging 4 pixels
  // over the edge until the rectangles are cut to the screen.
  std::vector<uint8_t> dirty(static_cast<size_t>(cols) * rows, 0);
  bool anything = false;
  auto mark = [&](const SDL_Rect& r0) {
    SDL_Rect r = Intersect(r0, screen);
    if (r.w <= 0 || r.h <= 0) return;
    anything = true;
    // The last covered pixel, not the one after it, picks the end tile: x 0 with width 32 stays in
    // column 0, while x 30 with width 5 covers columns 0 and 1.
    int c0 = (r.x - screen.x) / kTile, c1 = (r.x + r.w - 1 - screen.x) / kTile;
    int r0i = (r.y - screen.y) / kTile, r1 = (r.y + r.h - 1 - screen.y) / kTile;
    for (int y = r0i; y <= r1; ++y) std::fill_n(dirty.begin() + static_cast<ptrdiff_t>(y) * cols + c0, c1 - c0 + 1, uint8_t{1});
  };
  // Pairing is by position, so a command inserted early shifts all later pairs, and these may be
  // marked although their content merely moved along.
  const size_t common = std::min(_commands.size(), before._commands.size());
  for (size_t i = std::min(knownSame, common); i < common; ++i) {
    const Command &now = _commands[i], &was = before._commands[i];
    if (!now.SameState(was)) {
      // Both places need drawing: the new one to show the command, the old one to uncover what lay
      // beneath it.
      mark(now.bounds);
      mark(was.bounds);
      continue;
    }
    if (now.shapeCount > 0) {
      // Shape by shape: a shape's edge pixels depend on all of its outline.
      const uint32_t sc = std::min(now.shapeCount, was.shapeCount);
      for (uint32_t s = 0; s < sc; ++s) {
        if (SameShape(now, s, before, was)) continue;
        mark(_shapeBounds[now.firstShape + s]);
        mark(before._shapeBounds[was.firstShape + s]);
      }
      // Shapes without a partner were added or removed, and either way their pixels change.
      for (uint32_t s = sc; s < now.shapeCount; ++s) mark(_shapeBounds[now.firstShape + s]);
      for (uint32_t s = sc; s < was.shapeCount; ++s) mark(before._shapeBounds[was.firstShape + s]);
      continue;
    }
    const uint32_t tn = now.indexCount / 3, tw = was.indexCount / 3, tc = std::min(tn, tw);
    for (uint32_t t = 0; t < tc; ++t) {
      if (SameTriangle(now, t, before, was)) continue;
      mark(TriangleBounds(now, t));
      mark(before.TriangleBounds(was, t));
    }
    for (uint32_t t = tc; t < tn; ++t) mark(TriangleBounds(now, t));
    for (uint32_t t = tc; t < tw; ++t) mark(before.TriangleBounds(was, t));
  }
  // The longer list's extra commands have nothing to compare with, so their whole bounds are
  // marked.
  for (size_t i = common; i < _commands.size(); ++i) mark(_commands[i].bounds);
  for (size_t i = common; i < before._commands.size(); ++i) mark(before._commands[i].bounds);
  if (!anything) return {};

  // Runs of dirty tiles along each tile row, grown downwards while the rows below repeat them.
  std::vector<SDL_Rect> out;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols;) {
      if (!dirty[static_cast<size_t>(y) * cols + x]) {
        ++x;
        continue;
      }
      int x1 = x;
      while (x1 < cols && dirty[static_cast<size_t>(y) * cols + x1]) ++x1;
      int y1 = y + 1;
      // A row joins only if its run spans exactly the same columns, with clean tiles or the grid's
      // edge on both sides. With tiles 2 to 4 dirty in rows 0 and 1 but 2 to 5 in row 2, the
      // rectangle covers two rows and row 2 starts its own.
      auto sameRun = [&](int yy) {
        for (int k = x; k < x1; ++k)
          if (!dirty[static_cast<size_t>(yy) * cols + k]) return false;
        return (x == 0 || !dirty[static_cast<size_t>(yy) * cols + x - 1]) &&
               (x1 == cols || !dirty[static_cast<size_t>(yy) * cols + x1]);
      };
      while (y1 < rows && sameRun(y1)) {
        // Tiles taken into this rectangle are cleared so that the scan does not emit them again
        // from their own row.
        std::fill_n(dirty.begin() + static_cast<ptrdiff_t>(y1) * cols + x, x1 - x, uint8_t{0});
        ++y1;
      }
      out.push_back(Intersect({screen.x + x * kTile, screen.y + y * kTile, (x1 - x) * kTile, (y1 - y) * kTile}, screen));
      x = x1;
    }
  }
  // SDL's clipped image draws sample differently from unclipped ones (a scaled picture shifts, a
  // one-pixel-wide one vanishes), so a region that reaches into an image takes all of it in.
  for (bool grown = true; grown;) {
    // Repeats until a pass changes nothing, since a region grown around one image may now reach
    // into another.
    grown = false;
    for (const Command& c : _commands) {
      if (!c.texture || c.drawnHere) continue;
      SDL_Rect b = Intersect(c.bounds, screen);
      if (b.w <= 0 || b.h <= 0) continue;
      for (SDL_Rect& r : out) {
        SDL_Rect both;
        // An image wholly inside the region needs no growth; skipping it is also what lets the
        // outer loop end.
        if (!SDL_IntersectRect(&r, &b, &both) || SDL_RectEquals(&both, &b)) continue;
        SDL_UnionRect(&r, &b, &r);
        grown = true;
      }
    }
  }
  // Pieces that now overlap are drawn once, as their common box.
  for (bool merged = true; merged;) {
    // Each pass joins one pair and starts over, because the larger box may now overlap a piece
    // already passed. Every join removes a rectangle, so this ends.
    merged = false;
    for (size_t i = 0; i < out.size() && !merged; ++i)
      for (size_t j = i + 1; j < out.size() && !merged; ++j) {
        if (!SDL_HasIntersection(&out[i], &out[j])) continue;
        SDL_UnionRect(&out[i], &out[j], &out[i]);
        out.erase(out.begin() + static_cast<ptrdiff_t>(j));
        merged = true;
      }
  }
  // Many small pieces cost a pass over the commands each: past a handful, their common box.
  if (out.size() > 12) {
    SDL_Rect all = out[0];
    for (const SDL_Rect& r : out) SDL_UnionRect(&all, &r, &all);
    out = {all};
  }
  return out;
}

// Stricter than the comparison in ChangedSince: index numbers and drawnHere must match as well as
// the vertices.
bool DisplayList::SameCommand(const Command& c, const DisplayList& other, const Command& oc) const {
  if (!c.SameState(oc) || c.drawnHere != oc.drawnHere || c.vertexCount != oc.vertexCount ||
      c.indexCount != oc.indexCount || c.shapeCount != oc.shapeCount) {
    return false;
  }
  // The counts are known equal by now, so both ranges have the same length. A stored command has
  // at least one vertex and one triangle, so the first elements exist.
  if (std::memcmp(&_vertices[c.firstVertex], &other._vertices[oc.firstVertex], sizeof(SDL_Vertex) * c.vertexCount) != 0 ||
      std::memcmp(&_indices[c.firstIndex], &other._indices[oc.firstIndex], sizeof(int) * c.indexCount) != 0) {
    return false;
  }
  for (uint32_t s = 0; s < c.shapeCount; ++s) {
    if (!SameShape(c, s, other, oc)) return false;
  }
  return true;
}

// The length of the matching prefix, which can serve as knownSame when ChangedSince is given the
// same earlier list. It stops at the first difference, even if later commands match again.
size_t DisplayList::SameLeadingCommands(const DisplayList& before) const {
  const size_t common = std::min(_commands.size(), before._commands.size());
  size_t i = 0;
  while (i < common && SameCommand(_commands[i], before, before._commands[i])) ++i;
  return i;
}

void DisplayList::Replay(Renderer& renderer, const SDL_Rect& region, size_t first, size_t last) const {
  SDL_Renderer* r = renderer.sdl();
  // A last beyond the end means all remaining commands.
  last = std::min(last, _commands.size());
  for (size_t i = first; i < last; ++i) {
    const Command& c = _commands[i];
    // The command's own clip still applies inside the region, and commands whose bounds miss the
    // result are skipped without touching the renderer.
    SDL_Rect clip = c.clipped ? Intersect(c.clip, region) : region;
    if (clip.w <= 0 || clip.h <= 0 || !SDL_HasIntersection(&c.bounds, &clip)) continue;
    SDL_RenderSetClipRect(r, &clip);
    // Indices and shape ranges are relative to the command, so each span starts at its first
    // element. The command keeps no outline length, so that span runs to the end of the buffer and
    // the shapes pick their parts from it.
    ShapeBatch::Submit(renderer, c.texture, c.blend,
                       std::span<const SDL_Vertex>(_vertices.data() + c.firstVertex, c.vertexCount),
                       std::span<const int>(_indices.data() + c.firstIndex, c.indexCount),
                       std::span<const SpanRasterizer::CoveredShape>(_shapes.data() + c.firstShape, c.shapeCount),
                       std::span<const int>(_outline.data() + c.firstOutline, _outline.size() - c.firstOutline));
  }
  // The clip is renderer state and would otherwise cut off whatever is drawn next.
  SDL_RenderSetClipRect(r, nullptr);
}

}  // namespace tt
