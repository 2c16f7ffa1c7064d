/*
 * Keeps the list of enabled colliders for the running App and answers which of them cover a point,
 * and converts between screen and world positions through a camera. Without an App there is no
 * list: registering does nothing and queries find nothing.
 */
#include "engine/physics/physics2d.h"

#include <algorithm>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/render/camera2d.h"
#include "engine/render/screen.h"

namespace tt {

namespace {
struct ColliderRegistry {
  std::vector<WeakRef<Collider2D>> colliders;  // in the order they were enabled
};
ColliderRegistry* Registry() {
  App* app = App::TryCurrent();
  return app ? &app->Statics<ColliderRegistry>() : nullptr;
}
}  // namespace

void Physics2D::Register(Collider2D* c) {
  if (auto* r = Registry()) {
    // Removing first leaves a single entry when a collider registers twice, and moves it to the
    // end as the latest enabled.
    Unregister(c);
    r->colliders.push_back(c);
  }
}

void Physics2D::Unregister(Collider2D* c) {
  // The same pass drops references whose collider is gone.
  if (auto* r = Registry()) std::erase_if(r->colliders, [c](const WeakRef<Collider2D>& w) { return w.Is(c) || !w; });
}

size_t Physics2D::colliderCount() {
  auto* r = Registry();
  return r ? r->colliders.size() : 0;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 worldPoint, int layerMask) {
  std::vector<Collider2D*> hits;
  auto* r = Registry();
  if (!r) return hits;
  for (auto& w : r->colliders) {
    Collider2D* c = w.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    // Layer 3 tests bit 8 of the mask.
    if (((1 << c->gameObject()->layer()) & layerMask) == 0) continue;
    if (c->OverlapPoint(worldPoint)) hits.push_back(c);
  }
  // Nearest the viewer first; among equals the latest enabled, as the one drawn on top.
  std::reverse(hits.begin(), hits.end());
  // The sort must be stable to keep the reversed order among equal depths: A and B at z 0, then C
  // at z 1, reverse to C, B, A and sort to B, A, C.
  std::stable_sort(hits.begin(), hits.end(),
                   [](Collider2D* a, Collider2D* b) { return a->transform()->position().z < b->transform()->position().z; });
  return hits;
}

Collider2D* Physics2D::OverlapPoint(Vec2 worldPoint, int layerMask) {
  auto hits = OverlapPointAll(worldPoint, layerMask);
  return hits.empty() ? nullptr : hits.front();
}

static float ScreenHeightOr(float h) {
  if (h > 0) return h;
  return static_cast<float>(Screen::height());
}

Vec2 ScreenToWorldPoint(const Camera2D& camera, Vec2 screen, float screenHeight) {
  Vec2 pixel{screen.x, ScreenHeightOr(screenHeight) - screen.y};
  return camera.PixelToWorld(pixel);
}

Vec2 WorldToScreenPoint(const Camera2D& camera, Vec2 world, float screenHeight) {
  Vec2 pixel = camera.WorldToPixel(world);
  return {pixel.x, ScreenHeightOr(screenHeight) - pixel.y};
}

}  // namespace tt
