#pragma once
// A rectangle of colour or a sprite. Screens are vector-drawn, so an image without a sprite can
// also be a rounded rectangle or an ellipse with an outline and a gradient. Filled images show a
// part of themselves (progress bars, cooldown wheels).
#include <memory>
#include <optional>

#include "engine/render/paint.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"

namespace tt {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
enum class ImageShape { Rectangle, RoundedRect, Ellipse };

// fillOrigin values for each fill method.
struct FillOrigin {
  static constexpr int Left = 0, Right = 1;                          // horizontal
  static constexpr int Bottom = 0, Top = 1;                          // vertical
  static constexpr int RadialBottom = 0, RadialRight = 1, RadialTop = 2, RadialLeft = 3;
};

class Image : public Graphic {
 public:
  std::shared_ptr<Sprite> sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;
  // Without a sprite: the shape drawn, its corner radius (canvas units), an outline inside the edge.
  ImageShape shape = ImageShape::Rectangle;
  float cornerRadius = 0;
  float outlineWidth = 0;
  Color outlineColor = Color::Black();
  // Evaluated in the rect's normalised space, (0, 0) its top-left and (1, 1) its bottom-right;
  // multiplied by color.
  std::optional<Gradient> gradient;

  float fillAmount() const { return _fillAmount; }
  void SetFillAmount(float v) { _fillAmount = Clamp01(v); }

  // Sizes the rect to the sprite's pixel size.
  void SetNativeSize();
  Vec2 preferredSize() const override;
  void Draw(UIDrawContext& ctx) override;
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

  // The outline of the visible part of a radial fill in rect space (y down): the centre first.
  static std::vector<Vec2> RadialFillPolygon(Vec2 size, float amount, int origin, bool clockwise);

 private:
  // silhouette: in c alone, without gradient or outline (shadows).
  void DrawShape(UIDrawContext& ctx, const Affine2D& t, const RectF& r, Color c, bool silhouette = false);
  float _fillAmount = 1;
};

}  // namespace tt
