#pragma once
// Art sources (docs/art-format.md): pictures made of shapes, with templates and variables so a
// family of items is one drawing and a palette per item. Faults name the file, the picture and the
// shape, and are thrown as ArtError.
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/artgen/art_raster.h"

namespace tt::art {

class ArtError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Picture {
  std::string key;
  std::string file;  // the source, for messages
  int width = 0, height = 0;
  float viewW = 0, viewH = 0;
  nlohmann::json shapes;  // variables already substituted
};

class ArtLibrary {
 public:
  // Reads one source file and adds its pictures; keys must be unique across files.
  void AddFile(const std::filesystem::path& path);
  void AddDocument(const nlohmann::json& doc, const std::string& fileName);

  const std::vector<Picture>& pictures() const { return _pictures; }
  const Picture* Find(const std::string& key) const;

  Canvas Render(const Picture& picture) const;

 private:
  void DrawShapes(Canvas& canvas, const nlohmann::json& shapes, const Xform& xf, const Coverage* clip,
                  const std::string& where, int depth) const;
  void DrawShape(Canvas& canvas, const nlohmann::json& shape, const Xform& xf, const Coverage* clip,
                 const std::string& where, int depth) const;

  std::vector<Picture> _pictures;
  std::map<std::string, size_t> _byKey;
};

// Frees the fonts text shapes opened (before the program ends).
void CloseFonts();

// "#rgb", "#rrggbb" or "#rrggbbaa", optionally "~k": k < 1 darkens, k > 1 lightens towards white.
Rgba ParseColor(const std::string& text);
// The outline of a basic shape in its own coordinates (detail: pixels per unit, for curves).
Path ShapeOutline(const nlohmann::json& shape, float detail);

}  // namespace tt::art
