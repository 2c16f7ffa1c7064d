/*
 * Builds the shared widgets by handing names, keys and sizes on to UIBuilder; the popup panel's
 * animation and the visibility switch are set up here.
 */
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

// Returns the animation, which a caller can use both to show and hide the panel and to reach its
// transform as the root for further widgets.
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

Text* Localize(Text* text, const std::string& key) { return UIBuilder::Localize(text, key); }

std::shared_ptr<Sprite> Art(const std::string& key) { return UIBuilder::ArtSprite(key); }

Image* Icon(const std::string& name, Transform* parent, const std::string& key, Vec2 size) {
  return UIBuilder::ArtIcon(name, parent, key, size);
}

Button* Pill(const std::string& name, Transform* parent, const std::string& key, const Swatch& swatch, Vec2 size) {
  return UIBuilder::LocalizedPill(name, parent, key, swatch, size);
}

// Switches the whole game object, not just the component. A null widget is ignored, so a caller
// may pass a reference without testing it first.
void SetShown(Component* widget, bool shown) {
  if (widget) widget->gameObject()->SetActive(shown);
}

}  // namespace tt::meta_kit
