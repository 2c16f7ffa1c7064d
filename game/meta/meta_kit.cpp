#include "game/meta/meta_kit.h"

#include "engine/assets/asset_data.h"
#include "engine/assets/resources.h"
#include "engine/core/game_object.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ui/localization/ui_localized_text.h"
#include "game/ui/ui_builder.h"

namespace tt::meta_kit {

UIAnimation* PopupPanel(const std::string& name, Transform& canvas) {
  RectTransform* rt = UIBuilder::CreateStretched(name, &canvas);
  auto* anim = rt->gameObject()->AddComponent<UIAnimation>();
  anim->navigation = UIAnimation::NavigationType::Popup;
  anim->animationIn = UIAnimation::Type::FadeIn;
  anim->animationOut = UIAnimation::Type::FadeOut;
  anim->timeAnimationIn = 0.3f;
  anim->timeAnimationOut = 0.2f;
  rt->gameObject()->SetActive(false);
  return anim;
}

Text* Localize(Text* text, const std::string& key) {
  if (text) text->gameObject()->AddComponent<UILocalizedText>()->SetKey(key);
  return text;
}

std::shared_ptr<Sprite> Art(const std::string& key) {
  if (key.empty()) return nullptr;
  auto art = Resources::Load<TextureAsset>(key);
  if (!art || !art->texture) return nullptr;
  return Sprite::Create(art->texture);
}

Image* Icon(const std::string& name, Transform* parent, const std::string& key, Vec2 size) {
  Image* img = UIBuilder::RoundedImage(name, parent, size, Color::White(), 0);
  img->raycastTarget = false;
  if (auto sprite = Art(key)) {
    img->sprite = sprite;
    img->preserveAspect = true;
  } else {
    img->shape = ImageShape::Ellipse;
    img->color = Theme::Coin;
  }
  return img;
}

Button* Pill(const std::string& name, Transform* parent, const std::string& key, const Swatch& swatch, Vec2 size) {
  Button* b = UIBuilder::PillButton(name, parent, "", swatch, size);
  Localize(UIBuilder::ButtonLabel(b), key);
  return b;
}

void SetShown(Component* widget, bool shown) {
  if (widget) widget->gameObject()->SetActive(shown);
}

}  // namespace tt::meta_kit
