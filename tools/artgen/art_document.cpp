/*
 * Turns JSON descriptions of pictures into painted canvases. Loading merges each picture with its
 * template and replaces the variables in its shapes, so drawing meets plain values. Rendering then
 * walks the shapes recursively, handing down a transform, a clip coverage and a depth; an outline
 * is flattened to points, moved into canvas pixels, rasterised, clipped and painted. Pictures used
 * by others are looked up by key while drawing, so they must be loaded before Render but may be
 * added in any order. Errors pick up the file, picture and shape path on their way out. Text
 * shares one font cache behind a mutex.
 */
#include "tools/artgen/art_document.h"

#include <SDL_ttf.h>

#include <cmath>
#include <fstream>
#include <mutex>
#include <sstream>

namespace tt::art {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr int kMaxDepth = 16;  // "use" and groups nest; a loop of uses is a fault, not a hang

// The fallback is for an absent field. One that is present with another type, null included, is an
// error, so a mistake in the source does not silently become the default.
float Num(const nlohmann::json& j, const char* name, float fallback) {
  auto it = j.find(name);
  if (it == j.end()) return fallback;
  if (!it->is_number()) throw ArtError(std::string("\"") + name + "\" is not a number");
  return it->get<float>();
}

// The 0 passed on is not used, as the field is known to be present by then.
float NeedNum(const nlohmann::json& j, const char* name) {
  if (!j.contains(name)) throw ArtError(std::string("\"") + name + "\" is missing");
  return Num(j, name, 0);
}

// minCount is a lower limit, and longer lists pass. An absent list also throws, so callers with an
// optional list test for it first.
std::vector<float> Nums(const nlohmann::json& j, const char* name, size_t minCount) {
  auto it = j.find(name);
  if (it == j.end() || !it->is_array()) throw ArtError(std::string("\"") + name + "\" must be a list of numbers");
  std::vector<float> out;
  for (auto& v : *it) {
    if (!v.is_number()) throw ArtError(std::string("\"") + name + "\" must be a list of numbers");
    out.push_back(v.get<float>());
  }
  if (out.size() < minCount) throw ArtError(std::string("\"") + name + "\" needs at least " + std::to_string(minCount) + " numbers");
  return out;
}

// Replaces "$name" strings (and "$name~k" colour shades) from the variables.
nlohmann::json Substitute(const nlohmann::json& j, const nlohmann::json& vars, int depth = 0) {
  // Counts steps from variable to variable, not the nesting of lists and objects. Two variables
  // that name each other end here instead of recursing without end.
  if (depth > 64) throw ArtError("variables nest too deeply");
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    // The dollar must come first and the whole string is the name, so "a $b" stays as it is, and
    // so does a lone "$".
    if (s.size() > 1 && s[0] == '$') {
      std::string name = s.substr(1), suffix;
      // "$fur~0.8" splits into the name "fur" and the suffix "~0.8".
      if (auto t = name.find('~'); t != std::string::npos) {
        suffix = name.substr(t);
        name.resize(t);
      }
      auto it = vars.find(name);
      if (it == vars.end()) throw ArtError("variable $" + name + " is not set");
      // The value may itself name variables, and it keeps its JSON type: a "$w" that holds 12
      // becomes a number that Num accepts.
      nlohmann::json v = Substitute(*it, vars, depth + 1);
      if (!suffix.empty()) {
        if (!v.is_string()) throw ArtError("$" + name + suffix + ": only colours take a shade");
        // The shade is appended as text and worked out later by ParseColor. Shades do not stack: a
        // variable holding "#abc~0.8" used as "$x~1.2" gives "#abc~0.8~1.2", which is refused as a
        // colour.
        return v.get<std::string>() + suffix;
      }
      return v;
    }
    return j;
  }
  if (j.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (auto& v : j) out.push_back(Substitute(v, vars, depth));
    return out;
  }
  if (j.is_object()) {
    nlohmann::json out = nlohmann::json::object();
    for (auto& [k, v] : j.items()) out[k] = Substitute(v, vars, depth);
    return out;
  }
  return j;
}

