#pragma once
// Untextured, vertex-coloured triangles drawn straight into a 32-bit ARGB surface, row by row over
// each triangle's own rows and spans (SDL's software path scans whole bounding boxes and blends
// through a temporary surface per triangle). Pixel centres decide coverage, left and top edges
// inclusive, so triangles that share an edge never cover a pixel twice.
#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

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

  // A convex shape whose edges are covered analytically: pixels outside its inside but within a
  // pixel of its outline take the outline's colour with alpha falling with their distance, as a
  // 1-px feather ring would, without the ring's triangles.
  struct CoveredShape {
    uint32_t firstIndex = 0, indexCount = 0;      // its inside's triangles, in the batch's indices
    uint32_t firstOutline = 0, outlineCount = 0;  // its outline's vertices in order, in the outline list
    bool opaque = false;                          // the inside is stored, not blended
    // One colour throughout: the inside is filled from the outline itself (nonzero winding), and
    // the triangles are left to the other paths.
    bool solid = false;
    bool operator==(const CoveredShape&) const = default;
  };
  static void DrawCoveredShapes(const Target& target, std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                                std::span<const CoveredShape> shapes, std::span<const int> outline);

  // --- pictures
  // A number of our own for each SDL texture, kept on it: a new texture at a freed one's address
  // is told apart from it.
  static uint64_t TextureSerial(SDL_Texture* texture);
  // The pixels an uploaded texture was made from, so it can be drawn here too (32-bit, unlocked;
  // the surface must outlive the registration). Forget drops it before either goes.
  static void RegisterTexture(SDL_Texture* texture, SDL_Surface* pixels);
  static void ForgetTexture(SDL_Texture* texture);
  static bool CanDraw(SDL_Texture* texture);
  static bool ConstantTintPerTriangle(std::span<const SDL_Vertex> vertices, std::span<const int> indices);
  // Textured triangles, each tinted by its vertices' colour (a tint that varies across a triangle
  // is not drawn here: false, and nothing drawn). Linear textures are sampled bilinearly.
  static bool DrawTexturedTriangles(const Target& target, SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                                    std::span<const int> indices, bool blend);
};

}  // namespace tt
