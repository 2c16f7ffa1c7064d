/*
 * Connects the UI to the app's input and rendering. Each input frame brings the canvases up to
 * date and then dispatches events; each canvas draw updates them again for the target size and
 * walks every root canvas depth first. Both paths set the UI fonts first, because text measurement
 * during layout depends on them.
 */
#include "engine/ui/ui_system.h"

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/render/render_system.h"
#include "engine/render/shape_batch.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace tt {

UISystem::UISystem(App& app) : _app(app) {
  InputSystem* input = app.GetModule<InputSystem>();
  if (!input) input = &app.AddModule<InputSystem>();
  // The callbacks hold only a weak reference, so they don't keep the flag alive; once it is gone,
  // lock() fails and they return before using the system.
  std::weak_ptr<bool> alive = _alive;
  input->onFrame.Subscribe([this, alive](const InputSystem& in) {
    if (alive.lock()) ProcessFrame(in);
  });
  // Over the world, after the cameras; other overlays pick their order around it.
  _hook = CanvasHooks::Add(kCanvasHookOrder, [alive](CanvasDrawContext& ctx) {
    if (!alive.lock()) return;
    SetUIFonts(&ctx.fonts);
    DrawCanvases(ctx.batch, &ctx.text, ctx.screenSize);
  });
}

UISystem::~UISystem() {
  *_alive = false;
  CanvasHooks::Remove(_hook);
}

UISystem* UISystem::Get() {
  App* app = App::TryCurrent();
  return app ? app->GetModule<UISystem>() : nullptr;
}

void UISystem::ProcessFrame(const InputSystem& input) {
  // Texts measure with the fonts they will be drawn with.
  if (Display* d = Display::Find(_app); d && d->ok()) SetUIFonts(&d->fonts());
  // Comes before Process so that events meet the current layout, not the last frame's.
  Canvas::ForceUpdateCanvases();
  _events.Process(input);
}

namespace {
void DrawTree(GameObject* obj, UIDrawContext& ctx, float alpha) {
  if (!obj->IsAlive() || !obj->activeSelf()) return;
  // alpha is passed by value, so a group affects its own subtree and not its siblings. A 0.5 group
  // inside another 0.5 group gives 0.25; with ignoreParentGroups it starts again at 0.5.
  for (auto* g : obj->GetComponents<CanvasGroup>())
    if (g->enabled()) alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
  if (alpha <= 0.001f) return;  // nothing of a transparent subtree shows
  bool clipped = false;
  if (auto* m = obj->GetComponent<RectMask2D>(); m && m->enabled()) {
    if (auto* rt = dynamic_cast<RectTransform*>(obj->transform())) {
      RectF px = ctx.WorldToPixels(rt->worldRect());
      // Leaves before PushClip, so the clip stack stays balanced.
      if (px.width <= 0 || px.height <= 0) return;
      ctx.batch.PushClip(px);
      clipped = true;
    }
  }
  for (auto* g : obj->GetComponents<Graphic>()) {
    if (!g->enabled()) continue;
    // Set again for each graphic because all objects share one ctx, and a subtree drawn earlier
    // may have left another alpha in it.
    ctx.alpha = alpha;
    g->Draw(ctx);
  }
  // Children come after the object's own graphics and so paint over them; later siblings paint
  // over earlier ones. They must be drawn before PopClip to stay inside the mask.
  for (int i = 0; i < obj->childCount(); ++i) DrawTree(obj->GetChildObject(i), ctx, alpha);
  if (clipped) ctx.batch.PopClip();
}
}  // namespace

void UISystem::DrawCanvases(ShapeBatch& batch, TextRenderer* text, Vec2 screenSize) {
  // The frame's updates may have moved things; a capture may be drawn at another size.
  Canvas::ForceUpdateCanvases(screenSize);
  UIDrawContext ctx{batch, text, screenSize.y, 1.f};
  for (Canvas* c : Canvas::RootCanvases()) DrawTree(c->gameObject(), ctx, 1.f);
}

}  // namespace tt