// The steps run in a fixed order, whatever the order of the fields in the source. Each new matrix
// is multiplied on the left and so acts after those before it.
Xform ReadTransform(const nlohmann::json& shape) {
  auto it = shape.find("transform");
  if (it == shape.end()) return {};
  const auto& t = *it;
  Xform x;
  float ox = 0, oy = 0;
  if (t.contains("origin")) {
    auto o = Nums(t, "origin", 2);
    ox = o[0];
    oy = o[1];
  }
  // Scale and rotate about the origin, then translate.
  x = Xform::Translate(-ox, -oy);
  if (auto s = t.find("scale"); s != t.end()) {
    // A single number scales both axes alike.
    if (s->is_number()) x = Xform::Scaling(s->get<float>(), s->get<float>()) * x;
    else {
      auto v = Nums(t, "scale", 2);
      x = Xform::Scaling(v[0], v[1]) * x;
    }
  }
  if (t.contains("rotate")) x = Xform::Rotate(Num(t, "rotate", 0)) * x;
  // Moves the origin back, so that point stays where it was. With origin [10, 0] and scale 2, the
  // point (15, 0) goes to 5, then 10, then 20.
  x = Xform::Translate(ox, oy) * x;
  if (t.contains("translate")) {
    auto v = Nums(t, "translate", 2);
    // Comes last, so the distance is not stretched or turned by this shape's own scale and
    // rotation.
    x = Xform::Translate(v[0], v[1]) * x;
  }
  return x;
}

// Coverages are in canvas pixels, so gradient positions are taken through xf to match; a plain
// colour needs no mapping.
Paint ReadPaint(const nlohmann::json& j, const Xform& xf, float opacity) {
  Paint p;
  p.opacity = opacity;
  if (j.is_string()) {
    p.color = ParseColor(j.get<std::string>());
    return p;
  }
  if (!j.is_object()) throw ArtError("a fill is a colour or a gradient object");
  auto stops = j.find("stops");
  if (stops == j.end() || !stops->is_array() || stops->size() < 2) throw ArtError("a gradient needs two stops or more");
  for (auto& s : *stops) {
    if (!s.is_array() || s.size() != 2 || !s[0].is_number() || !s[1].is_string())
      throw ArtError("a gradient stop is [t, \"#colour\"]");
    // Stops keep the order of the source.
    p.stops.push_back({s[0].get<float>(), ParseColor(s[1].get<std::string>())});
  }
  // If both "linear" and "radial" are given, linear wins.
  if (j.contains("linear")) {
    auto v = Nums(j, "linear", 4);
    p.kind = Paint::Kind::Linear;
    p.p0 = xf.Apply({v[0], v[1]});
    p.p1 = xf.Apply({v[2], v[3]});
  } else if (j.contains("radial")) {
    auto v = Nums(j, "radial", 3);
    p.kind = Paint::Kind::Radial;
    p.center = xf.Apply({v[0], v[1]});
    // A single scale factor applies to the radius, so a radial gradient stays round even where the
    // shape is stretched unevenly.
    p.radius = v[2] * xf.Scale();
  } else {
    throw ArtError("a gradient is \"linear\" or \"radial\"");
  }
  return p;
}

// Segments so the flat chords stay within 0.05 px of the true curve.
int ArcSegments(float radiusPx, float turnFraction) {
  // Avoids dividing by a zero or tiny radius; a dot this small needs no more than 4 sides.
  if (radiusPx <= 0.05f) return 4;
  // The angle one segment may span, which shrinks as the radius grows. For a full circle of 100
  // px: acos(1 - 0.0005) is about 0.0316, and 2 * pi / 0.0316 rounds up to 199 segments.
  float step = std::acos(std::max(-1.f, 1 - 0.05f / radiusPx));
  return std::clamp(static_cast<int>(std::ceil(2 * kPi * turnFraction / step)), 4, 1024);
}

