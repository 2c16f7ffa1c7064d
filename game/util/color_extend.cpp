/*
 * Reads and writes colours on renderers and materials, and turns colours into rich-text markup.
 * The setters accept a null target and still return a colour, so callers need no check of their
 * own. The alpha setters on renderers and materials read the current colour, replace one component
 * and write the result back. Mesh renderers are routed to their shared material, and DOColor sends
 * gradient samples down the same route.
 */
#include "game/util/color_extend.h"

#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"

namespace tt {

Color ColorGradient::Evaluate(float t) const {
  if (keys.empty()) return Color::White();
  if (t <= keys.front().time) return keys.front().color;
  // Needs sorted keys: the first key at or past t closes the segment. With keys at 0 and 0.5, t =
  // 0.25 gives u = 0.5, an even mix.
  for (size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].time) {
      float span = keys[i].time - keys[i - 1].time;
      float u = span > 0 ? (t - keys[i - 1].time) / span : 1;
      return Color::Lerp(keys[i - 1].color, keys[i].color, u);
    }
  return keys.back().color;
}

Color ColorExtend::GetColor(const SpriteRenderer* r) { return r ? r->color() : Color::White(); }
Color ColorExtend::SetColor(SpriteRenderer* r, Color c) {
  if (r) r->SetColor(c);
  return c;
}
Color ColorExtend::SetAlpha(SpriteRenderer* r, float alpha) {
  Color c = GetColor(r);
  c.a = alpha;
  return SetColor(r, c);
}

Color ColorExtend::GetColor(const Material* m) { return m ? m->color() : Color::White(); }
Color ColorExtend::SetColor(Material* m, Color c) {
  if (m) m->SetColor(c);
  return c;
}
Color ColorExtend::SetAlpha(Material* m, float alpha) {
  Color c = GetColor(m);
  c.a = alpha;
  return SetColor(m, c);
}

Color ColorExtend::SetColor(MeshRenderer* r, Color c) {
  if (!r || !r->sharedMaterial()) return c;
  return SetColor(r->sharedMaterial().get(), c);
}
Color ColorExtend::SetAlpha(MeshRenderer* r, float alpha) {
  if (!r || !r->sharedMaterial()) return Color::White();
  return SetAlpha(r->sharedMaterial().get(), alpha);
}

Tween ColorExtend::DOColor(MeshRenderer* r, const ColorGradient& gradient, float duration, float from, float to) {
  if (!r) return {};
  SetColor(r, gradient.Evaluate(from));
  // The closure holds a weak reference and its own copy of the gradient, so steps after the
  // renderer is gone do nothing.
  WeakRef<MeshRenderer> target(r);
  Tween t = DOValue(from, to, duration, [target, gradient](float v) {
    if (auto* mr = target.get()) SetColor(mr, gradient.Evaluate(v));
  });
  t.SetTarget(r);
  return t;
}

// Alpha arrives as 0-255 but the components as 0-1: (1, 0.5, 0) with alpha 255 gives "FF8000FF".
std::string ColorExtend::ConverterColor(Color color, float alpha) {
  float a = alpha / 255.f;
  const float parts[4] = {color.r, color.g, color.b, a};
  for (float p : parts)
    if (!std::isfinite(p)) {
      Log::Error("RGBConverter: the colour has a component that is not a number");
      return "#BE0A00";
    }
  auto byte = [](float v) { return static_cast<int>(std::lround(Clamp01(v) * 255.f)); };
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", byte(color.r), byte(color.g), byte(color.b), byte(a));
  return buf;
}

std::string ColorExtend::ConvertStringColor(const std::string& str, Color color) {
  return "<color=#" + ConverterColor(color, 255) + ">" + str + "</color>";
}

Color ColorExtend::SetAlpha(Color color, float alpha) {
  color.a = alpha < 0 ? 1.f : alpha;
  return color;
}

// Argument order picks the scale: this overload divides by 255, while the one taking the colour
// first stores alpha unchanged.
Color ColorExtend::SetAlpha(int alpha, Color color) {
  color.a = alpha < 0 ? 1.f : alpha / 255.f;
  return color;
}

}  // namespace tt
