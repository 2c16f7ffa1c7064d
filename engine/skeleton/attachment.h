#pragma once
// What a slot shows: a vector shape, a region of a texture, or a line of text, placed relative to
// the slot's bone. Shapes are turned into triangle meshes once at load, in bone space, so a frame
// only has to move their vertices by the bone's world transform.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/skeleton/affine2.h"

namespace tt {

enum class AttachmentType : uint8_t { Rect, RoundedRect, Ellipse, Polygon, Path, Image, Text, Hitbox };

// "rect", "roundrect", ... as written in skeleton files; nullptr-like empty view when unknown.
std::string_view AttachmentTypeName(AttachmentType type);
bool ParseAttachmentType(std::string_view name, AttachmentType* out);

enum class TextAlign : uint8_t { Left, Center, Right };

// Indexed triangles; positions in bone space. Images carry uvs across their region, 0..1 from the
// region's top-left corner, which the renderer maps into the texture.
struct AttachmentMesh {
  std::vector<Vec2> positions;
  std::vector<Vec2> uvs;
  std::vector<uint32_t> indices;
  bool empty() const { return indices.empty(); }
};

// One outline of a shape; polygons and closed paths are closed, open path pieces are not.
struct Contour {
  std::vector<Vec2> points;
  bool closed = true;
};

struct Attachment {
  std::string name;
  AttachmentType type = AttachmentType::Rect;

  // Placement in the bone's space.
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
  // Size of rects, ellipses, images and the hit box of text; radius of rounded corners.
  float width = 0, height = 0, radius = 0;
  // Polygon and hit-box corners, and path outlines, before placement.
  std::vector<Contour> contours;

  // Paint: a shape has a fill, a stroke or both.
  bool filled = false;
  Color fill = Color::White();
  bool stroked = false;
  Color stroke = Color::Black();
  float strokeWidth = 1;

  // Images: the texture by key and the region of it in pixels (whole texture when regionSet is false).
  std::string texture;
  bool regionSet = false;
  float regionX = 0, regionY = 0, regionWidth = 0, regionHeight = 0;
  Color tint = Color::White();

  // Text: drawn with its anchor at the placement point.
  std::string text;
  std::string font;
  float fontSize = 32;
  TextAlign align = TextAlign::Center;
  Color textColor = Color::White();

  // Built by BuildGeometry: placement as a transform, and the meshes in bone space.
  Affine2 local;
  AttachmentMesh fillMesh;
  AttachmentMesh strokeMesh;

  // Whether the attachment draws anything (hit boxes never do).
  bool visible() const { return type != AttachmentType::Hitbox; }
};

// Fills in local, fillMesh and strokeMesh from the attachment's fields. Returns false with a
// reason when the shape cannot be built (too few points, a degenerate outline).
bool BuildGeometry(Attachment& att, std::string* error);

// Reads SVG-style path data ("M 0 0 L 10 0 Q 20 10 10 20 Z"; M L H V C S Q T Z, absolute or
// relative) into contours, flattening curves. Returns false with a reason on bad data.
bool ParsePathData(std::string_view d, std::vector<Contour>* out, std::string* error);

// Ear-clipping triangulation of a simple polygon; indices are offset by base.
void TriangulatePolygon(const std::vector<Vec2>& points, uint32_t base, std::vector<uint32_t>* indices);

}  // namespace tt
