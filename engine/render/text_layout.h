#pragma once
// Lays text out in a box: rich-text spans, fallback faces per character, wrapping at spaces (and
// between CJK characters), alignment, line spacing, vertical truncation and best-fit sizing.
// Positions are in the box's own space: origin at its top-left, y down, whole pixels.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/font_library.h"

namespace tt {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

struct TextSettings {
  std::string family;  // "" is the default sans family
  int fontSize = 24;   // pixels
  Color color = Color::White();
  FontStyle style = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;            // false: lines run past the box's width
  bool truncateLines = false;  // true: lines that do not fit the box's height are dropped
  bool richText = true;
  float lineSpacing = 1.f;
  bool bestFit = false;  // the largest size in [minSize, maxSize] that fits the box
  int minSize = 10;
  int maxSize = 40;
  bool operator==(const TextSettings&) const = default;
};

struct GlyphRun {
  std::string text;  // UTF-8, one face, size, style and colour
  int face = -1;
  int size = 0;
  FontStyle synthetic = FontStyle::Normal;
  Color color;
  float x = 0, y = 0;  // top-left of the run's box
  float width = 0, height = 0;
};

struct TextLine {
  float x = 0, y = 0, width = 0, height = 0;
  std::vector<GlyphRun> runs;
};

struct TextLayout {
  std::vector<TextLine> lines;
  float width = 0, height = 0;  // of the text itself, before alignment
  int fontSize = 0;             // the base size used (best fit's choice)
  bool fits = true;             // the text fits the box without truncation or overflow
  Vec2 box;

  // The visible characters, lines joined by '\n' (what a test or screen reader sees).
  std::string PlainText() const;
};

TextLayout LayoutText(FontLibrary& fonts, std::string_view text, const TextSettings& settings, Vec2 box);
// Width and height the text wants when wrapped at maxWidth (0: no wrapping).
Vec2 PreferredTextSize(FontLibrary& fonts, std::string_view text, const TextSettings& settings, float maxWidth = 0);

}  // namespace tt
