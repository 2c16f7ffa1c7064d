#pragma once
// The loading screen between the main screen and a level: a progress bar with its percentage and a
// status line over the game's backdrop. Progress is class-wide so the loading waits can drive it
// without holding the screen.
//
//   UILoadGame::Init(true, [] { ... });          // reset to 0 and show
//   UILoadGame::Process(0, 1, -1, "");           // one automatic step of 0.03
//   UILoadGame::Hide();
//
// Object paths (under the canvas given to Create):
//   LoadGame/Card/Progress        the bar
//   LoadGame/Card/Percent/Text    "42"
//   LoadGame/Card/Status/Text     the status line
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/ui/ui_animation.h"

namespace tt {

class Image;
class Slider;
class Text;
class Transform;

class UILoadGame : public Component {
 public:
  using Action = std::function<void()>;
  static constexpr float kAutoStep = 0.03f;

  // Each widget is optional; an update skips an absent one.
  WeakRef<Text> statusLabel;
  WeakRef<Text> percentLabel;
  WeakRef<Image> imageTimer;
  WeakRef<Slider> processSlider;
  WeakRef<UIAnimation> anim;

  // Builds the screen, hidden, under canvas.
  static UILoadGame* Create(Transform& canvas);
  static UILoadGame* instance();

  static float currentProcess();
  static float lastProcess();

  // show: scales the screen up to 1, resets the view to 0 and shows it, actionOnDone when it is in;
  // otherwise hides it, actionOnDone when it is out.
  static void Init(bool show, Action actionOnDone = nullptr);
  // process -1 is one automatic step; otherwise the progress is start + (end - start) * process.
  static void Process(float start, float end, float process, const std::string& status);
  static void Hide();
  static UIAnimStatus Status();
  // "Loading" over "Please wait..." in the player's language.
  static std::string LoadingStatus();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Refresh(const std::string& status);
};

}  // namespace tt
