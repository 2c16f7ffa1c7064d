/*
 * Turns an attachment's fields into triangles in bone space and reads path text into contours.
 * BuildGeometry makes or copies the outlines for the type, moves their points by the placement
 * transform, then hands them to AddFill and AddStroke, which append to the attachment's two
 * meshes. Fills go through TriangulatePolygon, while strokes become strips of quads. ParsePathData
 * is separate and produces flattened contours of the kind BuildGeometry reads. The stored contours
 * stay unplaced, so BuildGeometry can run again after a field changes.
 */
#include "engine/skeleton/attachment.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace tt {

namespace {

constexpr int kEllipseSegments = 40;
constexpr int kCornerSegments = 8;
constexpr float kCurveStep = 6;
constexpr int kMinCurveSegments = 4;
constexpr int kMaxCurveSegments = 64;
constexpr float kMiterLimit = 4;

struct TypeName {
  AttachmentType type;
  std::string_view name;
};
constexpr TypeName kTypeNames[] = {
    {AttachmentType::Rect, "rect"},       {AttachmentType::RoundedRect, "roundrect"},
    {AttachmentType::Ellipse, "ellipse"}, {AttachmentType::Polygon, "polygon"},
    {AttachmentType::Path, "path"},       {AttachmentType::Image, "image"},
    {AttachmentType::Text, "text"},       {AttachmentType::Hitbox, "hitbox"},
};

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Shoelace sum, with the modulo closing the outline. Counter-clockwise is positive with y up: the
// corners (-1,-1), (1,-1), (1,1), (-1,1) add 2 each, so the area is 4.
float SignedArea(const std::vector<Vec2>& p) {
  float area = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) area += Cross(p[i], p[(i + 1) % n]);
  return area * 0.5f;
}

// Compares which side of each edge p lies on. Mixed signs mean outside, so either winding works
// and a point on an edge counts as inside.
bool PointInTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  float d1 = Cross(b - a, p - a), d2 = Cross(c - b, p - b), d3 = Cross(a - c, p - c);
  bool neg = d1 < 0 || d2 < 0 || d3 < 0;
  bool pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

// A near-zero vector gives zero instead of a division by almost nothing; AddStroke relies on that
// to notice normals that cancel.
Vec2 Normalized(Vec2 v) {
  float len = v.Length();
  return len > 1e-9f ? v / len : Vec2{0, 0};
}

// Drops repeated points (and the closing repeat of a closed outline) that would make zero-length edges.
std::vector<Vec2> Deduplicated(const std::vector<Vec2>& pts, bool closed) {
  std::vector<Vec2> out;
  for (Vec2 p : pts)
    if (out.empty() || Vec2::Distance(out.back(), p) > 1e-6f) out.push_back(p);
  if (closed && out.size() > 1 && Vec2::Distance(out.front(), out.back()) <= 1e-6f) out.pop_back();
  return out;
}

