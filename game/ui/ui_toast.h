#pragma once
// The message bar at the top of the screen: notices, errors, unlocks and a loading indicator that
// also blocks input. It slides in, stays a few seconds and slides out; a new message replaces the
// one on display with a quick cross-fade. One instance lives in the UI scene (UIToast::Build).
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/sequence.h"
#include "game/ui/ui_animation.h"

namespace tt {

class Button;
class CanvasGroup;
class HorizontalLayoutGroup;
class Image;
class RectTransform;
class Sprite;
class Text;

enum class ToastType { Loading = 0, Notification = 1, Error = 2, Unlock = 3 };

class UIToast : public Component {
 public:
  // The bar's timing, in seconds of game time.
  static constexpr float kSlideTime = 0.125f;
  static constexpr float kSlideDelay = 0.05f;
  static constexpr float kFadeTime = 0.15f;
  static constexpr float kNoticeTime = 3.f;
  static constexpr float kErrorTime = 5.f;
  static constexpr float kUnlockTime = 5.f;

  WeakRef<RectTransform> mainTransform;
  WeakRef<RectTransform> contentTransform;   // the sliding bar
  WeakRef<RectTransform> contentStartPos;    // its hidden position
  WeakRef<CanvasGroup> contents;
  WeakRef<CanvasGroup> barGroup;  // the bar itself: a loading toast without text shows no empty card
  WeakRef<HorizontalLayoutGroup> horizontalLayoutGroup;
  WeakRef<Button> closeButton;
  WeakRef<Text> message;
  WeakRef<GameObject> deActive;              // blocks input under a loading toast
  WeakRef<Image> iconImage;
  std::shared_ptr<Sprite> iconLoading, iconNotification, iconError, iconUnlock, iconTip;
  std::string soundNotification, soundError, soundUnlock;

  // ---- class-wide state
  static UIToast* instance();
  static float elapsedTime();
  static ToastType toastType();
  static UIAnimStatus Status();

  static void ShowNotice(const std::string& mes);
  static void ShowError(const std::string& mes);
  static void ShowUnlock(const std::string& mes, std::shared_ptr<Sprite> sprite = nullptr);
  static void ShowLoading(const std::string& mes, float timeAutoHide, std::shared_ptr<Sprite> icon = nullptr);
  static void Show(const std::string& mes, std::shared_ptr<Sprite> icon, ToastType type, float timeAutoHide);
  // Ends the countdown, so the bar slides out at the next frame.
  static void Hide(bool active);

  static std::shared_ptr<Sprite> IconNotification();
  static std::shared_ptr<Sprite> IconError();
  static std::shared_ptr<Sprite> IconUnlock();
  static std::shared_ptr<Sprite> IconTip();

  // A notice of three seconds (bindable to buttons).
  void Show(const std::string& mes);
  // Hides the toast unless it is a loading one (bindable to buttons).
  void Close();

  // Builds the themed toast under a UI parent (a full-screen overlay) and returns it.
  static UIToast* Build(Transform* parent);

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void DoShow(const std::string& mes, ToastType type, float timeAutoHide, std::shared_ptr<Sprite> icon,
              const std::string& soundEffect);
  void SetMessageShown(bool shown);
  Sequence AutoHide(bool active);

  SequenceHandle _autoHide;
  bool _slidingOut = false;
};

}  // namespace tt
