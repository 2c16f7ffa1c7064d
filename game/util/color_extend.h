#pragma once
// Colour helpers on sprite renderers, materials and mesh renderers, and rich-text colour markup.
#include <string>

#include "engine/core/math.h"
#include "engine/core/tween.h"

namespace tt {

class SpriteRenderer;
class Material;
class MeshRenderer;

// A colour ramp over 0..1 (the keys of a designer's gradient).
struct ColorGradient {
  struct Key {
    float time;
    Color color;
  };
  std::vector<Key> keys;  // sorted by time
  Color Evaluate(float t) const;
};

struct ColorExtend {
  static Color GetColor(const SpriteRenderer* r);
  static Color SetColor(SpriteRenderer* r, Color c);
  static Color SetAlpha(SpriteRenderer* r, float alpha);
  static Color GetColor(const Material* m);
  static Color SetColor(Material* m, Color c);
  static Color SetAlpha(Material* m, float alpha);
  // On the mesh's shared material, as every user of that material sees it.
  static Color SetColor(MeshRenderer* r, Color c);
  static Color SetAlpha(MeshRenderer* r, float alpha);

  // Sets the colour to the gradient at from, then moves along the gradient to `to`.
  static Tween DOColor(MeshRenderer* r, const ColorGradient& gradient, float duration, float from, float to);

  // "RRGGBBAA" with the given alpha (0-255); "#BE0A00" (and a log line) when it cannot be written.
  static std::string ConverterColor(Color color, float alpha);
  static std::string ConvertStringColor(const std::string& str, Color color);
  // The colour with this alpha; a negative alpha means opaque.
  static Color SetAlpha(Color color, float alpha);
  static Color SetAlpha(int alpha, Color color);
};

}  // namespace tt