// Lays a quad along each edge, with neighbouring quads sharing the vertex pair at their joint.
// Open ends are cut straight at the end point, without caps.
void AddStroke(const Contour& contour, float width, AttachmentMesh* mesh) {
  std::vector<Vec2> p = Deduplicated(contour.points, contour.closed);
  size_t n = p.size();
  if (n < 2 || width <= 0) return;
  float hw = width * 0.5f;
  bool closed = contour.closed && n >= 3;
  uint32_t base = static_cast<uint32_t>(mesh->positions.size());
  auto edgeNormal = [&](size_t from, size_t to) {
    Vec2 d = Normalized(p[to] - p[from]);
    return Vec2{-d.y, d.x};
  };
  // One inner and one outer vertex per point, offset along the mitred normal.
  for (size_t i = 0; i < n; ++i) {
    Vec2 normal;
    bool hasPrev = closed || i > 0, hasNext = closed || i + 1 < n;
    Vec2 nPrev = hasPrev ? edgeNormal((i + n - 1) % n, i) : Vec2{};
    Vec2 nNext = hasNext ? edgeNormal(i, (i + 1) % n) : Vec2{};
    float len = hw;
    if (hasPrev && hasNext) {
      // The bisector leans away from both edge normals, so it is lengthened by 1 / cosHalf to keep
      // the stroke's sides hw from the outline. At a right angle cosHalf is about 0.707 and the
      // length about 1.41 hw.
      Vec2 m = Normalized(nPrev + nNext);
      float cosHalf = Vec2::Dot(m, nNext);
      if (m.Length() < 1e-6f || cosHalf < 1.f / kMiterLimit) {
        // A hairpin turn: a long miter would spike, so cap it.
        m = m.Length() < 1e-6f ? nNext : m;
        len = hw * kMiterLimit;
        if (cosHalf > 1e-6f) len = std::min(len, hw / cosHalf);
      } else {
        len = hw / cosHalf;
      }
      normal = m;
    } else {
      normal = hasPrev ? nPrev : nNext;
    }
    mesh->positions.push_back(p[i] + normal * len);
    mesh->positions.push_back(p[i] - normal * len);
  }
  size_t segments = closed ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    // Vertices were pushed in pairs, so point i owns base + 2i and the one after it. The modulo
    // joins the last point of a closed outline to the first.
    uint32_t a = base + static_cast<uint32_t>(2 * i), b = base + static_cast<uint32_t>(2 * ((i + 1) % n));
    mesh->indices.insert(mesh->indices.end(), {a, a + 1, b, b, a + 1, b + 1});
  }
}

// Closes the outline even when the contour is open. Contours are triangulated one by one, so an
// outline inside another adds triangles and cuts no hole.
void AddFill(const Contour& contour, AttachmentMesh* mesh) {
  std::vector<Vec2> p = Deduplicated(contour.points, true);
  if (p.size() < 3) return;
  uint32_t base = static_cast<uint32_t>(mesh->positions.size());
  mesh->positions.insert(mesh->positions.end(), p.begin(), p.end());
  TriangulatePolygon(p, base, &mesh->indices);
}

// Counter-clockwise from the -x-y corner; the image uvs in BuildGeometry depend on this order.
std::vector<Vec2> RectOutline(float w, float h) {
  float hw = w * 0.5f, hh = h * 0.5f;
  return {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
}

std::vector<Vec2> RoundedRectOutline(float w, float h, float r) {
  float hw = w * 0.5f, hh = h * 0.5f;
  // Arcs may not overlap, so the radius stops at half the shorter side: 100 x 40 with radius 30
  // uses 20. Neighbouring arcs then meet in a repeated point, which Deduplicated drops later.
  r = std::clamp(r, 0.f, std::min(hw, hh));
  if (r <= 0) return RectOutline(w, h);
  std::vector<Vec2> out;
  const Vec2 centres[4] = {{hw - r, -hh + r}, {hw - r, hh - r}, {-hw + r, hh - r}, {-hw + r, -hh + r}};
  for (int corner = 0; corner < 4; ++corner) {
    float start = -90.f + 90.f * corner;
    for (int i = 0; i <= kCornerSegments; ++i) {
      float a = (start + 90.f * i / kCornerSegments) * kDeg2Rad;
      out.push_back(centres[corner] + Vec2{std::cos(a), std::sin(a)} * r);
    }
  }
  return out;
}

std::vector<Vec2> EllipseOutline(float w, float h) {
  std::vector<Vec2> out;
  out.reserve(kEllipseSegments);
  for (int i = 0; i < kEllipseSegments; ++i) {
    float a = 2 * kPi * i / kEllipseSegments;
    out.push_back({std::cos(a) * w * 0.5f, std::sin(a) * h * 0.5f});
  }
  return out;
}

// ---- path data

struct PathReader {
  std::string_view s;
  size_t pos = 0;
  void SkipSeparators() {
    while (pos < s.size() && (std::isspace(static_cast<unsigned char>(s[pos])) || s[pos] == ',')) ++pos;
  }
  bool AtNumber() {
    SkipSeparators();
    if (pos >= s.size()) return false;
    char c = s[pos];
    return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
  }
  // Finds the end of the number by hand, since path numbers may touch: "10-5" is 10 and -5, and
  // "1.5.5" is 1.5 and .5. A failure may leave pos advanced.
  bool Number(float* out) {
    if (!AtNumber()) return false;
    std::string token;
    size_t start = pos;
    if (s[pos] == '-' || s[pos] == '+') ++pos;
    bool dot = false, digits = false;
    while (pos < s.size()) {
      char c = s[pos];
      if (std::isdigit(static_cast<unsigned char>(c))) { digits = true; ++pos; }
      else if (c == '.' && !dot) { dot = true; ++pos; }
      else break;
    }
    // An e counts as an exponent only with a digit after it; otherwise pos goes back, so "2e"
    // reads as 2 and leaves the e.
    if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
      size_t save = pos++;
      if (pos < s.size() && (s[pos] == '-' || s[pos] == '+')) ++pos;
      if (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
        while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) ++pos;
      } else {
        pos = save;
      }
    }
    if (!digits) return false;
    token.assign(s.substr(start, pos - start));
    *out = std::strtof(token.c_str(), nullptr);
    return std::isfinite(*out);
  }
};

