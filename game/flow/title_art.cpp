/*
 * Lays out the title block: four tilted props first, then the ribbon's dark edge, the ribbon
 * itself and the name as the ribbon's child. The order of creation matters, as the ribbon has to
 * cover its edge and the props belong behind both. Positions inside the block are offsets from its
 * centre, so a screen places the whole title with one height.
 */
#include "game/flow/title_art.h"

#include "engine/assets/asset_data.h"
#include "engine/assets/resources.h"
#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_effects.h"
#include "game/game_info.h"
#include "game/ui/theme.h"
#include "game/ui/ui_builder.h"

namespace tt {

namespace {

// A picture of the generated art, or a soft disc in its place when the art is missing.
Image* Prop(RectTransform* parent, const char* key, Vec2 pos, float size, float angle) {
  Image* img = UIBuilder::RoundedImage(key, parent, {size, size}, Color::White(), size / 2);
  // Art that loads but has no texture counts as missing too.
  if (auto art = Resources::Load<TextureAsset>(key); art && art->texture) {
    img->sprite = Sprite::Create(art->texture);
    img->preserveAspect = true;
  } else {
    img->shape = ImageShape::Ellipse;
    img->color = Color(1, 1, 1, 0.35f);
  }
  img->raycastTarget = false;
  auto* rt = static_cast<RectTransform*>(img->transform());
  UIBuilder::Place(rt, {0.5f, 0.5f}, {0.5f, 0.5f}, pos);
  rt->SetLocalEulerAngles({0, 0, angle});
  return img;
}

}  // namespace

RectTransform* TitleArt::Build(RectTransform& parent, float centreY) {
  RectTransform* title = UIBuilder::CreateRect("Title", &parent, {960, 560});
  // Anchored at the parent's bottom centre with its own pivot in the middle, which makes centreY
  // the height of the block's centre.
  UIBuilder::Place(title, {0.5f, 0}, {0.5f, 0.5f}, {0, centreY});

  Prop(title, "options/balloons", {-380, 150}, 190, 12);
  Prop(title, "icons/star", {390, 185}, 130, -14);
  Prop(title, "options/gift", {360, -200}, 150, 8);
  Prop(title, "options/cake", {-350, -210}, 150, -6);

  // The ribbon the name sits on: a candy pill with a darker edge, like the buttons.
  Image* edge = UIBuilder::RoundedImage("RibbonEdge", title, {820, 250}, Theme::Purple.edge, 125);
  // Same size as the ribbon but 14 units lower, so a dark strip shows along the lower side.
  UIBuilder::Place(static_cast<RectTransform*>(edge->transform()), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -14});
  Image* ribbon = UIBuilder::RoundedImage("Ribbon", title, {820, 250}, Color::White(), 125);
  ribbon->gradient = Theme::Vertical(Theme::Purple.light, Theme::Purple.face);
  ribbon->outlineWidth = 8;
  ribbon->outlineColor = Color(1, 1, 1, 0.6f);
  UIBuilder::Place(static_cast<RectTransform*>(ribbon->transform()), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
  // The title is decoration and must not take touches from what lies behind it.
  for (Image* i : {edge, ribbon}) i->raycastTarget = false;

  Text* name = UIBuilder::ShadowLabel("Name", ribbon->transform(), GameTitle(), 150, Theme::Yellow.light);
  if (auto* shadow = name->GetComponent<Shadow>()) {
    shadow->effectColor = Color(0.30f, 0.12f, 0.45f, 0.9f);
    shadow->effectDistance = {0, -8};
  }
  return title;
}

}  // namespace tt
