#pragma once
// A modal message box: a title, a message, a confirm button and an optional cancel button, shown
// and hidden through its panel animation. The device's back key (Escape) closes it when the
// caller allows, running neither action. One instance lives in the UI scene (PopupMes::Build).
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "game/ui/ui_animation.h"

namespace tt {

class Button;
class Text;

class PopupMes : public Component {
 public:
  using Action = std::function<void()>;

  WeakRef<UIAnimation> anim;
  WeakRef<Text> title;
  WeakRef<Text> message;
  WeakRef<Button> confirmButton;
  WeakRef<Text> confirmButtonContent;
  WeakRef<Button> cancelButton;
  WeakRef<Text> cancelButtonContent;

  static PopupMes* instance();
  static bool CanHideOnHardwareButtonClick();

  // An empty cancel label shows the confirm button alone. Ignored while the popup animates.
  static void Show(const std::string& title, const std::string& message, const std::string& confirmButton,
                   Action onConfirm, const std::string& cancelButton, Action onCancel, bool canHideOnHardwareButton);
  // Hides the popup; the action a button chose runs once it has hidden.
  static void Hide();
  static UIAnimStatus Status();
  static bool IsAnimation();

  // Builds the themed popup (dimmed backdrop, card sliding up) under a full-screen UI parent.
  static PopupMes* Build(Transform* parent);

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;
};

}  // namespace tt