// The points are in shape units, while detail, in pixels per unit, decides how many there are. The
// last point is not a copy of the first.
Contour EllipseContour(float cx, float cy, float rx, float ry, float detail) {
  // The larger radius sets the count, and 16 is the minimum so that small circles do not look
  // angular.
  int n = std::max(16, ArcSegments(std::max(rx, ry) * detail, 1));
  Contour c;
  for (int i = 0; i < n; ++i) {
    float a = 2 * kPi * i / n;
    c.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return c;
}

Contour RoundRectContour(float x, float y, float w, float h, float r, float detail) {
  // Limits the radius to half the shorter side. A 100 by 20 box with r 15 gets 10, which makes its
  // ends half circles.
  r = std::min({r, w * 0.5f, h * 0.5f});
  if (r <= 0) return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
  int steps = std::max(2, ArcSegments(r * detail, 0.25f));
  Contour c;
  // Adds a quarter turn with both end points. The straight sides come from joining one corner's
  // last point to the next one's first.
  auto corner = [&](float cx, float cy, float a0) {
    for (int i = 0; i <= steps; ++i) {
      float a = a0 + (kPi / 2) * i / steps;
      c.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
  };
  // With y pointing down, -pi/2 is straight up. The corners run top right, bottom right, bottom
  // left, top left, the same way round as the square-cornered case.
  corner(x + w - r, y + r, -kPi / 2);
  corner(x + w - r, y + h - r, 0);
  corner(x + r, y + h - r, kPi / 2);
  corner(x + r, y + r, kPi);
  return c;
}

// Absolute SVG-style commands: M L H V Q C Z.
Path ParsePathData(const std::string& d, float detail) {
  Path path;
  Contour cur;
  std::istringstream in(d);
  char cmd = 0;
  P2 pen, start;
  // Also takes the spaces and one comma after the number, so "10,20" and "10 20" read the same.
  auto num = [&]() {
    float v;
    if (!(in >> v)) throw ArtError("path data: a number is expected after '" + std::string(1, cmd) + "'");
    in >> std::ws;
    if (in.peek() == ',') in.get();
    return v;
  };
  // About one segment for every 4 px between the end points, within 6 to 64; a curve whose ends
  // are 100 px apart gets 25. The control points do not count towards the length.
  auto curveSteps = [&](P2 a, P2 b) { return std::clamp(static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) * detail / 4), 6, 64); };
  // Skips spaces before testing for the end, so trailing blanks are not taken for another command.
  while (in >> std::ws, in.peek() != EOF) {
    int c = in.peek();
    // A letter sets the command; a number instead repeats the last one, so "L 0 0 10 10" draws two
    // lines.
    if (std::isalpha(c)) {
      cmd = static_cast<char>(in.get());
      if (cmd == 'Z' || cmd == 'z') {
        path.Add(std::move(cur));
        // A moved-from vector has no promised content, so it is cleared before being filled again.
        cur.clear();
        // Closing puts the pen back where the contour began. The command stays Z, so a number
        // straight after it is refused as an unknown command.
        pen = start;
        continue;
      }
    } else if (!cmd) {
      throw ArtError("path data must start with a command");
    }
    switch (cmd) {
      case 'M':
        path.Add(std::move(cur));
        cur.clear();
        // Braces evaluate from left to right, which guarantees that x is read before y.
        pen = start = {num(), num()};
        cur.push_back(pen);
        // Further pairs after a move are lines: "M 0 0 10 0 10 10" gives one contour of three
        // points.
        cmd = 'L';
        break;
      case 'L': pen = {num(), num()}; cur.push_back(pen); break;
      case 'H': pen.x = num(); cur.push_back(pen); break;
      case 'V': pen.y = num(); cur.push_back(pen); break;
      case 'Q': {
        P2 c1{num(), num()}, e{num(), num()};
        int n = curveSteps(pen, e);
        // Starts at 1 because the pen's point is already in the contour, and ends at t = 1, which
        // is exactly e. From (0,0) by (5,10) to (10,0), the middle at t = 0.5 is (5,5).
        for (int i = 1; i <= n; ++i) {
          float t = static_cast<float>(i) / n, u = 1 - t;
          cur.push_back({u * u * pen.x + 2 * u * t * c1.x + t * t * e.x, u * u * pen.y + 2 * u * t * c1.y + t * t * e.y});
        }
        // Moved after the loop, as the formula needs the old pen for each point.
        pen = e;
        break;
      }
      case 'C': {
        P2 c1{num(), num()}, c2{num(), num()}, e{num(), num()};
        int n = curveSteps(pen, e);
        for (int i = 1; i <= n; ++i) {
          float t = static_cast<float>(i) / n, u = 1 - t;
          cur.push_back({u * u * u * pen.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * e.x,
                         u * u * u * pen.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * e.y});
        }
        pen = e;
        break;
      }
      // Catches lower-case letters too, Z aside, because relative commands are not supported.
      default: throw ArtError(std::string("path data: unknown command '") + cmd + "'");
    }
  }
  // A contour that was not closed with Z is kept as well.
  path.Add(std::move(cur));
  return path;
}

std::mutex gFontMutex;  // SDL_ttf is not thread-safe; pictures render on several threads

// The map owns the open fonts. Callers hold gFontMutex while they use it or a font taken from it.
std::map<std::pair<int, bool>, TTF_Font*>& Fonts() {
  static std::map<std::pair<int, bool>, TTF_Font*> fonts;
  return fonts;
}

