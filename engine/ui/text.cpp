#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/render/rich_text.h"
#include "engine/render/text_renderer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_effects.h"

namespace tt {

TextSettings Text::settings() const {
  TextSettings s;
  s.family = font;
  s.fontSize = fontSize;
  s.color = Color::White();  // the colour is applied as a tint, so fades need no new layout
  s.style = fontStyle;
  s.alignment = alignment;
  s.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
  s.truncateLines = verticalOverflow == VerticalWrapMode::Truncate;
  s.richText = supportRichText;
  s.lineSpacing = lineSpacing;
  s.bestFit = resizeTextForBestFit;
  s.minSize = resizeTextMinSize;
  s.maxSize = resizeTextMaxSize;
  return s;
}

Vec2 Text::preferredSize() const {
  TextSettings s = settings();
  s.bestFit = false;
  float width = 0;
  if (auto* rt = rectTransform()) width = rt->size().x;
  if (_measure.width == width && _measure.settings == s && _measure.text == text) return _measure.size;
  FontLibrary& fonts = UIFonts();
  Vec2 unwrapped = PreferredTextSize(fonts, text, s, 0);
  Vec2 wrapped = s.wrap && width > 0 ? PreferredTextSize(fonts, text, s, width) : unwrapped;
  _measure = {text, s, width, {unwrapped.x, wrapped.y}};
  return _measure.size;
}

std::string Text::PlainText() const { return supportRichText ? StripRichText(text) : text; }

void Text::Draw(UIDrawContext& ctx) {
  auto* rt = rectTransform();
  if (!rt || !ctx.text || text.empty()) return;
  Color c = DrawColor(ctx.alpha);
  if (c.a <= 0) return;
  Vec2 size = rt->size();
  if (size.x <= 0 || size.y <= 0) return;
  Affine2D t = ctx.RectSpace(*rt);
  TextSettings s = settings();
  // Laid out at the pixel size it shows at, so glyphs are rasterised once at full sharpness.
  // Rich sizes are absolute, so such texts are laid out in canvas units and scaled instead.
  float k = t.MaxScale();
  bool scalable = k > 0 && std::fabs(k - 1.f) > 1e-3f && !(supportRichText && text.find("<size") != std::string::npos);
  if (scalable) {
    s.fontSize = std::max(1, static_cast<int>(std::lround(s.fontSize * k)));
    s.minSize = std::max(1, static_cast<int>(std::lround(s.minSize * k)));
    s.maxSize = std::max(1, static_cast<int>(std::lround(s.maxSize * k)));
    size = size * k;
    t = t * Affine2D::Scale(1.f / k, 1.f / k);
  }
  const TextLayout& layout = ctx.text->Layout(text, s, size);
  float unit = scalable ? k : 1.f;  // effect distances are canvas units; the layout is in pixels
  for (auto* fx : gameObject()->GetComponents<Shadow>()) {
    if (!fx->enabled()) continue;
    Color sc = fx->effectColor;
    if (fx->useGraphicAlpha) sc.a *= c.a;
    for (Vec2 d : fx->Offsets()) ctx.text->Draw(ctx.batch, layout, {d.x * unit, -d.y * unit}, sc, t);
  }
  ctx.text->Draw(ctx.batch, layout, {0, 0}, c, t);
}

}  // namespace tt
