/*
 * Shows one shared message box with a confirm button and an optional cancel button, and builds its
 * themed object tree. The static calls reach the live popup through a weak reference kept in the
 * app's statics. Show fills in the texts and rewires the buttons; a press stores its callback and
 * starts hiding, and the callback runs from the hide animation's completion handler. Without a
 * popup that has woken, Show only logs an error.
 */
#include "game/ui/popup_mes.h"

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ui/theme.h"
#include "game/ui/ui_builder.h"

namespace tt {

namespace {

struct PopupStatics {
  WeakRef<PopupMes> instance;
  bool canHideOnHardwareButtonClick = true;
  // Set by a button press and taken by Hide. Closing with Escape does not set it, so neither
  // callback runs then.
  PopupMes::Action actionOnHide;
};

PopupStatics& Statics() { return App::Current().Statics<PopupStatics>(); }

}  // namespace

PopupMes* PopupMes::instance() { return Statics().instance.get(); }
bool PopupMes::CanHideOnHardwareButtonClick() { return Statics().canHideOnHardwareButtonClick; }

void PopupMes::Awake() { Statics().instance = this; }

void PopupMes::OnDestroy() {
  auto& s = Statics();
  // A popup destroyed after a newer one has woken must not clear the newer one's entry.
  if (s.instance.raw() == this) s.instance = nullptr;
}

UIAnimStatus PopupMes::Status() {
  PopupMes* p = instance();
  // A missing popup or animation counts as hidden.
  return p && p->anim ? p->anim->Status() : UIAnimStatus::IsHide;
}

bool PopupMes::IsAnimation() {
  PopupMes* p = instance();
  return p && p->anim && p->anim->IsAnimation();
}

void PopupMes::Show(const std::string& titleText, const std::string& messageText, const std::string& confirmLabel,
                    Action onConfirm, const std::string& cancelLabel, Action onCancel, bool canHideOnHardwareButton) {
  PopupMes* p = instance();
  if (!p) {
    Log::Error("PopupMes NULL");
    return;
  }
  // The call is dropped, not queued: during an animation the texts stay as they are and the new
  // callbacks are not kept.
  if (IsAnimation()) return;
  auto& s = Statics();
  s.canHideOnHardwareButtonClick = canHideOnHardwareButton;
  if (p->title) p->title->text = titleText;
  if (p->message) p->message->text = messageText;
  if (p->confirmButtonContent) p->confirmButtonContent->text = confirmLabel;

  if (p->confirmButton) {
    // Without this, one press would also run the handlers of earlier messages.
    p->confirmButton->onClick.RemoveAllListeners();
    p->confirmButton->onClick.AddListener(p, [onConfirm] {
      Statics().actionOnHide = onConfirm;
      Hide();
    });
  }
  if (p->cancelButton) {
    // An empty label makes a message with one button. The object stays inactive until a later call
    // brings a label, so the other branch has to activate it again.
    if (cancelLabel.empty()) {
      p->cancelButton->gameObject()->SetActive(false);
    } else {
      if (p->cancelButtonContent) p->cancelButtonContent->text = cancelLabel;
      p->cancelButton->gameObject()->SetActive(true);
      p->cancelButton->onClick.RemoveAllListeners();
      p->cancelButton->onClick.AddListener(p, [onCancel] {
        Statics().actionOnHide = onCancel;
        Hide();
      });
    }
  }
  if (p->anim) p->anim->Show();
}

void PopupMes::Hide() {
  PopupMes* p = instance();
  if (!p || !p->anim) return;
  p->anim->Hide([] {
    auto& s = Statics();
    // The slot is emptied before the action runs, because the action may open another message,
    // whose own choice must not be mixed with this one.
    Action action = std::move(s.actionOnHide);
    s.actionOnHide = nullptr;
    if (action) action();
  });
}

void PopupMes::LateUpdate() {
  // Requiring IsShow keeps a press during the animations from starting a second hide.
  if (Input::GetKeyDown(Key::Escape) && Status() == UIAnimStatus::IsShow && CanHideOnHardwareButtonClick()) Hide();
}

// ---- the themed popup

PopupMes* PopupMes::Build(Transform* parent) {
  RectTransform* root = UIBuilder::CreateStretched("PopupMes", parent);
  auto* backdrop = root->gameObject()->AddComponent<Image>();
  backdrop->color = Theme::Overlay;  // modal: it also takes every press behind the card
  auto* anim = root->gameObject()->AddComponent<UIAnimation>();
  anim->navigation = UIAnimation::NavigationType::Popup;
  anim->animationIn = UIAnimation::Type::FadeIn;
  anim->animationOut = UIAnimation::Type::FadeOut;
  anim->timeAnimationIn = 0.18f;
  anim->timeAnimationOut = 0.2f;
  auto* popup = root->gameObject()->AddComponent<PopupMes>();
  // This is the root's fade, so Status and the hide callback follow the root and not the window's
  // slide.
  popup->anim = anim;

  const Vec2 size{920, 780};
  RectTransform* window = UIBuilder::Card("Window", root, size);
  auto* slide = window->gameObject()->AddComponent<UIAnimation>();
  slide->animationIn = UIAnimation::Type::SlideIn;
  slide->animationOut = UIAnimation::Type::SlideOut;
  slide->startPos = UIAnimation::MovePosition::BottomScreenEdge;
  slide->endPos = UIAnimation::MovePosition::BottomScreenEdge;
  slide->timeAnimationIn = 0.32f;
  slide->timeAnimationOut = 0.2f;
  slide->hideAtStart = false;  // the backdrop's panel shows and hides it
  slide->hideAtEnd = false;
  window->SetAnchoredPosition({0, -2400});  // below the screen until the first show

  RectTransform* header = UIBuilder::CreateRect("Header", window, {0, 150});
  header->SetAnchors({0, 1}, {1, 1});
  header->SetPivot({0.5f, 1});
  // The anchors span the card's width, so the negative x is an inset of SpaceM on each side.
  header->SetSizeDelta({-2 * Theme::SpaceM, 150});
  header->SetAnchoredPosition({0, -Theme::SpaceM});
  auto* ribbon = header->gameObject()->AddComponent<Image>();
  ribbon->shape = ImageShape::RoundedRect;
  ribbon->cornerRadius = Theme::RadiusCard - Theme::SpaceM * 0.5f;
  ribbon->gradient = Theme::Vertical(Theme::Purple.light, Theme::Purple.face);
  ribbon->raycastTarget = false;
  auto* title = UIBuilder::ShadowLabel("Title", header, "", Theme::FontTitle);
  static_cast<RectTransform*>(title->transform())->SetOffsetMin({Theme::SpaceL, 8});
  static_cast<RectTransform*>(title->transform())->SetOffsetMax({-Theme::SpaceL, -8});
  popup->title = title;

  RectTransform* body = UIBuilder::CreateStretched("Body", window, Theme::SpaceXL, Theme::SpaceXL, 195, 225);
  auto* text = UIBuilder::Label("Message", body, "", Theme::FontBody + 4, Theme::Ink, TextAnchor::MiddleCenter, false);
  text->lineSpacing = 1.1f;
  popup->message = text;

  RectTransform* row = UIBuilder::CreateRect("Buttons", window, {0, Theme::ButtonHeight + 20});
  row->SetAnchors({0, 0}, {1, 0});
  row->SetPivot({0.5f, 0});
  row->SetSizeDelta({-2 * Theme::SpaceL, Theme::ButtonHeight + 20});
  row->SetAnchoredPosition({0, 64});
  auto* layout = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
  layout->spacing = Theme::SpaceL;
  layout->childAlignment = TextAnchor::MiddleCenter;
  layout->childForceExpandWidth = false;
  layout->childForceExpandHeight = false;

  // Two buttons and one gap take 740 + SpaceL of the row's 920 - 2 * SpaceL, so they fit while
  // SpaceL is at most 60.
  Vec2 buttonSize{370, Theme::ButtonHeight};
  // Creation order is the order in the row, cancel before confirm. Both labels are only starting
  // texts that Show replaces, except that an empty cancel label hides the button instead.
  Button* cancel = UIBuilder::PillButton("BtnCancel", row, "Cancel", Theme::Red, buttonSize);
  Button* confirm = UIBuilder::PillButton("BtnConfirm", row, "OK", Theme::Green, buttonSize);
  popup->cancelButton = cancel;
  popup->cancelButtonContent = UIBuilder::ButtonLabel(cancel);
  popup->confirmButton = confirm;
  popup->confirmButtonContent = UIBuilder::ButtonLabel(confirm);
  return popup;
}

}  // namespace tt
