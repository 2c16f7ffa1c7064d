#pragma once
// Untextured, vertex-coloured triangles drawn straight into a 32-bit ARGB surface, row by row over
// each triangle's own rows and spans (SDL's software path scans whole bounding boxes and blends
// through a temporary surface per triangle). Pixel centres decide coverage, left and top edges
// inclusive, so triangles that share an edge never cover a pixel twice.
#include <SDL.h>

#include <cstdint>
#include <span>

namespace tt {

class SpanRasterizer {
 public:
  struct Target {
    uint32_t* pixels = nullptr;  // ARGB8888
    int pitch = 0;               // pixels per row
    int width = 0, height = 0;
    SDL_Rect clip{0, 0, 0, 0};   // inclusive of its left and top, already inside the surface
  };

  // The surface's pixels when it is one this can draw into (ARGB8888, unlocked), clipped to clip
  // (null: the whole surface). Pixels is null otherwise.
  static Target ForSurface(SDL_Surface* surface, const SDL_Rect* clip);

  // blend: source over with straight alpha (colour by alpha, alpha accumulated), as SDL blends;
  // otherwise the colour is written as it is, alpha included.
  static void DrawTriangles(const Target& target, std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                            bool blend);

  static void DrawTriangle(const Target& target, const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c,
                           bool blend);
};

}  // namespace tt
