#pragma once
// Small pieces the screens share: a screen's root panel, localised labels, icons from the art,
// and the pulse that draws the eye to a button.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/ui/theme.h"
#include "game/ui/ui_animation.h"

namespace tt {

class Button;
class GameObject;
class Image;
class RectTransform;
class Sprite;
class Text;
class Transform;
struct PremiumStory;

// Pops its object's scale now and then every `delay` seconds of real time while playing, to draw
// the eye (the play button, a notice that something is ready). Stops while the object is hidden.
class UIPulse : public Component {
 public:
  float scale = 1.12f;
  float duration = 0.45f;

  void Play(float delay);
  void Stop();
  bool playing() const { return _playing; }
  int pulses() const { return _pulses; }

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  bool _playing = false;
  float _delay = 1;
  double _next = 0;
  int _pulses = 0;
};

namespace screen_kit {

// A full-screen rect under canvas with its show/hide panel, inactive until shown.
UIAnimation* ScreenPanel(const std::string& name, Transform& canvas, UIAnimation::NavigationType nav,
                         UIAnimation::Type in = UIAnimation::Type::FadeIn,
                         UIAnimation::Type out = UIAnimation::Type::FadeOut);
// A child panel that its parent's show does not bring in (it is shown on its own).
UIAnimation* SubPanel(const std::string& name, Transform* parent, UIAnimation::Type in = UIAnimation::Type::FadeIn,
                      UIAnimation::Type out = UIAnimation::Type::FadeOut);
// Makes text follow key in the current language.
Text* Localize(Text* text, const std::string& key);
// The text of key with {0} (and {1}) filled in.
std::string Tr(const std::string& key, const std::string& arg0 = "", const std::string& arg1 = "");
// A premium story's title in the current language; its catalog name where no language has one
// (the catalog name stays the story's id in ad placements and analytics).
std::string StoryTitle(const PremiumStory& story);
// A picture of the generated art ("icons/coin"); null when it is not there.
std::shared_ptr<Sprite> Art(const std::string& key);
// An image of an art picture, sized, under parent; a plain tinted disc when the art is missing.
Image* Icon(const std::string& name, Transform* parent, const std::string& key, Vec2 size);
// A pill button with a localised label.
Button* Pill(const std::string& name, Transform* parent, const std::string& key, const Swatch& swatch, Vec2 size);
// Shows or hides the object of a widget, if it is there.
void SetShown(const Object* widget, bool shown);
// A small red dot with "!" at a button's top-right corner.
GameObject* NoticeDot(Transform* button);

}  // namespace screen_kit
}  // namespace tt
