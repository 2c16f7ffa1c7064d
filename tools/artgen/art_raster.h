#pragma once
// A small vector rasteriser for the art generator: closed contours filled with the non-zero rule,
// antialiased exactly across x and with 16 sub-scanlines down y, painted with a colour or a
// gradient onto a straight-alpha RGBA picture.
#include <cstdint>
#include <string>
#include <vector>

namespace tt::art {

struct P2 {
  float x = 0, y = 0;
};

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

// x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct Xform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  P2 Apply(P2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Xform operator*(const Xform& o) const {  // o first, then this
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.tx + c * o.ty + tx,
            b * o.tx + d * o.ty + ty};
  }
  float Scale() const;  // the larger axis scale, for curve detail and stroke widths
  static Xform Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static Xform Scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Xform Rotate(float degrees);  // clockwise on the y-down picture
};

using Contour = std::vector<P2>;
struct Path {
  std::vector<Contour> contours;
  void Add(Contour c) { if (c.size() >= 3) contours.push_back(std::move(c)); }
  void Append(const Path& o) { contours.insert(contours.end(), o.contours.begin(), o.contours.end()); }
  Path Transformed(const Xform& t) const;
};

// Coverage 0..1 of a region of the picture.
struct Coverage {
  int x0 = 0, y0 = 0, w = 0, h = 0;
  std::vector<float> v;
  float At(int x, int y) const {
    if (x < x0 || y < y0 || x >= x0 + w || y >= y0 + h) return 0;
    return v[static_cast<size_t>(y - y0) * w + (x - x0)];
  }
  bool empty() const { return w <= 0 || h <= 0; }
};

// Path in picture pixels; the result is clipped to the picture.
Coverage Rasterize(const Path& path, int width, int height);
// Blurs coverage with three box passes of the radius (a soft shadow), growing the region.
Coverage Blur(const Coverage& c, float radius, int width, int height);
// Multiplies by another coverage (a clip).
void Intersect(Coverage& c, const Coverage& clip);

struct GradientStop {
  float t;
  Rgba color;
};
struct Paint {
  enum class Kind { Solid, Linear, Radial } kind = Kind::Solid;
  Rgba color{0, 0, 0, 1};
  P2 p0, p1;      // linear: from p0 to p1, in picture pixels
  P2 center;      // radial
  float radius = 1;
  std::vector<GradientStop> stops;
  float opacity = 1;
  Rgba At(float x, float y) const;
};

class Canvas {
 public:
  Canvas(int width, int height);
  int width() const { return _w; }
  int height() const { return _h; }
  // Source-over with the paint, weighted by coverage.
  void Fill(const Coverage& c, const Paint& paint);
  // Straight (not premultiplied) RGBA bytes.
  std::vector<uint8_t> Bytes() const;
  bool SavePng(const std::string& path, std::string* error) const;
  Rgba Pixel(int x, int y) const;  // straight alpha

 private:
  int _w, _h;
  std::vector<float> _px;  // premultiplied RGBA
};

// Outline pieces: round-joined segments of a polyline of this width, all wound alike so the
// non-zero fill is their union.
Path StrokePath(const Contour& points, float width, bool closed);

}  // namespace tt::art