Vec2 CubicAt(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t) {
  float u = 1 - t;
  return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

}  // namespace

std::string_view AttachmentTypeName(AttachmentType type) {
  for (const auto& tn : kTypeNames)
    if (tn.type == type) return tn.name;
  return {};
}

bool ParseAttachmentType(std::string_view name, AttachmentType* out) {
  for (const auto& tn : kTypeNames)
    if (tn.name == name) { *out = tn.type; return true; }
  return false;
}

// Cuts off one convex, unobstructed corner at a time from a ring of point numbers until a triangle
// is left. From 3 points up, n points give n - 2 triangles, the fallback fan included.
void TriangulatePolygon(const std::vector<Vec2>& points, uint32_t base, std::vector<uint32_t>* indices) {
  size_t n = points.size();
  if (n < 3) return;
  std::vector<uint32_t> ring(n);
  bool ccw = SignedArea(points) >= 0;
  // Reverses clockwise input, so that a positive cross product below means a convex corner. Ring
  // values still name the original points.
  for (size_t i = 0; i < n; ++i) ring[i] = static_cast<uint32_t>(ccw ? i : n - 1 - i);
  auto at = [&](size_t k) { return points[ring[k]]; };
  size_t guard = 0;
  while (ring.size() > 3 && guard < n * n) {
    ++guard;
    bool clipped = false;
    size_t m = ring.size();
    for (size_t i = 0; i < m; ++i) {
      size_t ip = (i + m - 1) % m, in = (i + 1) % m;
      Vec2 a = at(ip), b = at(i), c = at(in);
      if (Cross(b - a, c - b) <= 0) continue;  // reflex or flat corner: not an ear
      bool blocked = false;
      for (size_t k = 0; k < m && !blocked; ++k) {
        if (k == ip || k == i || k == in) continue;
        Vec2 q = at(k);
        // A point in the same place as a corner would count as inside and block the ear, for
        // instance where an outline touches itself.
        if (q == a || q == b || q == c) continue;
        blocked = PointInTriangle(q, a, b, c);
      }
      if (blocked) continue;
      indices->insert(indices->end(), {base + ring[ip], base + ring[i], base + ring[in]});
      ring.erase(ring.begin() + static_cast<long>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // self-intersecting outline: fan the rest rather than drop it
  }
  // Also emits the last triangle of a normal run: three corners left give one turn of this loop.
  for (size_t i = 1; i + 1 < ring.size(); ++i)
    indices->insert(indices->end(), {base + ring[0], base + ring[i], base + ring[i + 1]});
}

// Contours are appended to out, and those read before an error stay there. The lambdas below keep
// cur at the pen position and contour at the outline being drawn.
bool ParsePathData(std::string_view d, std::vector<Contour>* out, std::string* error) {
  PathReader r{d};
  Vec2 cur, start, lastControl;
  char lastCmd = 0;
  // Null before the first move and after a Z, when drawing opens a new contour at cur. It points
  // into out, so begin sets it again after a push_back that may move the elements.
  Contour* contour = nullptr;
  auto fail = [&](std::string reason) {
    if (error) *error = std::move(reason) + " at character " + std::to_string(r.pos);
    return false;
  };
  auto begin = [&](Vec2 p) {
    out->push_back({{p}, false});
    contour = &out->back();
    start = cur = p;
  };
  auto lineTo = [&](Vec2 p) {
    if (!contour) begin(cur);
    contour->points.push_back(p);
    cur = p;
  };
  auto cubicTo = [&](Vec2 c1, Vec2 c2, Vec2 p) {
    if (!contour) begin(cur);
    // About one segment per few units of the control polygon: smooth at a level's full size,
    // cheap for small curves.
    float span = Vec2::Distance(cur, c1) + Vec2::Distance(c1, c2) + Vec2::Distance(c2, p);
    // Clamped before the cast: a curve spanning more than an int's worth of steps (or overflowing
    // to infinity) takes the most segments instead of an undefined conversion.
    const float steps = std::ceil(span / kCurveStep);
    // The negated test is also true for NaN. A span of 60 gives 10 steps; a span of 10 gives 2,
    // raised to 4.
    const int n = !(steps < float(kMaxCurveSegments)) ? kMaxCurveSegments : std::max(kMinCurveSegments, static_cast<int>(steps));
    for (int i = 1; i <= n; ++i) contour->points.push_back(CubicAt(cur, c1, c2, p, float(i) / n));
    lastControl = c2;
    cur = p;
  };
  size_t first = out->size();
  while (true) {
    r.SkipSeparators();
    if (r.pos >= d.size()) break;
    char cmd = d[r.pos];
    if (std::isalpha(static_cast<unsigned char>(cmd))) {
      ++r.pos;
    } else if (lastCmd && lastCmd != 'Z' && lastCmd != 'z') {
      // Repeated coordinates continue the last command; after a move they are lines.
      cmd = lastCmd == 'M' ? 'L' : lastCmd == 'm' ? 'l' : lastCmd;
    } else {
      return fail("expected a path command");
    }
    bool rel = std::islower(static_cast<unsigned char>(cmd));
    // Fixed for the whole command, so the three points of a relative c are offset from the same
    // pen position.
    Vec2 origin = rel ? cur : Vec2{};
    auto point = [&](Vec2* p) {
      float x, y;
      if (!r.Number(&x) || !r.Number(&y)) return false;
      *p = origin + Vec2{x, y};
      return true;
    };
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd)));
    Vec2 p, c1, c2;
    float v;
    switch (upper) {
      case 'M':
        if (!point(&p)) return fail("'M' needs x y");
        begin(p);
        break;
      case 'L':
        if (!point(&p)) return fail("'L' needs x y");
        lineTo(p);
        break;
      case 'H':
        if (!r.Number(&v)) return fail("'H' needs x");
        lineTo({rel ? cur.x + v : v, cur.y});
        break;
      case 'V':
        if (!r.Number(&v)) return fail("'V' needs y");
        lineTo({cur.x, rel ? cur.y + v : v});
        break;
      case 'C':
        if (!point(&c1) || !point(&c2) || !point(&p)) return fail("'C' needs x1 y1 x2 y2 x y");
        cubicTo(c1, c2, p);
        break;
      case 'S': {
        char prev = static_cast<char>(std::toupper(static_cast<unsigned char>(lastCmd)));
        // Mirrors the last control point through cur for a smooth join: cur (10,0) and control
        // (8,3) give (12,-3). After other commands there is nothing to mirror, so cur itself is
        // used.
        c1 = (prev == 'C' || prev == 'S') ? cur * 2 - lastControl : cur;
        if (!point(&c2) || !point(&p)) return fail("'S' needs x2 y2 x y");
        cubicTo(c1, c2, p);
        break;
      }
      case 'Q':
      case 'T': {
        Vec2 q;
        char prev = static_cast<char>(std::toupper(static_cast<unsigned char>(lastCmd)));
        if (upper == 'Q') {
          if (!point(&q) || !point(&p)) return fail("'Q' needs x1 y1 x y");
        } else {
          q = (prev == 'Q' || prev == 'T') ? cur * 2 - lastControl : cur;
          if (!point(&p)) return fail("'T' needs x y");
        }
        Vec2 from = cur;
        // The same curve as a cubic: its controls lie two thirds of the way to q. From (0,0) with
        // q (3,3) to (6,0) they are (2,2) and (4,2).
        cubicTo(from + (q - from) * (2.f / 3.f), p + (q - p) * (2.f / 3.f), p);
        // cubicTo stored the cubic's control; a following T must mirror the quadratic one.
        lastControl = q;
        break;
      }
      case 'Z':
        if (contour) {
          contour->closed = true;
          cur = start;
          contour = nullptr;
        }
        break;
      default:
        return fail(std::string("unsupported path command '") + cmd + "'");
    }
    // Holds the command as carried out, so after "M 0 0 10 0" it is L, not M.
    lastCmd = cmd;
  }
  if (out->size() == first) return fail("path has no points");
  return true;
}

