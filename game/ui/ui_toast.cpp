/*
 * Shows one message bar at a time. The static Show calls find the instance through the App's
 * statics and end in DoShow, which sets type and countdown, picks icon and sound, then slides the
 * bar in or cross-fades the text if the bar is already out. It then starts AutoHide, which counts
 * the shared elapsedTime down and slides the bar away. Status and _slidingOut tell DoShow which
 * path to take, so the tweens' completion steps must keep both up to date.
 */
#include "game/ui/ui_toast.h"

#include <algorithm>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "game/ui/theme.h"
#include "game/ui/ui_builder.h"
#include "game/ui/ui_icons.h"
#include "game/ui/ui_sound.h"

namespace tt {

namespace {

// State shared by the static calls and the instance. elapsedTime holds the seconds still to go,
// not those passed, and status stays IsShow during the slide out, which only _slidingOut reveals.
struct ToastStatics {
  WeakRef<UIToast> instance;
  float elapsedTime = 0;
  ToastType toastType = ToastType::Notification;
  UIAnimStatus status = UIAnimStatus::IsHide;
};

ToastStatics& Statics() { return App::Current().Statics<ToastStatics>(); }

// Text made only of whitespace comes back empty, which DoShow treats as a toast without text.
std::string Trim(const std::string& s) {
  const char* ws = " \t\r\n\f\v";
  auto b = s.find_first_not_of(ws);
  if (b == std::string::npos) return "";
  auto e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

// Lets a Show call made before the toast is built, or after it is destroyed, end in a warning
// instead of a null access.
UIToast* Existing() {
  UIToast* t = UIToast::instance();
  if (!t) Log::Warning("[UIToast]  instance NULL");
  return t;
}

}  // namespace

UIToast* UIToast::instance() { return Statics().instance.get(); }
float UIToast::elapsedTime() { return Statics().elapsedTime; }
ToastType UIToast::toastType() { return Statics().toastType; }
UIAnimStatus UIToast::Status() { return Statics().status; }

void UIToast::ShowNotice(const std::string& mes) {
  if (auto* t = Existing()) t->DoShow(mes, ToastType::Notification, kNoticeTime, nullptr, "");
}

void UIToast::ShowError(const std::string& mes) {
  if (auto* t = Existing()) t->DoShow(mes, ToastType::Error, kErrorTime, nullptr, "");
}

void UIToast::ShowUnlock(const std::string& mes, std::shared_ptr<Sprite> sprite) {
  if (auto* t = Existing()) t->DoShow(mes, ToastType::Unlock, kUnlockTime, std::move(sprite), "");
}

void UIToast::ShowLoading(const std::string& mes, float timeAutoHide, std::shared_ptr<Sprite> icon) {
  if (auto* t = Existing()) t->DoShow(mes, ToastType::Loading, timeAutoHide, std::move(icon), "");
}

void UIToast::Show(const std::string& mes, std::shared_ptr<Sprite> icon, ToastType type, float timeAutoHide) {
  if (auto* t = Existing()) t->DoShow(mes, type, timeAutoHide, std::move(icon), "");
}

// Moves nothing itself: the running AutoHide sees the zero, leaves its loop and starts the slide.
void UIToast::Hide(bool /*active*/) { Statics().elapsedTime = 0; }

std::shared_ptr<Sprite> UIToast::IconNotification() { return instance() ? instance()->iconNotification : nullptr; }
std::shared_ptr<Sprite> UIToast::IconError() { return instance() ? instance()->iconError : nullptr; }
std::shared_ptr<Sprite> UIToast::IconUnlock() { return instance() ? instance()->iconUnlock : nullptr; }
std::shared_ptr<Sprite> UIToast::IconTip() { return instance() ? instance()->iconTip : nullptr; }

void UIToast::Show(const std::string& mes) { DoShow(mes, ToastType::Notification, kNoticeTime, nullptr, ""); }

void UIToast::Close() {
  if (toastType() != ToastType::Loading) Hide(true);
}

void UIToast::Awake() { Statics().instance = this; }

void UIToast::OnDestroy() {
  auto& s = Statics();
  // Clears the reference only if it still names this toast, so destroying an old one does not
  // unregister a newer one.
  if (s.instance.raw() == this) s.instance = nullptr;
}

void UIToast::Start() {
  if (closeButton) closeButton->onClick.AddListener(this, [] { Hide(true); });
  // Blocker and bar both start hidden; DoShow switches them on when needed.
  if (deActive) deActive->SetActive(false);
  if (contentTransform) contentTransform->gameObject()->SetActive(false);
  if (mainTransform) mainTransform->SetAnchoredPosition({0, 0});
}

void UIToast::Update() {
  // The loading icon turns while it is on screen, even when the game is paused.
  if (!iconImage || !contentTransform || !contentTransform->gameObject()->activeInHierarchy()) return;
  Transform* icon = iconImage->transform();
  if (toastType() == ToastType::Loading) {
    Vec3 e = icon->localEulerAngles();
    // 300 degrees a second is one full turn in 1.2 seconds.
    icon->SetLocalEulerAngles({0, 0, e.z - 300.f * Time::unscaledDeltaTime()});
  } else if (icon->localEulerAngles().z != 0) {
    // Puts the icon upright again when another type follows a loading toast stopped in mid-turn.
    icon->SetLocalEulerAngles({0, 0, 0});
  }
}

// The layout group is switched together with the message, so the row is not arranged while its
// text is hidden.
void UIToast::SetMessageShown(bool shown) {
  if (message) message->gameObject()->SetActive(shown);
  if (horizontalLayoutGroup) horizontalLayoutGroup->SetEnabled(shown);
}

// Every Show variant ends here. The order matters: type and countdown are set first, the
// repeated-text test comes next, and only then are the old countdown and slide stopped.
void UIToast::DoShow(const std::string& mes, ToastType type, float timeAutoHide, std::shared_ptr<Sprite> icon,
                     const std::string& soundEffect) {
  auto& s = Statics();
  s.toastType = type;
  // Set before the repeated-text test, so the same notice shown with one second left goes back to
  // three seconds through the AutoHide already running.
  s.elapsedTime = timeAutoHide;

  std::string sound = soundEffect;
  if (iconImage) {
    // The type's own icon and sound are chosen only when the caller gives no icon; with one, just
    // soundEffect can play. Loading has no sound of its own.
    if (!icon) {
      std::shared_ptr<Sprite> chosen;
      switch (type) {
        case ToastType::Loading: chosen = iconLoading; break;
        case ToastType::Notification: chosen = iconNotification; if (!soundNotification.empty()) sound = soundNotification; break;
        case ToastType::Error: chosen = iconError; if (!soundError.empty()) sound = soundError; break;
        case ToastType::Unlock: chosen = iconUnlock; if (!soundUnlock.empty()) sound = soundUnlock; break;
      }
      // A type without an icon leaves the sprite of the previous toast in place.
      if (chosen) iconImage->sprite = chosen;
    } else {
      iconImage->sprite = icon;
    }
  }
  if (!sound.empty()) UISound::Play(sound);

  std::string text = Trim(mes);
  // The same text on a bar that is fully in needs no animation. A bar that is sliding out does not
  // count, because it has to be brought back.
  if (s.status == UIAnimStatus::IsShow && !_slidingOut && message && message->text == text) {
    Log::Warning("Sample mes... return");
    return;
  }

  // Two countdowns would both subtract from the shared elapsedTime and hide the bar too early.
  StopSequence(_autoHide);
  if (_slidingOut && contentTransform) {
    // Coming back while it leaves: the bar comes in again rather than vanishing with the new text.
    Tweens::Kill(contentTransform.get(), false);
    // Reset by hand, because the slide that would have done it on completion has been killed.
    // IsHide sends the code below to the slide-in branch.
    _slidingOut = false;
    s.status = UIAnimStatus::IsHide;
  }

  // The tween callbacks may run after the toast is destroyed, so they hold a weak reference and
  // test it first.
  WeakRef<UIToast> self(this);
  bool hasText = !text.empty();
  if (s.status != UIAnimStatus::IsHide) {
    // A toast is on display or coming in: swap the text under a quick cross-fade.
    if (horizontalLayoutGroup) horizontalLayoutGroup->SetEnabled(false);
    if (contents) {
      Tweens::Complete(contents.get());
      // The text is replaced only once the contents have faded out, then they fade back in: twice
      // 0.15 seconds, 0.3 in all. Without text the second fade ends at 0 and the bar stays
      // transparent.
      DOFade(contents.get(), 0.f, kFadeTime).OnComplete([self, text, hasText] {
        if (!self) return;
        if (self->message) self->message->text = text;
        if (self->message) self->message->gameObject()->SetActive(false);
        if (self->barGroup) self->barGroup->alpha = hasText ? 1.f : 0.f;
        if (!self->contents) return;
        DOFade(self->contents.get(), hasText ? 1.f : 0.f, kFadeTime)
            .OnStart([self, hasText] {
              if (self) self->SetMessageShown(hasText);
            })
            .OnComplete([self, hasText] {
              if (self) self->SetMessageShown(hasText);
            });
      });
    } else if (message) {
      // Without a group to fade, the text changes at once.
      message->text = text;
      if (barGroup) barGroup->alpha = hasText ? 1.f : 0.f;
      SetMessageShown(hasText);
    }
  } else if (contentTransform) {
    // Set before the slide begins, so a message arriving during it takes the cross-fade branch and
    // does not start the slide over.
    s.status = UIAnimStatus::IsAnimationShow;
    RectTransform* bar = contentTransform.get();
    bar->gameObject()->SetActive(true);
    if (barGroup) barGroup->alpha = hasText ? 1.f : 0.f;
    // Ends any tween left on the bar before its position is set below.
    Tweens::Complete(bar);
    if (message) {
      message->text = text;
      message->gameObject()->SetActive(false);
    }
    if (horizontalLayoutGroup) horizontalLayoutGroup->SetEnabled(false);
    // Each slide starts from the hidden position, wherever the bar stopped last time.
    if (contentStartPos) bar->SetAnchoredPosition(contentStartPos->anchoredPosition());
    // The bar rests at {0, 0}. With the delay of 0.05 seconds and the slide of 0.125, it is in
    // place after 0.175 seconds.
    DOAnchorPos(bar, {0, 0}, kSlideTime)
        .SetDelay(kSlideDelay)
        .OnStart([self, hasText] {
          if (!self) return;
          if (self->contents) self->contents->alpha = hasText ? 1.f : 0.f;
          self->SetMessageShown(hasText);
        })
        .OnComplete([self, hasText] {
          if (!self) return;
          self->SetMessageShown(hasText);
          // Only now does the toast count as shown, and only from here can a repeated text be
          // skipped.
          Statics().status = UIAnimStatus::IsShow;
        });
  }

  _autoHide = StartSequence(AutoHide(true));
  // Only a loading toast blocks input; any other type replacing it lifts the block at once.
  if (deActive) deActive->SetActive(s.toastType == ToastType::Loading);
}

// Reads the time from the statics on every frame, so Hide can cut it short and a repeated message
// can extend it. It subtracts scaled time, so a paused game holds the toast.
Sequence UIToast::AutoHide(bool active) {
  while (Statics().elapsedTime > 0) {
    Statics().elapsedTime -= Time::deltaTime();
    co_await WaitFrame{};
  }
  // Input is released as the slide out begins, not when it ends.
  if (deActive) deActive->SetActive(!active);
  if (!contentTransform) co_return;
  // Marks the slide for DoShow, as status does not change until the bar has gone.
  _slidingOut = true;
  WeakRef<UIToast> self(this);
  Vec2 hidden = contentStartPos ? contentStartPos->anchoredPosition() : Vec2{0, 0};
  DOAnchorPos(contentTransform.get(), hidden, kSlideTime).OnComplete([self] {
    if (!self) return;
    self->_slidingOut = false;
    // The bar is switched off only after it has left, and the next DoShow then slides it in
    // afresh.
    Statics().status = UIAnimStatus::IsHide;
    if (self->contentTransform) self->contentTransform->gameObject()->SetActive(false);
  });
}

// ---- the themed toast

UIToast* UIToast::Build(Transform* parent) {
  // Creates the blocker first and the bar after it, as siblings under one root, so the bar and its
  // close button lie above the blocker.
  RectTransform* root = UIBuilder::CreateStretched("UIToast", parent);
  auto* toast = root->gameObject()->AddComponent<UIToast>();
  toast->mainTransform = root;

  auto* blocker = UIBuilder::CreateStretched("DeActive", root)->gameObject()->AddComponent<Image>();
  blocker->color = Color(Theme::Overlay.r, Theme::Overlay.g, Theme::Overlay.b, 0.30f);
  toast->deActive = blocker->gameObject();

  const float height = 168;
  RectTransform* area = UIBuilder::CreateRect("ToastArea", root, {0, height});
  // Anchored to the whole top edge, so the width follows the parent; the negative size delta
  // leaves 0.6 of ScreenMargin free on each side.
  area->SetAnchors({0, 1}, {1, 1});
  area->SetPivot({0.5f, 1});
  area->SetSizeDelta({-2 * Theme::ScreenMargin * 0.6f, height});
  area->SetAnchoredPosition({0, -72});

  RectTransform* startPos = UIBuilder::CreateStretched("StartPos", area);
  // 168 + 160 lifts the bar by 328. At rest its lower edge is 72 + 168 = 240 below the top of the
  // parent, so when hidden it ends 88 above it.
  startPos->SetAnchoredPosition({0, height + 160});
  toast->contentStartPos = startPos;

  // Stretched in the same area as StartPos, so the two anchored positions can be compared and
  // copied directly.
  RectTransform* bar = UIBuilder::CreateStretched("Bar", area);
  toast->contentTransform = bar;
  toast->barGroup = bar->gameObject()->AddComponent<CanvasGroup>();
  UIBuilder::SoftShadow(bar, height * 0.5f, 16, 20, 0.30f);
  auto* body = UIBuilder::CreateStretched("Body", bar)->gameObject()->AddComponent<Image>();
  body->shape = ImageShape::RoundedRect;
  // Half the height, 84, makes both ends of the bar full half circles.
  body->cornerRadius = height * 0.5f;
  body->gradient = Theme::Vertical(Theme::Card, Theme::CardTint);
  body->outlineWidth = 4;
  body->outlineColor = Color(0.55f, 0.45f, 0.85f, 0.25f);

  RectTransform* contentRt = UIBuilder::CreateStretched("Contents", bar);
  toast->contents = contentRt->gameObject()->AddComponent<CanvasGroup>();
  auto* row = contentRt->gameObject()->AddComponent<HorizontalLayoutGroup>();
  row->padding = {28, 28, 20, 20};
  row->spacing = 26;
  row->childAlignment = TextAnchor::MiddleLeft;
  row->childControlWidth = true;
  // The children keep their own heights; the row sets only their widths.
  row->childControlHeight = false;
  row->childForceExpandWidth = false;
  row->childForceExpandHeight = false;
  toast->horizontalLayoutGroup = row;

  auto* icon = UIBuilder::CreateRect("Icon", contentRt, {112, 112})->gameObject()->AddComponent<Image>();
  icon->preserveAspect = true;
  icon->raycastTarget = false;
  auto* iconLayout = icon->gameObject()->AddComponent<LayoutElement>();
  iconLayout->minWidth = iconLayout->preferredWidth = 112;
  toast->iconImage = icon;

  RectTransform* textRt = UIBuilder::CreateRect("Message", contentRt, {400, height - 36});
  auto* text = textRt->gameObject()->AddComponent<Text>();
  text->font = Theme::TextFont;
  text->fontStyle = FontStyle::Bold;
  text->fontSize = Theme::FontBody;
  text->color = Theme::Ink;
  text->alignment = TextAnchor::MiddleLeft;
  text->resizeTextForBestFit = true;
  text->resizeTextMaxSize = Theme::FontBody;
  text->resizeTextMinSize = Theme::FontSmall;
  auto* textLayout = textRt->gameObject()->AddComponent<LayoutElement>();
  // With no minimum or preferred width and a flexible width of 1, the message takes whatever the
  // icon and close button leave, however long its text.
  textLayout->minWidth = 0;
  textLayout->preferredWidth = 0;
  textLayout->flexibleWidth = 1;
  toast->message = text;

  Button* close = UIBuilder::RoundButton("Close", contentRt, "\u2715", Theme::Grey, 80);
  auto* closeLayout = close->gameObject()->AddComponent<LayoutElement>();
  closeLayout->minWidth = closeLayout->preferredWidth = 80;
  toast->closeButton = close;

  toast->iconLoading = UIIcons::Loading();
  toast->iconNotification = UIIcons::Notification();
  toast->iconError = UIIcons::Error();
  toast->iconUnlock = UIIcons::Unlock();
  toast->iconTip = UIIcons::Tip();
  toast->soundNotification = "sfx_toast_notice";
  toast->soundError = "sfx_toast_error";
  toast->soundUnlock = "sfx_toast_unlock";
  icon->sprite = toast->iconNotification;
  // The first slide then starts off screen even before DoShow sets the position itself.
  bar->SetAnchoredPosition(startPos->anchoredPosition());
  return toast;
}

}  // namespace tt
