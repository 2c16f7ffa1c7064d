#pragma once
// Text placed in the world (labels on level objects). The text is laid out in a box given in world
// units; font sizes are pixels at 100 pixels per unit, the same scale sprites use.
#include <string>

#include "engine/render/renderer_component.h"
#include "engine/render/text_layout.h"

namespace tt {

class TextMesh : public RendererComponent {
 public:
  const std::string& text() const { return _text; }
  void SetText(std::string t) { _text = std::move(t); }
  TextSettings settings;
  Vec2 boxSize{2, 1};     // world units
  Vec2 pivot{0.5f, 0.5f};  // of the box, (0, 0) its bottom-left

  Color color() const { return settings.color; }
  void SetColor(Color c) { settings.color = c; }

  void Draw(RenderContext& ctx) override;
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 private:
  std::string _text;
};

}  // namespace tt