// Opens each size and weight once. A failed open leaves a null entry behind, so the next request
// tries again.
TTF_Font* FontOfSize(int px, bool bold) {
  auto& f = Fonts()[{px, bold}];
  if (!f) {
    // Started on first use, so text can be drawn again even after CloseFonts has shut the library
    // down.
    if (!TTF_WasInit()) TTF_Init();
    const char* file = bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                            : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    f = TTF_OpenFont(file, px);
    if (!f) throw ArtError(std::string("cannot open the font ") + file + ": " + TTF_GetError());
  }
  return f;
}

// Takes just the anchor point and the scale from xf, so text moves and grows with its group but is
// not rotated.
Coverage TextCoverage(const nlohmann::json& shape, const Xform& xf, int width, int height) {
  std::string text = shape.value("text", "");
  std::lock_guard lock(gFontMutex);
  float scale = xf.Scale();
  // The font is opened at its final pixel size rather than stretched afterwards: size 24 at scale
  // 2 asks for 48. Below 4 px it is held at 4.
  int px = std::max(4, static_cast<int>(std::lround(NeedNum(shape, "size") * scale)));
  TTF_Font* font = FontOfSize(px, shape.value("weight", "bold") == "bold");
  Coverage cov;
  // SDL_ttf reports an error for text of zero width, so an empty string returns early with nothing
  // covered.
  if (text.empty()) return cov;
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) throw ArtError(std::string("cannot render text: ") + TTF_GetError());
  // Fixes the byte order, so the alpha is the fourth byte of each pixel whatever format SDL_ttf
  // returned.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  P2 at = xf.Apply({NeedNum(shape, "x"), NeedNum(shape, "y")});  // the baseline centre by default
  std::string align = shape.value("align", "center");
  float left = align == "left" ? at.x : align == "right" ? at.x - rgba->w : at.x - rgba->w * 0.5f;
  // The y in the source is the baseline, and the bitmap begins one ascent above it.
  float top = at.y - TTF_FontAscent(font);
  cov.x0 = static_cast<int>(std::lround(left));
  cov.y0 = static_cast<int>(std::lround(top));
  int x1 = std::min(width, cov.x0 + rgba->w), y1 = std::min(height, cov.y0 + rgba->h);
  // The columns and rows cut off at the left and top. A 20 px wide text at x0 = -5 skips 5
  // columns, starts at 0 and is 15 wide.
  int sx = std::max(0, -cov.x0), sy = std::max(0, -cov.y0);
  cov.x0 += sx;
  cov.y0 += sy;
  // Text lying wholly outside the canvas would give a negative size, so that becomes zero.
  cov.w = std::max(0, x1 - cov.x0);
  cov.h = std::max(0, y1 - cov.y0);
  cov.v.assign(static_cast<size_t>(cov.w) * cov.h, 0);
  const auto* pixels = static_cast<const uint8_t*>(rgba->pixels);
  for (int y = 0; y < cov.h; ++y)
    for (int x = 0; x < cov.w; ++x)
      cov.v[static_cast<size_t>(y) * cov.w + x] = pixels[(y + sy) * rgba->pitch + (x + sx) * 4 + 3] / 255.f;
  SDL_FreeSurface(rgba);
  return cov;
}
}  // namespace

// Fonts have to be closed before TTF_Quit, and the map is emptied so that no closed font is handed
// out later.
void CloseFonts() {
  std::lock_guard lock(gFontMutex);
  for (auto& [k, f] : Fonts())
    if (f) TTF_CloseFont(f);
  Fonts().clear();
  if (TTF_WasInit()) TTF_Quit();
}

