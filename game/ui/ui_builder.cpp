/*
 * Draws the soft shadow, press and switch effects, and assembles canvases, cards, labels, buttons,
 * switches and sliders out of plain objects and components. The builders stack on one another:
 * CreateRect and CreateStretched make the rects, and the larger builders add images, shadows and
 * labels to them as children. Child order is draw order, so a shadow goes in first and a face
 * after its edge. Builders set up the resting look once; after that ButtonPressDepth and
 * SwitchVisual adjust the built rects in LateUpdate, from the state of the Button or Toggle. Child
 * names matter too, since ButtonLabel finds its text by path.
 */
#include "game/ui/ui_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/asset_data.h"
#include "engine/assets/resources.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/pixel_image.h"
#include "engine/render/shape_batch.h"
#include "engine/render/sprite.h"
#include "engine/render/text_renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_effects.h"
#include "game/ui/localization/ui_localized_text.h"

namespace tt {

namespace {

// The cast is unchecked, so go must have been made with a RectTransform as its transform, as the
// CreateWith<RectTransform> calls here do.
RectTransform* RectOf(GameObject* go) { return static_cast<RectTransform*>(go->transform()); }

// Writes four bytes at out. Clamping comes first because a channel outside 0..1 would not fit a
// byte; rounding to nearest turns 0.5 into 128 instead of 127.
void ToRgba8(Color c, uint8_t* out) {
  out[0] = static_cast<uint8_t>(std::lround(Clamp01(c.r) * 255));
  out[1] = static_cast<uint8_t>(std::lround(Clamp01(c.g) * 255));
  out[2] = static_cast<uint8_t>(std::lround(Clamp01(c.b) * 255));
  out[3] = static_cast<uint8_t>(std::lround(Clamp01(c.a) * 255));
}

}  // namespace

// ---- components

void DropShadow::Draw(UIDrawContext& ctx) {
  // A missing rect, an empty size or a fully faded shadow colour ends the draw here, and the last
  // of these skips the rim as well.
  auto* rt = rectTransform();
  if (!rt) return;
  Vec2 size = rt->size();
  if (size.x <= 0 || size.y <= 0) return;
  Color c = DrawColor(ctx.alpha);
  if (c.a <= 0) return;
  Affine2D t = ctx.RectSpace(*rt);
  // Rect space: origin at the top-left, y down.
  RectF base{0, drop * 0.5f, size.x, size.y + drop * 0.5f};
  // A radius over half the shorter side is cut down to that half, so the corners cannot overlap.
  float r = std::min(radius, std::min(base.width, base.height) * 0.5f);
  // Under an opaque shape of the same size only the bottom of a fill shows: draw just that band.
  auto visibleBand = [&](RectF full, float cornerRadius) {
    // The band is two radii tall plus whatever sticks out below the shape, so its own rounded top
    // stays hidden behind the shape. With size.y 200, radius 40 and drop 14, base ends at 214 and
    // the band is 80 + 14 = 94 tall, starting at 120; its top corners are done by 160, just where
    // the shape's bottom corners begin to curve.
    if (!underOpaque) return full;
    float band = std::min(full.height, 2 * cornerRadius + (full.yMax() - size.y));
    return RectF{full.x, full.yMax() - band, full.width, band};
  };
  float a = strength * 0.55f;
  ctx.batch.FillRoundedRect(visibleBand(base, r), r, Color(c.r, c.g, c.b, c.a * a), t);
  // At least one ring keeps the division below valid when rings is zero or negative.
  int n = std::max(1, rings);
  float w = spread / n;
  for (int i = 0; i < n; ++i) {
    // Ring i runs along the middle of its slice of the spread, and its radius grows by the same
    // distance so the corners stay concentric. With 5 rings over 18 units each slice is 3.6 wide
    // and the middles lie at 1.8, 5.4 and so on. Squaring the fade makes it drop quickly at first:
    // about 0.69 for the first ring, 0.03 for the last.
    float mid = w * (i + 0.5f);
    RectF ring{base.x - mid, base.y - mid, base.width + 2 * mid, base.height + 2 * mid};
    float fade = 1.f - (i + 1.f) / (n + 1.f);
    ctx.batch.StrokeRoundedRect(ring, r + mid, w, Color(c.r, c.g, c.b, c.a * a * fade * fade), t);
  }
  // The rim comes last so that it covers the shadow fill. Its colour does not pass through
  // DrawColor, so the inherited alpha has to be multiplied in here or the rim would stay solid
  // while its panel fades.
  if (rimColor.a > 0) {
    Color rim = rimColor;
    rim.a *= ctx.alpha;
    float rr = std::min(radius, size.y * 0.5f);
    ctx.batch.FillRoundedRect(visibleBand({0, rimDrop, size.x, size.y}, rr), rr, rim, t);
  }
}

// Writes the offsets only when the held state flips, so the face keeps the layout its builder gave
// it until the first press. A button that stops being interactable while held counts as released
// and its face comes back up.
void ButtonPressDepth::LateUpdate() {
  auto* button = GetComponent<Button>();
  if (!button || !face) return;
  bool down = button->isPressed() && button->IsInteractable();
  if (down == _down) return;
  _down = down;
  float d = down ? depth : 0;
  // Both offsets drop by the same d, so between held and released the face shifts without changing
  // height. The x offsets are written as 0, which means a face with side insets would lose them.
  face->SetOffsetMin({0, Theme::ButtonEdge - d});
  face->SetOffsetMax({0, -d});
}

// Moves _t linearly towards 0 or 1 and eases only the value it shows, so a toggle flipped halfway
// turns round from where the knob is. The knob position and track colour are rewritten each frame,
// so a track colour set from elsewhere does not last.
void SwitchVisual::LateUpdate() {
  if (!toggle) return;
  float target = toggle->isOn() ? 1.f : 0.f;
  // The initial -1 marks a switch that has not run yet: it takes the toggle's state at once
  // instead of sliding there when the screen opens.
  if (_t < 0) _t = target;
  // A full slide takes 1/8 of a second, in unscaled time so that it still runs while the game's
  // time is paused. The min and max below stop it from overshooting.
  float step = Time::unscaledDeltaTime() * 8.f;
  _t = _t < target ? std::min(target, _t + step) : std::max(target, _t - step);
  // Smoothstep: slow at both ends, for example 0.25 becomes about 0.16 and 0.5 stays 0.5.
  float e = _t * _t * (3 - 2 * _t);
  if (knob) knob->SetAnchoredPosition({Lerp(-travel, travel, e), knob->anchoredPosition().y});
  if (track) track->color = Color::Lerp(offColor, onColor, e);
}

// ---- builders

GameObject* UIBuilder::CreateCanvas(const std::string& name, int sortingOrder) {
  Theme::EnsureFonts();
  GameObject* go = GameObject::CreateWith<RectTransform>(name);
  go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
  auto* scaler = go->AddComponent<CanvasScaler>();
  scaler->referenceResolution = {1080, 1920};
  // With 0 only the width sets the scale, so a layout is always 1080 units wide and a taller
  // screen gives it more height. Content should be anchored to the edges vertically, not placed by
  // assuming 1920.
  scaler->matchWidthOrHeight = 0;
  return go;
}

RectTransform* UIBuilder::CreateRect(const std::string& name, Transform* parent, Vec2 size) {
  auto* rt = RectOf(GameObject::CreateWith<RectTransform>(name, parent));
  // With both anchors on one point, the size delta is the rect's actual size.
  rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt->SetPivot({0.5f, 0.5f});
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition({0, 0});
  return rt;
}

RectTransform* UIBuilder::CreateStretched(const std::string& name, Transform* parent, float left, float right,
                                          float top, float bottom) {
  auto* rt = RectOf(GameObject::CreateWith<RectTransform>(name, parent));
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetPivot({0.5f, 0.5f});
  rt->SetOffsetMin({left, bottom});
  // The upper offset is measured from the parent's top right corner with y up, so insets from the
  // right and top become negative. A rect made this way follows its parent when that is resized.
  rt->SetOffsetMax({-right, -top});
  return rt;
}

void UIBuilder::Place(RectTransform* rt, Vec2 anchor, Vec2 pivot, Vec2 position) {
  // The size has to be read before the anchors change: for a stretched rect the size delta is only
  // the difference from its parent, and with point anchors it becomes the whole size. The rect
  // therefore keeps the size it has at the moment of the call.
  Vec2 size = rt->size();
  rt->SetAnchors(anchor, anchor);
  rt->SetPivot(pivot);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(position);
}

void UIBuilder::Place(RectTransform* rt, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
  rt->SetAnchors(anchor, anchor);
  rt->SetPivot(pivot);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(position);
}

Image* UIBuilder::Background(Transform* parent, Color top, Color bottom) {
  auto* img = CreateStretched("Background", parent)->gameObject()->AddComponent<Image>();
  // A full-screen gradient is baked once into a thin picture: drawing it stretched costs far
  // less than shading every pixel of the screen each frame.
  PixelImage ramp;
  ramp.width = 1;
  ramp.height = 256;
  ramp.rgba.resize(256 * 4);
  for (int y = 0; y < 256; ++y) {
    // Dividing by 255, not 256, makes row 0 exactly top and the last row exactly bottom.
    Color c = Color::Lerp(top, bottom, y / 255.f);
    ToRgba8(c, &ramp.rgba[static_cast<size_t>(y) * 4]);
  }
  img->sprite = Sprite::Create(Texture::FromImage(ramp));
  // The backdrop takes no touches.
  img->raycastTarget = false;
  return img;
}

Image* UIBuilder::RoundedImage(const std::string& name, Transform* parent, Vec2 size, Color color, float radius) {
  auto* img = CreateRect(name, parent, size)->gameObject()->AddComponent<Image>();
  img->shape = ImageShape::RoundedRect;
  img->cornerRadius = radius;
  img->color = color;
  return img;
}

DropShadow* UIBuilder::SoftShadow(Transform* parent, float radius, float drop, float spread, float strength) {
  // Stretched over the parent, so the shadow follows the parent's size, while the radius is fixed
  // here and has to match the shape drawn above it.
  auto* shadow = CreateStretched("Shadow", parent)->gameObject()->AddComponent<DropShadow>();
  shadow->radius = radius;
  shadow->drop = drop;
  shadow->spread = spread;
  shadow->strength = strength;
  return shadow;
}

RectTransform* UIBuilder::Card(const std::string& name, Transform* parent, Vec2 size, float radius) {
  // The returned rect is the outer one, with the shadow and Body as its first two children.
  // Contents added to it later are siblings after Body and so draw on top of it.
  RectTransform* card = CreateRect(name, parent, size);
  DropShadow* shadow = SoftShadow(card, radius, 22, 30, 0.30f);
  shadow->rings = 4;
  // A slightly darker rim under the body gives the card a little thickness.
  shadow->rimColor = Color::FromRGBA8(0xDD, 0xD2, 0xF2);
  shadow->rimDrop = 8;
  auto* body = CreateStretched("Body", card)->gameObject()->AddComponent<Image>();
  body->shape = ImageShape::RoundedRect;
  body->cornerRadius = radius;
  body->gradient = Theme::Vertical(Theme::Card, Theme::CardTint);
  return card;
}

Text* UIBuilder::Label(const std::string& name, Transform* parent, const std::string& text, int fontSize, Color color,
                       TextAnchor alignment, bool bold, const char* font) {
  auto* t = CreateStretched(name, parent)->gameObject()->AddComponent<Text>();
  t->text = text;
  t->font = font;
  t->fontSize = fontSize;
  t->fontStyle = bold ? FontStyle::Bold : FontStyle::Normal;
  t->color = color;
  t->alignment = alignment;
  t->resizeTextForBestFit = true;
  t->resizeTextMaxSize = fontSize;
  // The text may shrink to 55% of its size but not below 12: size 40 goes down to 22, while size
  // 20 would give 11 and stops at 12. Multiplying before dividing keeps the integer arithmetic
  // from turning 11 / 20 into 0.
  t->resizeTextMinSize = std::max(12, fontSize * 11 / 20);
  return t;
}

Text* UIBuilder::ShadowLabel(const std::string& name, Transform* parent, const std::string& text, int fontSize,
                             Color color, TextAnchor alignment, const char* font) {
  auto* t = CreateStretched(name, parent)->gameObject()->AddComponent<Text>();
  t->text = text;
  t->font = font;
  t->fontSize = fontSize;
  t->fontStyle = FontStyle::Bold;
  t->color = color;
  t->alignment = alignment;
  t->resizeTextForBestFit = true;
  t->resizeTextMaxSize = fontSize;
  t->resizeTextMinSize = std::max(12, fontSize * 11 / 20);
  auto* shadow = t->gameObject()->AddComponent<Shadow>();
  shadow->effectColor = Theme::TextShadow;
  // The shadow's distance grows with the text, 4 units at size 56, and is never less than 2, which
  // is reached at size 28 and below.
  shadow->effectDistance = {0, -std::max(2.f, fontSize / 14.f)};
  return t;
}

Button* UIBuilder::PillButton(const std::string& name, Transform* parent, const std::string& label,
                              const Swatch& swatch, Vec2 size) {
  RectTransform* root = CreateRect(name, parent, size);
  float radius = size.y * 0.5f;
  SoftShadow(root, radius, 10, 10, 0.22f)->rings = 2;

  auto* edge = CreateStretched("Edge", root)->gameObject()->AddComponent<Image>();
  edge->shape = ImageShape::RoundedRect;
  edge->cornerRadius = radius;
  edge->color = swatch.edge;

  // The face stops short of the bottom by ButtonEdge, which leaves that strip of the edge image
  // showing as the button's thickness.
  RectTransform* faceRt = CreateStretched("Face", root, 0, 0, 0, Theme::ButtonEdge);
  auto* face = faceRt->gameObject()->AddComponent<Image>();
  face->shape = ImageShape::RoundedRect;
  // The face is ButtonEdge shorter than the button, so half of its height is the button's radius
  // less half the edge; this keeps its ends fully round.
  face->cornerRadius = radius - Theme::ButtonEdge * 0.5f;
  face->gradient = Theme::Vertical(swatch.light, swatch.face);
  face->raycastTarget = false;

  // The inset follows the rounded ends but is capped by the width so that narrow pills keep a
  // gloss: at 420 × 140 it is 0.6 × 70 = 42, at 300 × 140 it is 0.12 × 300 = 36.
  float glossInset = std::min(radius * 0.6f, size.x * 0.12f);
  auto* gloss = CreateStretched("Gloss", faceRt, glossInset, glossInset, 7, (size.y - Theme::ButtonEdge) * 0.52f)
                    ->gameObject()
                    ->AddComponent<Image>();
  gloss->shape = ImageShape::RoundedRect;
  gloss->cornerRadius = radius;
  gloss->gradient = Theme::Vertical(Color(1, 1, 1, 0.45f), Color(1, 1, 1, 0.05f));
  gloss->raycastTarget = false;

  // Gloss and label are children of the face, so they sink with it when the button is pressed.
  auto* text = ShadowLabel("Label", faceRt, label, Theme::FontButton, Theme::OnColor, TextAnchor::MiddleCenter);
  auto* textRt = static_cast<RectTransform*>(text->transform());
  textRt->SetOffsetMin({radius * 0.6f, 4});
  textRt->SetOffsetMax({-radius * 0.6f, -4});
  // The text is capped at 42% of the pill's height, so a low pill gets smaller text than
  // FontButton. The font size is set to the same cap to keep the two in step.
  text->resizeTextMaxSize = std::min(Theme::FontButton, static_cast<int>(size.y * 0.42f));
  text->fontSize = text->resizeTextMaxSize;
  text->horizontalOverflow = HorizontalWrapMode::Overflow;  // one line, shrunk to fit the pill

  auto* button = root->gameObject()->AddComponent<Button>();
  button->SetTargetGraphic(face);
  auto* depth = root->gameObject()->AddComponent<ButtonPressDepth>();
  depth->face = faceRt;
  return button;
}

Button* UIBuilder::RoundButton(const std::string& name, Transform* parent, const std::string& glyph,
                               const Swatch& swatch, float diameter) {
  RectTransform* root = CreateRect(name, parent, {diameter, diameter});
  SoftShadow(root, diameter * 0.5f, 8, 8, 0.22f)->rings = 2;
  auto* edge = CreateStretched("Edge", root)->gameObject()->AddComponent<Image>();
  edge->shape = ImageShape::Ellipse;
  edge->color = swatch.edge;
  RectTransform* faceRt = CreateStretched("Face", root, 0, 0, 0, Theme::ButtonEdge * 0.75f);
  auto* face = faceRt->gameObject()->AddComponent<Image>();
  face->shape = ImageShape::Ellipse;
  face->gradient = Theme::Vertical(swatch.light, swatch.face);
  face->raycastTarget = false;
  // Passes TextFont explicitly, because ShadowLabel would otherwise use the display font for the
  // glyph.
  auto* text = ShadowLabel("Label", faceRt, glyph, static_cast<int>(diameter * 0.46f), Theme::OnColor,
                           TextAnchor::MiddleCenter, Theme::TextFont);
  (void)text;
  auto* button = root->gameObject()->AddComponent<Button>();
  button->SetTargetGraphic(face);
  auto* depth = root->gameObject()->AddComponent<ButtonPressDepth>();
  depth->depth = Theme::ButtonEdge * 0.5f;
  depth->face = faceRt;
  return button;
}

Toggle* UIBuilder::Switch(const std::string& name, Transform* parent, bool isOn, const Swatch& onSwatch) {
  Vec2 size{156, 88};
  RectTransform* root = CreateRect(name, parent, size);
  auto* track = CreateStretched("Track", root)->gameObject()->AddComponent<Image>();
  track->shape = ImageShape::RoundedRect;
  track->cornerRadius = size.y * 0.5f;
  track->outlineWidth = 4;
  track->outlineColor = Color(0, 0, 0, 0.08f);
  // Leaves 7 units above and below the knob: 88 - 14 = 74.
  float knobSize = size.y - 14;
  RectTransform* knobRt = CreateRect("Knob", root, {knobSize, knobSize});
  SoftShadow(knobRt, knobSize * 0.5f, 6, 4, 0.25f)->rings = 1;
  auto* knob = CreateStretched("Face", knobRt)->gameObject()->AddComponent<Image>();
  knob->shape = ImageShape::Ellipse;
  knob->gradient = Theme::Vertical(Color::White(), Color::FromRGBA8(0xEE, 0xEA, 0xF6));
  knob->raycastTarget = false;

  auto* toggle = root->gameObject()->AddComponent<Toggle>();
  toggle->SetTargetGraphic(track);
  // Sets the starting state without telling listeners, so building a switch does not count as the
  // player changing it.
  toggle->SetIsOnWithoutNotify(isOn);
  auto* visual = root->gameObject()->AddComponent<SwitchVisual>();
  visual->toggle = toggle;
  visual->knob = knobRt;
  visual->track = track;
  visual->onColor = onSwatch.face;
  // Half of the width less the height is 34. The 74 wide knob then ends at 34 + 37 = 71 of the
  // track's 78 from the centre, the same gap of 7 as above and below it.
  visual->travel = (size.x - size.y) * 0.5f;
  // The knob and track get their final look now, so the switch is right even if it is drawn before
  // SwitchVisual has run.
  knobRt->SetAnchoredPosition({isOn ? visual->travel : -visual->travel, 0});
  track->color = isOn ? onSwatch.face : visual->offColor;
  return toggle;
}

Slider* UIBuilder::ProgressSlider(const std::string& name, Transform* parent, float width, const Swatch& swatch,
                                  bool withHandle) {
  float h = 44;
  RectTransform* root = CreateRect(name, parent, {width, withHandle ? 84.f : h});
  auto* track = CreateStretched("Track", root, 0, 0, 0, 0)->gameObject()->AddComponent<Image>();
  auto* trackRt = static_cast<RectTransform*>(track->transform());
  // Swaps the full stretch for a strip on the root's vertical centre line: the width still follows
  // the root, but the height is h even when the root is 84 tall to make room for the handle.
  trackRt->SetAnchors({0, 0.5f}, {1, 0.5f});
  trackRt->SetSizeDelta({0, h});
  track->shape = ImageShape::RoundedRect;
  track->cornerRadius = h * 0.5f;
  track->color = Theme::Well;
  track->outlineWidth = 3;
  track->outlineColor = Color(0.23f, 0.18f, 0.36f, 0.10f);

  RectTransform* fillArea = CreateStretched("FillArea", trackRt, 5, 5, 5, 5);
  RectTransform* fillRt = CreateStretched("Fill", fillArea);
  auto* fill = fillRt->gameObject()->AddComponent<Image>();
  fill->shape = ImageShape::RoundedRect;
  // The fill area is inset by 5 on each side, so the fill is 34 tall and a radius of 17 rounds its
  // ends fully.
  fill->cornerRadius = (h - 10) * 0.5f;
  fill->gradient = Theme::Vertical(swatch.light, swatch.face);
  fill->raycastTarget = false;

  auto* slider = root->gameObject()->AddComponent<Slider>();
  slider->SetFillRect(fillRt);
  slider->SetTargetGraphic(fill);
  if (withHandle) {
    // The side insets are half of the handle's 72, so its centre runs from 36 to width - 36 and
    // the knob stays inside the root at both ends. The area is added after the track and so draws
    // over it.
    RectTransform* handleArea = CreateStretched("HandleArea", root, 36, 36, 0, 0);
    RectTransform* handleRt = CreateRect("Handle", handleArea, {72, 72});
    handleRt->SetAnchors({0, 0.5f}, {0, 0.5f});
    SoftShadow(handleRt, 36, 6, 5, 0.25f)->rings = 1;
    auto* knob = CreateStretched("Face", handleRt)->gameObject()->AddComponent<Image>();
    knob->shape = ImageShape::Ellipse;
    knob->color = Color::White();
    knob->outlineWidth = 9;
    knob->outlineColor = swatch.face;
    slider->SetHandleRect(handleRt);
  }
  return slider;
}

Image* UIBuilder::Chip(const std::string& name, Transform* parent, const std::string& text, const Swatch& swatch,
                       Vec2 size) {
  // The radius is limited to half the height, so a low chip becomes a pill.
  auto* chip = RoundedImage(name, parent, size, Color::White(), std::min(Theme::RadiusChip, size.y * 0.5f));
  chip->gradient = Theme::Vertical(swatch.light, swatch.face);
  chip->outlineWidth = 3;
  chip->outlineColor = swatch.edge;
  chip->raycastTarget = false;
  ShadowLabel("Label", chip->transform(), text, static_cast<int>(size.y * 0.5f), Theme::OnColor,
              TextAnchor::MiddleCenter, Theme::TextFont);
  return chip;
}

Text* UIBuilder::ButtonLabel(Button* button) {
  if (!button) return nullptr;
  // Depends on the child names Face and Label that PillButton and RoundButton give; renaming
  // either there makes this return null. A button without that path gives null as well.
  Transform* label = button->transform()->Find("Face/Label");
  return label ? label->gameObject()->GetComponent<Text>() : nullptr;
}

Text* UIBuilder::Localize(Text* text, const std::string& key) {
  // A null text is passed straight back, so the result of ButtonLabel can be handed in unchecked.
  if (text) text->gameObject()->AddComponent<UILocalizedText>()->SetKey(key);
  return text;
}

std::shared_ptr<Sprite> UIBuilder::ArtSprite(const std::string& key) {
  if (key.empty()) return nullptr;
  auto art = Resources::Load<TextureAsset>(key);
  // An asset that is absent or has no texture gives null, which ArtIcon turns into its fallback
  // disc. Each successful call makes a new Sprite over the loaded texture.
  if (!art || !art->texture) return nullptr;
  return Sprite::Create(art->texture);
}

Image* UIBuilder::ArtIcon(const std::string& name, Transform* parent, const std::string& key, Vec2 size) {
  Image* img = RoundedImage(name, parent, size, Color::White(), 0);
  img->raycastTarget = false;
  if (auto sprite = ArtSprite(key)) {
    img->sprite = sprite;
    // Keeps the picture's proportions when size has a different shape.
    img->preserveAspect = true;
  } else {
    img->shape = ImageShape::Ellipse;
    img->color = Theme::Coin;
  }
  return img;
}

Button* UIBuilder::LocalizedPill(const std::string& name, Transform* parent, const std::string& key,
                                 const Swatch& swatch, Vec2 size) {
  // The label starts empty because its text comes from the key set on the next line.
  Button* b = PillButton(name, parent, "", swatch, size);
  Localize(ButtonLabel(b), key);
  return b;
}

}  // namespace tt
