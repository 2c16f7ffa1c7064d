/*
 * Gives graphics their shared geometry, colour and hit test, and the UI its font library. Drawing
 * goes through RectSpace, which takes a point from a rect's own space through the world to output
 * pixels.
 */
#include "engine/ui/graphic.h"

#include <memory>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/render/font_library.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace tt {

Affine2D UIDrawContext::RectSpace(const RectTransform& rt) const {
  rt.EnsureSynced();
  Mat4 m = rt.localToWorldMatrix();
  Affine2D world{m.m[0], m.m[1], m.m[4], m.m[5], m.m[12], m.m[13]};
  Affine2D flip{1, 0, 0, -1, 0, screenHeight};
  RectF r = rt.rect();
  Affine2D rectDown{1, 0, 0, -1, r.x, r.yMax()};
  // Applied right to left. For a rect with x = -50 and yMax = 20 placed unscaled at (100, 200) on
  // an 800 high screen, the corner (0, 0) becomes (-50, 20), then (50, 220), then (50, 580).
  return flip * world * rectDown;
}

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Canvas* Graphic::canvas() const {
  Canvas* found = nullptr;
  for (GameObject* o = gameObject(); o; o = o->parentObject())
    if (auto* c = o->GetComponent<Canvas>(); c && c->enabled()) found = c;
  return found;
}

Color Graphic::DrawColor(float groupAlpha) const {
  Color c = color * _tint;
  c.a *= groupAlpha;
  return c;
}

bool Graphic::Raycast(Vec2 screenPoint) const {
  auto* rt = rectTransform();
  return rt && rt->ContainsWorldPoint(screenPoint);
}

namespace {
struct UIFontState {
  FontLibrary* external = nullptr;
  std::unique_ptr<FontLibrary> own;
};
}  // namespace

FontLibrary& UIFonts() {
  auto& st = App::Current().Statics<UIFontState>();
  if (st.external) return *st.external;
  if (!st.own) st.own = std::make_unique<FontLibrary>();
  return *st.own;
}

// The pointer is held without ownership, so the library must outlive its use here; null returns
// UIFonts to the App's own.
void SetUIFonts(FontLibrary* fonts) { App::Current().Statics<UIFontState>().external = fonts; }

}  // namespace tt