Rgba ParseColor(const std::string& text) {
  std::string hex = text, shade;
  if (auto t = text.find('~'); t != std::string::npos) {
    hex = text.substr(0, t);
    shade = text.substr(t + 1);
  }
  auto bad = [&] { return ArtError("colour '" + text + "' is not #rgb, #rrggbb or #rrggbbaa"); };
  if (hex.empty() || hex[0] != '#' || hex.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) throw bad();
  auto byte = [&](size_t i, size_t n) {
    int v = std::stoi(hex.substr(i, n), nullptr, 16);
    // A single digit stands for itself doubled: "a" is 10, and 10 * 17 = 170, the same as "aa".
    return (n == 1 ? v * 17 : v) / 255.f;
  };
  Rgba c;
  // The sizes include the "#". Without alpha digits the colour is opaque.
  if (hex.size() == 4) c = {byte(1, 1), byte(2, 1), byte(3, 1), 1};
  else if (hex.size() == 7) c = {byte(1, 2), byte(3, 2), byte(5, 2), 1};
  else if (hex.size() == 9) c = {byte(1, 2), byte(3, 2), byte(5, 2), byte(7, 2)};
  else throw bad();
  if (!shade.empty()) {
    char* end = nullptr;
    float k = std::strtof(shade.c_str(), &end);
    // Refuses a shade with no number, with anything after the number, or below zero.
    if (end == shade.c_str() || *end || k < 0) throw bad();
    // Up to 1 the shade darkens towards black, above 1 it lightens towards white, and alpha is
    // left alone. A channel of 0.8 becomes 0.4 with ~0.5 and 0.8 + 0.2 * 0.5 = 0.9 with ~1.5; from
    // 2 on it is white.
    if (k <= 1) {
      c.r *= k;
      c.g *= k;
      c.b *= k;
    } else {
      float u = std::min(k - 1, 1.f);
      c.r += (1 - c.r) * u;
      c.g += (1 - c.g) * u;
      c.b += (1 - c.b) * u;
    }
  }
  return c;
}

// The result is in the shape's own units and the caller applies the transform. detail is the scale
// it will be drawn at and affects just the number of points on curves.
Path ShapeOutline(const nlohmann::json& s, float detail) {
  std::string type = s.value("type", "");
  Path p;
  if (type == "rect") {
    p.Add(RoundRectContour(NeedNum(s, "x"), NeedNum(s, "y"), NeedNum(s, "w"), NeedNum(s, "h"), Num(s, "r", 0), detail));
  } else if (type == "ellipse" || type == "circle") {
    // "r" serves for both radii, and "rx" or "ry" overrides it for one axis.
    float r = Num(s, "r", 0);
    p.Add(EllipseContour(NeedNum(s, "cx"), NeedNum(s, "cy"), Num(s, "rx", r), Num(s, "ry", r), detail));
  } else if (type == "polygon") {
    // Six numbers are three points, the fewest that enclose an area. An odd number left at the end
    // is ignored.
    auto v = Nums(s, "points", 6);
    Contour c;
    for (size_t i = 0; i + 1 < v.size(); i += 2) c.push_back({v[i], v[i + 1]});
    p.Add(std::move(c));
  } else if (type == "star") {
    float cx = NeedNum(s, "cx"), cy = NeedNum(s, "cy"), r = NeedNum(s, "r"), inner = Num(s, "inner", r * 0.45f);
    int n = static_cast<int>(Num(s, "points", 5));
    if (n < 3 || n > 64) throw ArtError("a star has 3 to 64 points");
    Contour c;
    for (int i = 0; i < 2 * n; ++i) {
      // Begins straight up and alternates the outer and the inner radius. Five points make ten
      // corners, 36 degrees apart.
      float a = -kPi / 2 + kPi * i / n, rr = i % 2 ? inner : r;
      c.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    p.Add(std::move(c));
  } else if (type == "wedge") {
    // An annular sector; angles in degrees, 0 straight up, clockwise.
    float cx = NeedNum(s, "cx"), cy = NeedNum(s, "cy"), r = NeedNum(s, "r"), r0 = Num(s, "inner", 0);
    float a0 = NeedNum(s, "a0"), a1 = NeedNum(s, "a1");
    // The share of a full turn sets the count, so a narrow wedge does not get as many points as a
    // circle.
    int n = std::max(4, ArcSegments(r * detail, std::fabs(a1 - a0) / 360.f));
    Contour c;
    auto at = [&](float deg, float rad) {
      // Taking off 90 degrees makes 0 point up. With radius 10 about (0,0), 0 degrees is (0,-10)
      // and 90 degrees is (10,0).
      float a = (deg - 90) * kPi / 180;
      return P2{cx + rad * std::cos(a), cy + rad * std::sin(a)};
    };
    // Runs along the outer arc, then back along the inner one, so a ring segment is a single
    // contour. Without an inner radius the centre point closes it.
    for (int i = 0; i <= n; ++i) c.push_back(at(a0 + (a1 - a0) * i / n, r));
    if (r0 > 0)
      for (int i = n; i >= 0; --i) c.push_back(at(a0 + (a1 - a0) * i / n, r0));
    else
      c.push_back({cx, cy});
    p.Add(std::move(c));
  } else if (type == "path") {
    if (!s.contains("d") || !s["d"].is_string()) throw ArtError("a path needs \"d\"");
    p = ParsePathData(s["d"].get<std::string>(), detail);
  } else {
    throw ArtError("unknown shape type '" + type + "'");
  }
  return p;
}

void ArtLibrary::AddFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) throw ArtError(path.string() + ": cannot be read");
  // Parsing without exceptions gives a discarded value on bad input, which can then be reported
  // with the file's name.
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded()) throw ArtError(path.string() + ": not valid JSON");
  AddDocument(doc, path.string());
}

