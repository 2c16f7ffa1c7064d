#pragma once
// The overlay over a playing level: the level numbers with one marker per step, the answer
// buttons of the current step, the pause button and a full-screen touch panel. The answer
// buttons come from the object pool per step and go back when an answer is given or the step
// changes; the markers are made once per level and returned when the level is passed.
//
// Object paths (under the canvas given to Create):
//   InGame/TouchPanel                     full-screen catcher (the flow puts its touch script here)
//   InGame/TopBar/BtnPause                pause the level
//   InGame/TopBar/BtnResume, BtnBack      resume / home while paused (hidden otherwise)
//   InGame/BtnPlay                        shown once the screen is in (a tap starts a ready level)
//   InGame/Options/Option0..OptionN       the answer buttons of the step, in the step's order
//   InGame/TopBar/Level/Progress/Step0..  the step markers
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/bus/event_param.h"
#include "game/bus/game_state.h"
#include "game/ui/ui_animation.h"

namespace tt {

class Button;
class GameObject;
class Image;
class OptionButton;
class Text;
class Transform;

class UIInGame : public Component {
 public:
  WeakRef<UIAnimation> anim;
  WeakRef<GameObject> touchPanel;
  WeakRef<Button> pauseButton, resumeButton, playButton, backButton;
  WeakRef<Transform> optionsSelections;
  // A button carrying an OptionButton; copies come from the object pool.
  WeakRef<GameObject> optionButtonTemplate;
  std::vector<WeakRef<OptionButton>> allOptionBtns;
  float timeShowAnimPopup = 0.5f;
  WeakRef<Transform> levelProgress;
  // A step marker whose first child is its fill image.
  WeakRef<GameObject> stepMarkerTemplate;
  WeakRef<Text> currentLevel, nextlevel;
  std::vector<WeakRef<GameObject>> allProgress;
  bool isSpawnProgress = false;
  bool isListOptionCreated = false;

  // Builds the screen, hidden, under canvas.
  static UIInGame* Create(Transform& canvas);
  static UIInGame* instance();

  UIAnimStatus Status() const;
  void Show();
  void Hide();

  // Bindable: home without the pause check.
  void Ins_BtnBack();
  // Developer bindings: a sample toast and a sample popup.
  void Ins_Toast();
  void Ins_Popup();

  // The option buttons on screen now, alive ones only.
  std::vector<OptionButton*> OptionButtons() const;

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnLevelLoaded(const EventParam& data);
  void OnLevelReady(const EventParam& data);
  void OnPrologueDone();
  void OnSelectTrueEnding();
  void OnAnswerGiven();
  void OnNextStep(const EventParam& data);
  void OnPassLevel();
  void OnStateChanged(GameState current, GameState last, const EventParam& data);
  void ClearOptions();
  int _answered = 0;  // right answers on this level so far (markers filled)
  void HideOptionsNow();
  static void SetActive(const WeakRef<Button>& b, bool on);
};

}  // namespace tt
