/*
 * Fits each active root canvas to the screen, then lays out what lies beneath it. A forced update
 * gathers the roots in draw order, works out a scale factor for each, writes the canvas rect from
 * it, syncs that rect and rebuilds the layout. The fit has to come first, because the layout
 * starts from the size it writes.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/render/screen.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"

namespace tt {

Vec2 UIScreenSize() { return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

void Canvas::SetScaleFactor(float s) { _scaleFactor = s > 0 ? s : 1; }

Canvas* Canvas::rootCanvas() const {
  Canvas* top = const_cast<Canvas*>(this);
  // The climb goes on to the top instead of stopping at the first find, so the outermost enabled
  // canvas wins.
  for (GameObject* o = gameObject()->parentObject(); o; o = o->parentObject())
    if (auto* c = o->GetComponent<Canvas>(); c && c->enabled()) top = c;
  return top;
}

bool Canvas::isRootCanvas() const { return rootCanvas() == this; }

std::vector<Canvas*> Canvas::RootCanvases() {
  std::vector<Canvas*> out;
  App* app = App::TryCurrent();
  if (!app) return out;
  for (Scene* s : app->scenes().AllScenes())
    for (GameObject* root : s->GetRootGameObjects())
      for (Canvas* c : root->GetComponentsInChildren<Canvas>())
        if (c->isActiveAndEnabled() && c->isRootCanvas() && c->rectTransform()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

void Canvas::FitToScreen(Vec2 screen) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  auto* scaler = GetComponent<CanvasScaler>();
  SetScaleFactor(scaler && scaler->enabled() ? scaler->ComputeScaleFactor(screen) : 1.f);
  float s = _scaleFactor;
  rt->SetAnchors({0, 0}, {0, 0});
  rt->SetPivot({0.5f, 0.5f});
  // Size times scale gives the screen back: at 540 by 960 with s = 0.5 the rect is 1080 by 1920
  // units.
  rt->SetSizeDelta({screen.x / s, screen.y / s});
  Vec3 centre{screen.x * 0.5f, screen.y * 0.5f, 0};
  if (rt->localPosition() != centre) rt->SetLocalPosition(centre);
  if (rt->localScale() != Vec3(s, s, 1)) rt->SetLocalScale({s, s, 1});
  if (rt->localRotation() != Quat::Identity()) rt->SetLocalRotation(Quat::Identity());
}

void Canvas::ForceUpdateCanvases() { ForceUpdateCanvases(UIScreenSize()); }

void Canvas::ForceUpdateCanvases(Vec2 screen) {
  for (Canvas* c : RootCanvases()) {
    c->FitToScreen(screen);
    c->rectTransform()->EnsureSynced();
    LayoutRebuilder::RebuildTree(c->rectTransform());
  }
}

float CanvasScaler::ComputeScaleFactor(Vec2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.f;
  // The logarithms below need ratios above zero.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.f;
  float w = std::log2(screen.x / referenceResolution.x);
  float h = std::log2(screen.y / referenceResolution.y);
  float m = Clamp01(matchWidthOrHeight);
  // With the 1080 by 1920 reference, a 2160 by 1920 screen gives w = 1 and h = 0; a match of 0.5
  // then yields 2^0.5, about 1.41.
  return std::exp2(w + (h - w) * m);
}

}  // namespace tt
