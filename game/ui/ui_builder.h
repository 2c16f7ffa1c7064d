#pragma once
// Builds the pieces screens are made of, in the theme's style: canvases at the portrait reference,
// rects placed by anchor, soft-shadowed rounded cards, bold labels, candy pill buttons with a
// darker bottom edge, round icon buttons, switches and progress bars.
//
//   GameObject* canvas = UIBuilder::CreateCanvas("MainCanvas");
//   RectTransform* card = UIBuilder::Card("Settings", canvas->transform(), {900, 1100});
//   UIBuilder::Label("Title", card, "Settings", Theme::FontTitle, Theme::Ink);
//   Button* ok = UIBuilder::PillButton("BtnOk", card, "OK", Theme::Green, {380, Theme::ButtonHeight});
//   UIBuilder::Place(ok->rectTransform(), {0.5f, 0}, {0.5f, 0}, {0, 60});
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/text_layout.h"
#include "engine/ui/text.h"
#include "game/ui/theme.h"

namespace tt {

class Button;
class GameObject;
class Image;
class RectTransform;
class Slider;
class Sprite;
class Toggle;
class Transform;

// A soft shadow under a rounded rect (its parent's rect): one faint fill dropped below, then rings
// that fade outwards like a blur; optionally a solid rim under the bottom edge for thickness.
// Drawn as rings rather than stacked fills, so it costs little more than the shape itself.
class DropShadow : public Graphic {
 public:
  float radius = 40;
  float drop = 14;     // how far the shadow falls below the shape
  float spread = 18;   // how far it fades out around it
  float strength = 0.22f;
  int rings = 5;
  Color rimColor = Color::Clear();
  float rimDrop = 0;
  // The shape drawn over it is opaque and as big as this rect, so fills only show below it.
  bool underOpaque = true;

  DropShadow() {
    raycastTarget = false;
    color = Theme::Shadow;
  }
  void Draw(UIDrawContext& ctx) override;
  bool Raycast(Vec2) const override { return false; }
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
};

// Sinks a button's face onto its edge while it is held, so a press feels physical.
class ButtonPressDepth : public Component {
 public:
  float depth = Theme::ButtonEdge * 0.7f;
  WeakRef<RectTransform> face;

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void LateUpdate() override;

 private:
  bool _down = false;
};

// Slides a switch's knob to its side and colours its track as the toggle changes.
class SwitchVisual : public Component {
 public:
  WeakRef<Toggle> toggle;
  WeakRef<RectTransform> knob;
  WeakRef<Image> track;
  Color onColor = Theme::Green.face;
  Color offColor = Theme::Grey.light;
  float travel = 0;  // knob x offset from the centre

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void LateUpdate() override;

 private:
  float _t = -1;
};

struct UIBuilder {
  // A screen-space canvas scaled from 1080 × 1920 (matching the width), with the theme's fonts.
  static GameObject* CreateCanvas(const std::string& name, int sortingOrder = 0);
  // A rect centred in its parent, of the given size.
  static RectTransform* CreateRect(const std::string& name, Transform* parent, Vec2 size = {100, 100});
  // A rect filling its parent, inset from each edge.
  static RectTransform* CreateStretched(const std::string& name, Transform* parent, float left = 0, float right = 0,
                                        float top = 0, float bottom = 0);
  // Anchors at a point of the parent (0..1), pivots at a point of itself, offset by position.
  static void Place(RectTransform* rt, Vec2 anchor, Vec2 pivot, Vec2 position);
  static void Place(RectTransform* rt, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size);

  // The sky gradient behind a screen, filling its parent.
  static Image* Background(Transform* parent, Color top = Theme::SkyTop, Color bottom = Theme::SkyBottom);
  static Image* RoundedImage(const std::string& name, Transform* parent, Vec2 size, Color color, float radius);
  // A soft shadow under a parent's rect (add it before the parent's other children).
  static DropShadow* SoftShadow(Transform* parent, float radius, float drop = 14, float spread = 18,
                                float strength = 0.22f);
  // A white rounded card with a soft shadow; put its contents under the returned rect.
  static RectTransform* Card(const std::string& name, Transform* parent, Vec2 size, float radius = Theme::RadiusCard);

  // A label filling its parent (or sized when size is given), bold by default, shrinking to fit.
  static Text* Label(const std::string& name, Transform* parent, const std::string& text, int fontSize, Color color,
                     TextAnchor alignment = TextAnchor::MiddleCenter, bool bold = true,
                     const char* font = Theme::TextFont);
  // The same in the display font with a drop shadow (the label's Shadow component) under it.
  static Text* ShadowLabel(const std::string& name, Transform* parent, const std::string& text, int fontSize,
                           Color color = Theme::OnColor, TextAnchor alignment = TextAnchor::MiddleCenter,
                           const char* font = Theme::DisplayFont);

  // A pill button: a face with a gentle gradient and gloss over a darker edge, a shadowed label.
  static Button* PillButton(const std::string& name, Transform* parent, const std::string& label, const Swatch& swatch,
                            Vec2 size = {420, Theme::ButtonHeight});
  // A round button with a glyph ("✕", "?", "+").
  static Button* RoundButton(const std::string& name, Transform* parent, const std::string& glyph,
                             const Swatch& swatch, float diameter = Theme::ButtonHeightSmall);
  // An on/off switch: a pill track and a knob that slides.
  static Toggle* Switch(const std::string& name, Transform* parent, bool isOn, const Swatch& onSwatch = Theme::Green);
  // A slider with a sunk track, a coloured fill and a round knob.
  static Slider* ProgressSlider(const std::string& name, Transform* parent, float width, const Swatch& swatch,
                                bool withHandle = true);
  // A small rounded chip: a coloured background with a bold label ("NEW", "x2").
  static Image* Chip(const std::string& name, Transform* parent, const std::string& text, const Swatch& swatch,
                     Vec2 size = {160, 64});

  // The label text of a button built here.
  static Text* ButtonLabel(Button* button);

  // A text that follows the player's language through its key.
  static Text* Localize(Text* text, const std::string& key);
  // A picture of the generated art; null when it is not there.
  static std::shared_ptr<Sprite> ArtSprite(const std::string& key);
  // An image of an art picture, sized, under parent; a coin-coloured disc when the art is missing.
  static Image* ArtIcon(const std::string& name, Transform* parent, const std::string& key, Vec2 size);
  // A pill button whose label is the localised text of key.
  static Button* LocalizedPill(const std::string& name, Transform* parent, const std::string& key,
                               const Swatch& swatch, Vec2 size);
};

}  // namespace tt
