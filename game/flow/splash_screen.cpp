#include "game/flow/splash_screen.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/flow/title_art.h"
#include "game/ui/theme.h"
#include "game/ui/ui_animation.h"
#include "game/ui/ui_builder.h"
#include "game/ui/ui_icons.h"

namespace tt {

namespace {

// Turns the start-up ring on real time, so it spins whatever the game clock does.
class SplashSpinner : public Component {
 public:
  float degreesPerSecond = -240;
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Update() override {
    _angle += degreesPerSecond * Time::unscaledDeltaTime();
    transform()->SetLocalEulerAngles({0, 0, _angle});
  }

 private:
  float _angle = 0;
};

}  // namespace

UIAnimation* SplashScreen::Create(Transform& canvas) {
  RectTransform* root = UIBuilder::CreateStretched("Splash", &canvas);
  auto* panel = root->gameObject()->AddComponent<UIAnimation>();
  panel->navigation = UIAnimation::NavigationType::None;
  panel->animationIn = UIAnimation::Type::FadeIn;
  panel->animationOut = UIAnimation::Type::FadeOut;
  panel->timeAnimationOut = 0.35f;
  // Up from the very first frame: the start-up runs behind it.
  panel->hideAtStart = false;
  // The backdrop swallows taps, so nothing under it is pressed while the game starts.
  UIBuilder::Background(root)->raycastTarget = true;
  TitleArt::Build(*root, 1100);

  Image* ring = UIBuilder::RoundedImage("Spinner", root, {120, 120}, Color::White(), 60);
  ring->sprite = UIIcons::Loading();
  ring->preserveAspect = true;
  ring->raycastTarget = false;
  UIBuilder::Place(static_cast<RectTransform*>(ring->transform()), {0.5f, 0}, {0.5f, 0.5f}, {0, 420});
  ring->gameObject()->AddComponent<SplashSpinner>();
  return panel;
}

}  // namespace tt
