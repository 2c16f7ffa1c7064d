#pragma once
// The base of everything the UI draws (images, texts): a colour, whether it takes pointer
// raycasts, and how it draws itself into the canvas. Drawing happens in the rect's own space,
// which UIDrawContext maps to output pixels.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/render_types.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_mask_2d.h"

namespace tt {

class Canvas;
class RectTransform;
class ShapeBatch;
class TextRenderer;
class FontLibrary;

struct UIDrawContext {
  ShapeBatch& batch;
  TextRenderer* text = nullptr;  // null: texts are skipped (no fonts)
  float screenHeight = 0;
  float alpha = 1;  // the canvas groups' alpha above the graphic

  // From a rect's own space (origin at its top-left corner, y down, canvas units) to output pixels.
  Affine2D RectSpace(const RectTransform& rt) const;
  // A world rectangle (canvas space, y up) as an output-pixel rectangle.
  RectF WorldToPixels(const RectF& world) const { return {world.x, screenHeight - world.yMax(), world.width, world.height}; }
};

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  RectTransform* rectTransform() const;
  Canvas* canvas() const;
  // The colour multiplier of a selectable's transition (press tint), kept apart from color so a
  // colour tween and a press tint do not fight.
  Color tint() const { return _tint; }
  void SetTint(Color c) { _tint = c; }
  // The colour drawn: color × tint × the canvas groups' alpha.
  Color DrawColor(float groupAlpha) const;

  virtual void Draw(UIDrawContext& ctx) = 0;
  // Whether a screen point hits this graphic; the rect by default.
  virtual bool Raycast(Vec2 screenPoint) const;
  // The size this graphic would like for layouts (the native size of a sprite, a text's extent);
  // negative components mean "no preference".
  virtual Vec2 preferredSize() const { return {-1, -1}; }

 private:
  Color _tint = Color::White();
};

// Fonts for measuring and drawing text: the display's when it has one, else a library of the
// running App's own (texts measure the same headless).
FontLibrary& UIFonts();
void SetUIFonts(FontLibrary* fonts);

}  // namespace tt
