#pragma once
// The consent question of the first launch: may advertising partners use the player's data. The
// answer goes to the ads manager as the user's consent; the game itself keeps only the fact that
// it asked (the user record's didShownGDPRConsent).
//
// Start-up use:
//   co_await UIGDPRConsent::AskOnFirstLaunch();   // no popup and no wait once asked
//
// Object paths (under the canvas given to Create):
//   GDPRConsent/Card/BtnAllow      consent given
//   GDPRConsent/Card/BtnDeny       consent refused
#include <optional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "game/ui/ui_animation.h"

namespace tt {

class Button;
class Transform;

class UIGDPRConsent : public Component {
 public:
  WeakRef<UIAnimation> _animation;
  WeakRef<Button> allowButton, denyButton;
  // Raised when the player answers (after the answer went to the ads manager).
  Event<> onChangedConsent;

  // Builds the popup, hidden, under canvas.
  static UIGDPRConsent* Create(Transform& canvas);
  static UIGDPRConsent* instance();

  void Show();
  void Ins_AllowConsent();
  void Ins_WontAllowConsent();
  // The answer given since the last Show, if any.
  std::optional<bool> answer() const { return _answer; }

  // The boot's step: when the player was never asked, shows the popup, waits for an answer,
  // records that the question was asked and waits 0.2 s; otherwise returns at once. Without a
  // popup or player data it logs and goes on, so the boot never hangs on it.
  static Sequence AskOnFirstLaunch();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void Answer(bool consent);
  std::optional<bool> _answer;
};

}  // namespace tt
