#pragma once
// Drop shadows and outlines under an image or a text on the same object: the graphic is drawn
// again in the effect colour, shifted, before itself (the outline four times, diagonally).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace tt {

class Shadow : public Component {
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vec2 effectDistance{4, -4};  // canvas units, x right and y up
  bool useGraphicAlpha = true;  // the shadow fades with the graphic

  // The shifts it is drawn at.
  virtual std::vector<Vec2> Offsets() const { return {effectDistance}; }
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
};

class Outline : public Shadow {
 public:
  std::vector<Vec2> Offsets() const override {
    Vec2 d = effectDistance;
    return {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
  }
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
};

}  // namespace tt
