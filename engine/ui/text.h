#pragma once
// A label: text with the rich-text tags the game writes, a font size in canvas units, alignment,
// wrapping and best fit. Drawn through the renderer's text layout at the screen's pixel size, so
// small canvases still get crisp glyphs.
#include <string>

#include "engine/render/font_library.h"
#include "engine/render/text_layout.h"
#include "engine/ui/graphic.h"

namespace tt {

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic {
 public:
  std::string text;
  std::string font;  // a family of the font library; "" is the default sans
  int fontSize = 36;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  // Overflow by default: a label that grows past its box still shows everything.
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
  bool supportRichText = true;
  float lineSpacing = 1;

  Text() { raycastTarget = false; }  // labels on buttons should not steal the press

  // The layout settings in canvas units.
  TextSettings settings() const;
  // Unwrapped width, and height when wrapped at the current width.
  Vec2 preferredSize() const override;
  float preferredWidth() const { return preferredSize().x; }
  float preferredHeight() const { return preferredSize().y; }
  // The visible characters with tags removed (what a test reads).
  std::string PlainText() const;

  void Draw(UIDrawContext& ctx) override;
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 private:
  // Layouts ask every frame; the answer only changes with the text, its settings or its width.
  struct Measure {
    std::string text;
    TextSettings settings;
    float width = -1;
    Vec2 size;
  };
  mutable Measure _measure;
};

}  // namespace tt
