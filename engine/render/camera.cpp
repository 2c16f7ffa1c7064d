/*
 * Keeps the running App's enabled cameras in a registry of weak references and converts points
 * between world, screen and viewport. The enable, disable and destroy hooks maintain the registry,
 * which allCameras filters and sorts by depth for main to search. Conversions go through a
 * temporary Camera2D, whose pixel y runs down from the top, so y is flipped against the screen
 * height on the way in and out.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/screen.h"

namespace tt {

namespace {
struct CameraRegistry {
  std::vector<WeakRef<Camera>> cameras;  // in the order they were enabled
};
CameraRegistry* Registry() {
  App* app = App::TryCurrent();
  return app ? &app->Statics<CameraRegistry>() : nullptr;
}
// Also sweeps out references whose camera is gone; without a current App there is no list to
// clean.
void Unregister(Camera* c) {
  if (auto* r = Registry()) std::erase_if(r->cameras, [c](const WeakRef<Camera>& w) { return w.Is(c) || !w; });
}
}  // namespace

void Camera::OnEnable() {
  if (auto* r = Registry()) {
    // Dropping an earlier entry first keeps one per camera and moves a re-enabled one behind its
    // equals in depth.
    Unregister(this);
    r->cameras.emplace_back(this);
  }
}
void Camera::OnDisable() { Unregister(this); }
void Camera::OnDestroy() { Unregister(this); }

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  if (auto* r = Registry()) {
    for (auto& w : r->cameras)
      if (Camera* c = w.get(); c && c->isActiveAndEnabled()) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
  return out;
}

Camera* Camera::main() {
  auto all = allCameras();
  // The list is sorted, so the lowest depth wins among several tagged cameras, and in the fallback
  // too.
  for (Camera* c : all)
    if (c->gameObject()->tag() == "MainCamera") return c;
  return all.empty() ? nullptr : all.front();
}

RectF Camera::pixelRect() const {
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  return {_rect.x * w, _rect.y * h, _rect.width * w, _rect.height * h};
}
int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }
float Camera::aspect() const {
  RectF p = pixelRect();
  return p.height > 0 ? p.width / p.height : 1.f;
}

Camera2D Camera::ToCamera2D() const {
  Camera2D c;
  c.orthographicSize = _orthographicSize;
  Vec3 p = transform()->position();
  c.position = {p.x, p.y};
  RectF pr = pixelRect();
  // The top edge becomes the y origin: on a 960 pixel high screen, a rect covering the lower half
  // has yMax 480, giving viewport y 480.
  c.viewport = {pr.x, static_cast<float>(Screen::height()) - pr.yMax(), pr.width, pr.height};
  return c;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Camera2D c = ToCamera2D();
  Vec2 px = c.WorldToPixel({world.x, world.y});
  return {px.x, static_cast<float>(Screen::height()) - px.y, world.z - transform()->position().z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  Camera2D c = ToCamera2D();
  Vec2 w = c.PixelToWorld({screen.x, static_cast<float>(Screen::height()) - screen.y});
  return {w.x, w.y, transform()->position().z + screen.z};
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  Vec3 s = WorldToScreenPoint(world);
  RectF pr = pixelRect();
  return {pr.width > 0 ? (s.x - pr.x) / pr.width : 0, pr.height > 0 ? (s.y - pr.y) / pr.height : 0, s.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
  RectF pr = pixelRect();
  return ScreenToWorldPoint({pr.x + v.x * pr.width, pr.y + v.y * pr.height, v.z});
}

}  // namespace tt
