#pragma once
// A frame's drawing as the batches ShapeBatch sends (texture, blend, clip, triangles), kept so the
// next frame can tell which screen rectangles changed and draw only those, clipped to them.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/render/span_rasterizer.h"

namespace tt {

class Renderer;

class DisplayList {
 public:
  void Clear();
  bool empty() const { return _commands.empty(); }
  size_t size() const { return _commands.size(); }

  // drawnHere: the batch is drawn by our own rasteriser, which gives the same bytes clipped or not.
  // shapes and outline: a batch of covered shapes (their edges are told apart shape by shape).
  void Add(SDL_Texture* texture, SDL_BlendMode blend, const std::optional<SDL_Rect>& clip,
           std::span<const SDL_Vertex> vertices, std::span<const int> indices, bool drawnHere,
           std::span<const SpanRasterizer::CoveredShape> shapes = {}, std::span<const int> outline = {});

  // The pixels that can differ between this list and `before`, each drawn in order over the same
  // cleared screen, as a few rectangles inside screen (none when the two draw the same picture).
  // The first knownSame commands are known to match (SameLeadingCommands) and are not compared again.
  std::vector<SDL_Rect> ChangedSince(const DisplayList& before, const SDL_Rect& screen, size_t knownSame = 0) const;

  // How many commands, from the first, draw exactly what `before`'s do (and so the same pixels).
  size_t SameLeadingCommands(const DisplayList& before) const;

  // Draws every command in [first, last) that reaches into region, clipped to it (and to the
  // command's own clip).
  void Replay(Renderer& renderer, const SDL_Rect& region, size_t first = 0, size_t last = SIZE_MAX) const;

 private:
  struct Command {
    SDL_Texture* texture = nullptr;  // only used while it is alive, in the frame that recorded it
    uint64_t textureId = 0;          // compared across frames instead of the pointer
    int scaleMode = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    bool clipped = false;
    SDL_Rect clip{0, 0, 0, 0};
    uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    SDL_Rect bounds{0, 0, 0, 0};  // every pixel it can touch
    bool drawnHere = false;
    uint32_t firstShape = 0, shapeCount = 0, firstOutline = 0;  // covered shapes, when shapeCount > 0
    bool SameState(const Command& o) const {
      return textureId == o.textureId && scaleMode == o.scaleMode && blend == o.blend && clipped == o.clipped &&
             (!clipped || SDL_RectEquals(&clip, &o.clip)) && (shapeCount > 0) == (o.shapeCount > 0);
    }
  };
  bool SameShape(const Command& c, uint32_t s, const DisplayList& other, const Command& oc) const;
  bool SameCommand(const Command& c, const DisplayList& other, const Command& oc) const;
  const SDL_Vertex& VertexAt(const Command& c, uint32_t index) const {
    return _vertices[c.firstVertex + static_cast<uint32_t>(_indices[c.firstIndex + index])];
  }
  void AddCovered(SDL_BlendMode blend, const std::optional<SDL_Rect>& clip, std::span<const SDL_Vertex> vertices,
                  std::span<const int> indices, std::span<const SpanRasterizer::CoveredShape> shapes,
                  std::span<const int> outline);
  SDL_Rect TriangleBounds(const Command& c, uint32_t triangle) const;
  bool SameTriangle(const Command& c, uint32_t t, const DisplayList& other, const Command& oc) const;

  std::vector<Command> _commands;
  std::vector<SDL_Vertex> _vertices;
  std::vector<int> _indices;  // relative to the command's first vertex, already checked
  std::vector<SpanRasterizer::CoveredShape> _shapes;  // indices relative to the command's own lists
  std::vector<SDL_Rect> _shapeBounds;                 // every pixel each covered shape can touch
  std::vector<int> _outline;                          // relative to the command's first vertex, checked
};

}  // namespace tt