// Adds the pictures one by one. If one fails, those before it stay in the library.
void ArtLibrary::AddDocument(const nlohmann::json& doc, const std::string& file) {
  if (!doc.is_object()) throw ArtError(file + ": an object with \"pictures\" is expected");
  nlohmann::json templates = doc.value("templates", nlohmann::json::object());
  nlohmann::json shared = doc.value("vars", nlohmann::json::object());
  auto pics = doc.find("pictures");
  if (pics == doc.end() || !pics->is_array()) throw ArtError(file + ": \"pictures\" must be a list");
  for (size_t i = 0; i < pics->size(); ++i) {
    const auto& pj = (*pics)[i];
    std::string where = file + ": pictures[" + std::to_string(i) + "]";
    try {
      if (!pj.is_object() || !pj.contains("key") || !pj["key"].is_string()) throw ArtError("no \"key\"");
      Picture pic;
      pic.key = pj["key"].get<std::string>();
      pic.file = file;
      where += " '" + pic.key + "'";
      nlohmann::json base = pj;
      // Variables are laid over one another: the document's first, then the template's defaults,
      // then the picture's own. If all three set "fur", the picture's value is used.
      nlohmann::json vars = shared;
      if (auto t = pj.find("template"); t != pj.end()) {
        if (!t->is_string() || !templates.contains(t->get<std::string>()))
          throw ArtError("unknown template " + t->dump());
        base = templates[t->get<std::string>()];
        const nlohmann::json defaults = base.value("vars", nlohmann::json::object());  // named: items() must not outlive it
        for (auto& [k, v] : defaults.items()) vars[k] = v;
        // A field of the picture replaces the template's whole field, so its own "shapes" are not
        // joined to the template's. "vars" is left out because it is merged name by name.
        for (auto& [k, v] : pj.items())
          if (k != "vars" && k != "template") base[k] = v;
      }
      const nlohmann::json own = pj.value("vars", nlohmann::json::object());
      for (auto& [k, v] : own.items()) vars[k] = v;
      // Read before any substitution, so size and view must be plain numbers and not variables.
      auto size = Nums(base, "size", 2);
      pic.width = static_cast<int>(size[0]);
      pic.height = static_cast<int>(size[1]);
      if (pic.width < 1 || pic.height < 1 || pic.width > 4096 || pic.height > 4096)
        throw ArtError("size must be 1 to 4096 pixels each way");
      // Unless a view is given, one drawing unit is one pixel.
      pic.viewW = static_cast<float>(pic.width);
      pic.viewH = static_cast<float>(pic.height);
      if (base.contains("view")) {
        auto v = Nums(base, "view", 2);
        if (v[0] <= 0 || v[1] <= 0) throw ArtError("view must be positive");
        pic.viewW = v[0];
        pic.viewH = v[1];
      }
      if (!base.contains("shapes") || !base["shapes"].is_array()) throw ArtError("\"shapes\" must be a list");
      // Done once here, so a variable that is not set is reported on loading and not while
      // drawing.
      pic.shapes = Substitute(base["shapes"], vars);
      // Keys are shared by all documents in the library, not just this one.
      if (_byKey.count(pic.key)) throw ArtError("the key is already used");
      // Stores the position the picture is about to take, so this must come before the push_back.
      _byKey[pic.key] = _pictures.size();
      _pictures.push_back(std::move(pic));
    } catch (const ArtError& e) {
      // Adds the place in the file, with the key once it has been read.
      throw ArtError(where + ": " + e.what());
    } catch (const nlohmann::json::exception& e) {
      throw ArtError(where + ": " + e.what());
    }
  }
}

// Returns null for an unknown key, which callers have to check.
const Picture* ArtLibrary::Find(const std::string& key) const {
  auto it = _byKey.find(key);
  return it == _byKey.end() ? nullptr : &_pictures[it->second];
}