// Clears both meshes first, so after a failure they are empty rather than stale.
bool BuildGeometry(Attachment& att, std::string* error) {
  att.local = Affine2::TRS(att.x, att.y, att.rotation, att.scaleX, att.scaleY);
  att.fillMesh = {};
  att.strokeMesh = {};
  auto fail = [&](const char* reason) {
    if (error) *error = reason;
    return false;
  };
  std::vector<Contour> outlines;
  switch (att.type) {
    case AttachmentType::Rect:
    case AttachmentType::Image:
      if (att.width <= 0 || att.height <= 0) return fail("width and height must be greater than 0");
      outlines.push_back({RectOutline(att.width, att.height), true});
      break;
    case AttachmentType::RoundedRect:
      if (att.width <= 0 || att.height <= 0) return fail("width and height must be greater than 0");
      if (att.radius < 0) return fail("radius must not be negative");
      outlines.push_back({RoundedRectOutline(att.width, att.height, att.radius), true});
      break;
    case AttachmentType::Ellipse:
      if (att.width <= 0 || att.height <= 0) return fail("width and height must be greater than 0");
      outlines.push_back({EllipseOutline(att.width, att.height), true});
      break;
    case AttachmentType::Polygon:
    case AttachmentType::Hitbox:
      for (const auto& c : att.contours) {
        if (Deduplicated(c.points, true).size() < 3) return fail("a polygon needs at least 3 distinct points");
        // Loops that cancel fail too: (0,0), (1,1), (1,0), (0,1) cross over to a signed area of 0.
        if (std::fabs(SignedArea(c.points)) < 1e-9f) return fail("the polygon has no area");
      }
      outlines = att.contours;
      for (auto& c : outlines) c.closed = true;
      break;
    case AttachmentType::Path:
      outlines = att.contours;
      break;
    case AttachmentType::Text:
      // Text is laid out by the renderer; its box (when sized) is only for hit tests.
      if (att.width > 0 && att.height > 0) {
        Contour box{RectOutline(att.width, att.height), true};
        for (auto& p : box.points) p = att.local.Apply(p);
        AddFill(box, &att.fillMesh);
      }
      return true;
  }
  // Placing the points before stroking keeps strokeWidth in bone units: scaleX 2 widens the shape
  // but not its line.
  for (auto& c : outlines)
    for (auto& p : c.points) p = att.local.Apply(p);

  // An image needs triangles to carry its texture and a hit box needs them for hit tests, whatever
  // filled says.
  bool fillIt = att.filled || att.type == AttachmentType::Image || att.type == AttachmentType::Hitbox;
  if (fillIt)
    for (const auto& c : outlines) AddFill(c, &att.fillMesh);
  if (att.type == AttachmentType::Image) {
    // Corners go -x-y, +x-y, +x+y, -x+y; texture rows run downwards.
    att.fillMesh.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  }
  if (att.stroked && att.type != AttachmentType::Hitbox)
    for (const auto& c : outlines) AddStroke(c, att.strokeWidth, &att.strokeMesh);
  return true;
}

}  // namespace tt
