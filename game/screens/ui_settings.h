#pragma once
// The settings popup of the main screen: music and sound switches and the language. The switches
// show "on" while the music or sound plays; what is stored is the players' setting under
// "BtnMusic" and "BtnSound" (1 for off), the same keys the music and sound players read.
//
// Object paths (under the canvas given to Create):
//   Settings/Card/RowMusic/Switch             music on/off
//   Settings/Card/RowSound/Switch             sound on/off
//   Settings/Card/RowLanguage/BtnLanguage     the next language (its label names the current one)
//   Settings/Card/BtnClose                    close (the back key too)
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/ui/ui_animation.h"

namespace tt {

class Button;
class Text;
class Toggle;
class Transform;

class UISettings : public Component {
 public:
  WeakRef<UIAnimation> anim;
  WeakRef<Toggle> musicSwitch;
  WeakRef<Toggle> soundSwitch;
  WeakRef<Button> languageButton;
  WeakRef<Text> languageText;
  WeakRef<Button> closeButton;

  // Builds the popup, hidden, under canvas.
  static UISettings* Create(Transform& canvas);
  static UISettings* instance();

  void Show();
  void Hide();
  UIAnimStatus Status() const;

  // The switches and the language name from the stored settings.
  void Refresh();
  void SetMusicOn(bool on);
  void SetSoundOn(bool on);
  void NextLanguage();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;
};

}  // namespace tt