Canvas ArtLibrary::Render(const Picture& pic) const {
  Canvas canvas(pic.width, pic.height);
  // Stretches the view over the canvas: a view of 100 by 100 on 200 by 200 pixels doubles each
  // length.
  Xform base = Xform::Scaling(pic.width / pic.viewW, pic.height / pic.viewH);
  DrawShapes(canvas, pic.shapes, base, nullptr, pic.file + ": '" + pic.key + "'", 0);
  return canvas;
}

// Draws in list order, so later shapes cover earlier ones. A null clip means no limit.
void ArtLibrary::DrawShapes(Canvas& canvas, const nlohmann::json& shapes, const Xform& xf, const Coverage* clip,
                            const std::string& where, int depth) const {
  // Groups, repeats and uses each add one level, so a picture that uses itself ends here.
  if (depth > kMaxDepth) throw ArtError(where + ": groups or uses nest too deeply (a picture using itself?)");
  for (size_t i = 0; i < shapes.size(); ++i)
    DrawShape(canvas, shapes[i], xf, clip, where + "/" + std::to_string(i), depth);
}

void ArtLibrary::DrawShape(Canvas& canvas, const nlohmann::json& s, const Xform& outer, const Coverage* clip,
                           const std::string& where, int depth) const {
  try {
    if (!s.is_object()) throw ArtError("a shape is an object");
    std::string type = s.value("type", "");
    // The shape's own transform acts first, then those of the groups around it.
    Xform xf = outer * ReadTransform(s);
    float opacity = Num(s, "opacity", 1);
    int W = canvas.width(), H = canvas.height();

    if (type == "group" || type == "repeat" || type == "use") {
      // Declared out here because innerClip may point at it while the children are drawn.
      Coverage clipCov;
      const Coverage* innerClip = clip;
      if (auto c = s.find("clip"); c != s.end()) {
        // The clip is in the group's own coordinates, so it moves and turns along with the group.
        clipCov = Rasterize(ShapeOutline(*c, xf.Scale()).Transformed(xf), W, H);
        // A nested clip can narrow the area but not widen it.
        if (clip) Intersect(clipCov, *clip);
        innerClip = &clipCov;
      }
      if (type == "group") {
        DrawShapes(canvas, s.at("shapes"), xf, innerClip, where, depth + 1);
      } else if (type == "repeat") {
        auto count = Nums(s, "count", 2), step = Nums(s, "step", 2);
        // Bounds the work of one repeat, since each copy draws the full list of shapes again.
        if (count[0] * count[1] > 20000) throw ArtError("too many copies");
        float stagger = Num(s, "stagger", 0);  // x offset of every other row (bricks, tiles)
        // Odd rows shift by the stagger: with step [20, 10] and stagger 10, the first copy of row
        // 1 is at (10, 10). The clip covers the whole grid and does not move with the copies.
        for (int y = 0; y < static_cast<int>(count[1]); ++y)
          for (int x = 0; x < static_cast<int>(count[0]); ++x)
            DrawShapes(canvas, s.at("shapes"), xf * Xform::Translate(x * step[0] + (y % 2) * stagger, y * step[1]),
                       innerClip, where, depth + 1);
      } else {
        const Picture* other = Find(s.value("picture", ""));
        if (!other) throw ArtError("no picture '" + s.value("picture", "") + "' to use");
        float x = NeedNum(s, "x"), y = NeedNum(s, "y"), w = NeedNum(s, "w"), h = NeedNum(s, "h");
        // Fit inside the box, keeping the other picture's proportions, centred.
        // "contain" (default) shows all of it; "cover" fills the box and crops the overflow.
        std::string mode = s.value("fit", "contain");
        if (mode != "contain" && mode != "cover") throw ArtError("fit is \"contain\" or \"cover\"");
        // A 200 by 200 picture in a 100 by 50 box gets 0.25 with "contain", 50 by 50 and 25 in
        // from the left. With "cover" it gets 0.5, 100 by 100 and starting 25 above the box.
        float k = mode == "cover" ? std::max(w / other->viewW, h / other->viewH) : std::min(w / other->viewW, h / other->viewH);
        Xform fit = Xform::Translate(x + (w - other->viewW * k) / 2, y + (h - other->viewH * k) / 2) * Xform::Scaling(k, k);
        // The used picture ends at its own edges, as its PNG would.
        Path frame;
        frame.Add({{0, 0}, {other->viewW, 0}, {other->viewW, other->viewH}, {0, other->viewH}});
        // The frame is in the used picture's units, so it goes through fit first and then through
        // this shape's transform.
        Coverage edges = Rasterize(frame.Transformed(xf * fit), W, H);
        if (mode == "cover") {
          Path box;
          box.Add({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
          Intersect(edges, Rasterize(box.Transformed(xf), W, H));
        }
        // The outer clip is folded into edges, since that is the only clip passed on below.
        if (innerClip) Intersect(edges, *innerClip);
        DrawShapes(canvas, other->shapes, xf * fit, &edges, where + " > '" + other->key + "'", depth + 1);
      }
      return;
    }

    Coverage fill;
    Path outline;
    if (type == "text") {
      fill = TextCoverage(s, xf, W, H);
    } else if (type == "line") {
      auto v = Nums(s, "points", 4);
      Contour c;
      // The points go to canvas pixels first, and the width is scaled to match.
      for (size_t i = 0; i + 1 < v.size(); i += 2) c.push_back(xf.Apply({v[i], v[i + 1]}));
      float width = Num(s, "strokeWidth", 1) * xf.Scale();
      fill = Rasterize(StrokePath(c, width, false), W, H);
      if (!s.contains("stroke")) throw ArtError("a line needs \"stroke\"");
      if (clip) Intersect(fill, *clip);
      canvas.Fill(fill, ReadPaint(s["stroke"], xf, opacity));
      // A line is finished here, so "fill" and "shadow" do not apply to it.
      return;
    } else {
      // The outline gets its points for the final scale before it is transformed, so enlarged
      // curves stay smooth.
      outline = ShapeOutline(s, xf.Scale()).Transformed(xf);
      fill = Rasterize(outline, W, H);
    }
    if (clip) Intersect(fill, *clip);
    Coverage strokeCov;
    // Text yields a coverage but no outline, so there is nothing to stroke.
    bool stroked = s.contains("stroke") && type != "text";
    if (stroked) {
      float width = Num(s, "strokeWidth", 2) * xf.Scale();
      Path stroke;
      // All contours go into one path that is painted once, so a translucent stroke does not
      // darken where two of them overlap.
      for (auto& c : outline.contours) stroke.Append(StrokePath(c, width, true));
      strokeCov = Rasterize(stroke, W, H);
      if (clip) Intersect(strokeCov, *clip);
    }
    if (auto sh = s.find("shadow"); sh != s.end()) {
      // The shadow of what is painted: the fill, or the outline alone when there is no fill.
      bool ofStroke = !s.contains("fill") && stroked;
      // The offset is scaled but not rotated, so shadows fall the same way on turned shapes.
      float dx = Num(*sh, "dx", 0) * xf.Scale(), dy = Num(*sh, "dy", 4) * xf.Scale();
      // A copy, because the coverage itself is still needed for painting in its own place.
      Coverage moved = ofStroke ? strokeCov : fill;
      moved.x0 += static_cast<int>(std::lround(dx));
      moved.y0 += static_cast<int>(std::lround(dy));
      Coverage blurred = Blur(moved, Num(*sh, "blur", 6) * xf.Scale(), W, H);
      // Clipped again, since the offset and the blur can spread past the area the shape was cut
      // to.
      if (clip) Intersect(blurred, *clip);
      Paint shadow;
      // The default is black at 0x40 of 255, about a quarter opaque.
      shadow.color = ParseColor(sh->value("color", "#00000040"));
      shadow.opacity = opacity;
      canvas.Fill(blurred, shadow);
    }
    // Painted after the shadow and before the stroke, so the stroke stays whole on top of both.
    if (auto f = s.find("fill"); f != s.end()) canvas.Fill(fill, ReadPaint(*f, xf, opacity));
    if (stroked) canvas.Fill(strokeCov, ReadPaint(s["stroke"], xf, opacity));
  } catch (const ArtError& e) {
    // An error from a nested shape already starts with this shape's path, as "a.json: 'k'/0/2:
    // ..." does for "a.json: 'k'/0". It passes unchanged, so the path is not repeated at each
    // level.
    if (std::string(e.what()).rfind(where, 0) == 0) throw;
    throw ArtError(where + ": " + e.what());
  } catch (const nlohmann::json::exception& e) {
    // The JSON library throws its own type, for instance when a group has no "shapes"; callers
    // then see ArtError for these as well.
    throw ArtError(where + ": " + e.what());
  }
}

}  // namespace tt::art
