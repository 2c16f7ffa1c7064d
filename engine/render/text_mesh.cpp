#include "engine/render/text_mesh.h"

#include "engine/render/text_renderer.h"

namespace tt {

namespace {
constexpr float kPixelsPerUnit = 100.f;
}

void TextMesh::Draw(RenderContext& ctx) {
  if (_text.empty() || settings.color.a <= 0) return;
  Vec2 box = boxSize * kPixelsPerUnit;
  // Layout space is y-down pixels from the box's top-left; the world is y-up units at the pivot.
  Affine2D toLocal{1.f / kPixelsPerUnit, 0, 0, -1.f / kPixelsPerUnit, -pivot.x * boxSize.x, (1.f - pivot.y) * boxSize.y};
  const TextLayout& layout = ctx.text.Layout(_text, settings, box);
  ctx.text.Draw(ctx.batch, layout, {0, 0}, Color::White(), ctx.worldToPixel * WorldAffine() * toLocal);
}

}  // namespace tt
