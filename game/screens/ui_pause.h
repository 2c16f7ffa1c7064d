#pragma once
// The pause overlay: a dimmed backdrop and a card with resume and home buttons. Both answer only
// while the game is paused, so a late tap during the hide does nothing.
//
// Object paths (under the canvas given to Create):
//   Pause/Card/BtnResume   resume the level
//   Pause/Card/BtnHome     leave the level (ends a replay) and go home
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/ui/ui_animation.h"

namespace tt {

class Button;
class Transform;

class UIPause : public Component {
 public:
  WeakRef<UIAnimation> anim;
  WeakRef<Button> resumeButton;
  WeakRef<Button> backButton;

  // Builds the overlay, hidden, under canvas.
  static UIPause* Create(Transform& canvas);
  static UIPause* instance();

  void Show();
  void Hide();
  UIAnimStatus Status() const;

  void Ins_BtnResume();
  void Ins_BtnBack();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};

}  // namespace tt
