/*
 * Makes the small pieces that screens are put together from, by calling UIBuilder with settings
 * chosen here, and runs the scale pulse of a button. The panel functions hand back a hidden panel,
 * which the caller may adjust and must show itself. UIPulse keeps its own due time in unscaled
 * seconds: Play arms it, Update starts a punch tween when the time has come, and Stop or OnDisable
 * ends the tween and restores the scale.
 */
#include "game/screens/screen_kit.h"

#include "engine/assets/asset_data.h"
#include "engine/assets/resources.h"
#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/tween.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/data/level_catalogs.h"
#include "game/screens/screen_features.h"
#include "game/ui/localization/localized_manager.h"
#include "game/ui/localization/ui_localized_text.h"
#include "game/ui/ui_builder.h"

namespace tt {

ScreenFeatures& ScreenFeatures::Current() { return App::Current().Statics<ScreenFeatures>(); }

// While it is already playing this just changes the gap, which counts from the next pulse on. A
// fresh start is due at once, so the first Update pulses without waiting.
void UIPulse::Play(float delay) {
  _delay = delay;
  if (_playing) return;
  _playing = true;
  _next = Time::unscaledTime();
}

void UIPulse::Stop() {
  _playing = false;
  Tweens::Kill(this, false);
  transform()->SetLocalScale({1, 1, 1});
}

// The next pulse is timed from now, not from the last due time, so a long frame brings one pulse
// and not a run of them. The old punch is ended and the scale reset first, or a gap shorter than
// the punch would start from a half-swollen size.
void UIPulse::Update() {
  if (!_playing || Time::unscaledTime() < _next) return;
  _next = Time::unscaledTime() + _delay;
  ++_pulses;
  Tweens::Kill(this, false);
  transform()->SetLocalScale({1, 1, 1});
  // The punch is the part above 1: a scale of 1.12 adds 0.12 in x and y. The target is what lets
  // Kill(this) find the tween.
  DOPunchScale(transform(), {scale - 1, scale - 1, 0}, duration).SetUpdate(true).SetTarget(this);
}

// The playing flag is left set, so the pulse goes on when the object is shown again.
void UIPulse::OnDisable() {
  Tweens::Kill(this, false);
  transform()->SetLocalScale({1, 1, 1});
}

namespace screen_kit {

UIAnimation* ScreenPanel(const std::string& name, Transform& canvas, UIAnimation::NavigationType nav,
                         UIAnimation::Type in, UIAnimation::Type out) {
  RectTransform* rt = UIBuilder::CreateStretched(name, &canvas);
  auto* anim = rt->gameObject()->AddComponent<UIAnimation>();
  anim->navigation = nav;
  anim->animationIn = in;
  anim->animationOut = out;
  anim->startPos = UIAnimation::MovePosition::BottomScreenEdge;
  anim->endPos = UIAnimation::MovePosition::BottomScreenEdge;
  anim->timeAnimationIn = 0.3f;
  anim->timeAnimationOut = 0.2f;
  rt->gameObject()->SetActive(false);
  return anim;
}

UIAnimation* SubPanel(const std::string& name, Transform* parent, UIAnimation::Type in, UIAnimation::Type out) {
  RectTransform* rt = UIBuilder::CreateStretched(name, parent);
  auto* anim = rt->gameObject()->AddComponent<UIAnimation>();
  anim->dontPlayWithParent = true;
  anim->animationIn = in;
  anim->animationOut = out;
  anim->startPos = UIAnimation::MovePosition::BottomScreenEdge;
  anim->endPos = UIAnimation::MovePosition::BottomScreenEdge;
  anim->timeAnimationIn = 0.3f;
  anim->timeAnimationOut = 0.15f;
  rt->gameObject()->SetActive(false);
  return anim;
}

Text* Localize(Text* text, const std::string& key) { return UIBuilder::Localize(text, key); }

// Each search goes on behind the value just put in, so a value that holds its own mark cannot
// loop. An empty argument removes its mark; "Level {0}" with "5" gives "Level 5".
std::string Tr(const std::string& key, const std::string& arg0, const std::string& arg1) {
  std::string s = LocalizedManager::Key(key);
  auto fill = [&s](const std::string& mark, const std::string& v) {
    for (size_t p = s.find(mark); p != std::string::npos; p = s.find(mark, p + v.size())) s.replace(p, mark.size(), v);
  };
  fill("{0}", arg0);
  fill("{1}", arg1);
  return s;
}

std::string StoryTitle(const PremiumStory& story) {
  // Story 3 has the key base_StoryName_3, and a miss reads StoryName_3; the 5 below is the length
  // of "base_".
  const std::string key = "base_StoryName_" + std::to_string(story.index);
  const std::string text = LocalizedManager::Key(key);
  // A missing key reads back as the key without its prefix.
  // Without a loaded language (a tool, a test) the catalog name stands.
  return text.empty() || text == "..." || text == key.substr(5) ? story.storyName : text;
}

std::shared_ptr<Sprite> Art(const std::string& key) { return UIBuilder::ArtSprite(key); }

Image* Icon(const std::string& name, Transform* parent, const std::string& key, Vec2 size) {
  return UIBuilder::ArtIcon(name, parent, key, size);
}

Button* Pill(const std::string& name, Transform* parent, const std::string& key, const Swatch& swatch, Vec2 size) {
  return UIBuilder::LocalizedPill(name, parent, key, swatch, size);
}

// A component stands for its whole object. Null fails both casts and is ignored, so callers can
// pass an empty weak reference's pointer.
void SetShown(const Object* widget, bool shown) {
  if (auto* c = dynamic_cast<const Component*>(widget)) c->gameObject()->SetActive(shown);
  else if (auto* g = dynamic_cast<const GameObject*>(widget)) const_cast<GameObject*>(g)->SetActive(shown);
}

GameObject* NoticeDot(Transform* button) {
  Image* dot = UIBuilder::RoundedImage("Notice", button, {64, 64}, Color::White(), 32);
  dot->shape = ImageShape::Ellipse;
  dot->gradient = Theme::Vertical(Theme::Red.light, Theme::Red.face);
  dot->outlineWidth = 5;
  dot->outlineColor = Color::White();
  dot->raycastTarget = false;
  UIBuilder::Place(static_cast<RectTransform*>(dot->transform()), {1, 1}, {0.5f, 0.5f}, {-14, -14});
  UIBuilder::Label("Text", dot->transform(), "!", Theme::FontCaption, Theme::OnColor);
  return dot->gameObject();
}

}  // namespace screen_kit
}  // namespace tt
