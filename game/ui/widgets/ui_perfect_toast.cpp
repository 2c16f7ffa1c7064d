/*
 * Shows one message at a time on a text object and takes it away again. Show stops whatever is
 * running, restores the pose, then starts the entry tweens and a delayed call to Hide. Hide fades
 * the text and, once faded, deactivates it and restores colour and pose. All these tweens share
 * one id per instance, which lets a new Show stop them together, and _showing stays true until the
 * fade completes.
 */
#include "game/ui/widgets/ui_perfect_toast.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"

namespace tt {

void UIPerfectToast::Awake() {
  if (!textMes) Log::Warning("[PerfectToast] textMes NULL");
  // The resting height, taken before any tween moves the text; ResetPose returns to it and the
  // zoom rises from it.
  if (auto* rt = textMesRectTransform.get()) beginTranY = rt->anchoredPosition().y;
  else Log::Warning("[PerfectToast] textMesRectTransform NULL");
}

std::string UIPerfectToast::TweenId() const { return "PerfectToast" + std::to_string(GetInstanceID()); }

void UIPerfectToast::ResetPose() {
  if (auto* rt = textMesRectTransform.get()) {
    rt->SetAnchoredPosition({rt->anchoredPosition().x, beginTranY});
    rt->SetLocalScale(Vec3::One());
  }
}

void UIPerfectToast::Show(const std::string& mes, float timeAutoHide, bool waitAnimation) {
  Show(mes, timeAutoHide, waitAnimation, textColor);
}

void UIPerfectToast::Show(const std::string& mes, float timeAutoHide, bool waitAnimation, Color color) {
  Text* text = textMes.get();
  if (!text) return;
  // Must come before the new pose is set: a fade still running would otherwise finish later and
  // hide the new message.
  Tweens::Kill(TweenId(), false);
  ResetPose();
  text->text = mes;
  text->color = color;
  text->gameObject()->SetActive(true);
  _showing = true;

  RectTransform* rt = textMesRectTransform.get();
  if (rt && type == UIAnimType::Scale) {
    rt->SetLocalScale(Vec3::One() * 0.3f);
    DOScale(rt, 1.f, kShowTime).SetEase(Ease::OutBack).SetId(TweenId());
  } else if (rt) {
    // A zoom rises from its place while it grows, as if coming towards the player.
    rt->SetLocalScale(Vec3::One() * 0.6f);
    DOAnchorPosY(rt, beginTranY + maxTranY, kShowTime).SetEase(Ease::OutCubic).SetId(TweenId());
    DOScale(rt, 1.f, kShowTime).SetEase(Ease::OutCubic).SetId(TweenId());
  }
  WeakRef<UIPerfectToast> self(this);
  // With timeAutoHide 1.5 the fade starts after 1.75 s when waitAnimation is set, after 1.5 s when
  // not.
  float stay = timeAutoHide + (waitAnimation ? kShowTime : 0.f);
  DelayedCall(stay, [self] {
    if (self) self->Hide();
  }).SetId(TweenId());
}

void UIPerfectToast::Hide() {
  Text* text = textMes.get();
  if (!text || !_showing) return;
  WeakRef<UIPerfectToast> self(this);
  // The fade leaves the text transparent, so its colour is kept to be put back once the object is
  // inactive.
  Color shown = text->color;
  DOFade(text, 0.f, kHideTime).SetId(TweenId()).OnComplete([self, shown] {
    if (!self) return;
    self->_showing = false;
    if (auto* t = self->textMes.get()) {
      t->gameObject()->SetActive(false);
      t->color = shown;
    }
    self->ResetPose();
  });
}

}  // namespace tt
