/*
 * Builds the consent popup and runs the first-launch question around it. AskOnFirstLaunch
 * subscribes to onChangedConsent, shows the popup and waits; a tap goes through Answer, which
 * stores the choice, hands it to ScreenAds, raises the event and starts the hide. The event ends
 * the wait, and the player record is then marked as asked, whichever button was tapped. Create has
 * to run before AskOnFirstLaunch, which finds the popup through the instance pointer kept with the
 * current App.
 */
#include "game/screens/ui_gdpr_consent.h"

#include <memory>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/data/data_manager.h"
#include "game/screens/screen_ads.h"
#include "game/screens/screen_kit.h"
#include "game/ui/ui_builder.h"

namespace tt {

namespace {
struct ConsentStatics {
  UIGDPRConsent* instance = nullptr;
};
ConsentStatics& S() { return App::Current().Statics<ConsentStatics>(); }
}  // namespace

UIGDPRConsent* UIGDPRConsent::instance() { return S().instance; }

UIGDPRConsent* UIGDPRConsent::Create(Transform& canvas) {
  using namespace screen_kit;
  UIAnimation* anim = ScreenPanel("GDPRConsent", canvas, UIAnimation::NavigationType::Popup);
  Transform* root = anim->transform();
  Image* dim = UIBuilder::RoundedImage("Dim", root, {0, 0}, Theme::Overlay, 0);
  // The image is created with zero size, so stretching it to the root is what makes it cover the
  // screen.
  static_cast<RectTransform*>(dim->transform())->Stretch();

  RectTransform* card = UIBuilder::Card("Card", root, {900, 1040});
  UIBuilder::Place(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
  Image* icon = Icon("Icon", card, "icons/heart", {150, 150});
  // Measured down from the card's top edge: the icon spans 60 to 210, the title 230 to 330 and the
  // message 340 to 640.
  UIBuilder::Place(static_cast<RectTransform*>(icon->transform()), {0.5f, 1}, {0.5f, 1}, {0, -60});
  RectTransform* titleRt = UIBuilder::CreateRect("Title", card, {780, 100});
  UIBuilder::Place(titleRt, {0.5f, 1}, {0.5f, 1}, {0, -230});
  Localize(UIBuilder::Label("Text", titleRt, "", Theme::FontTitle, Theme::Ink, TextAnchor::MiddleCenter, true,
                            Theme::DisplayFont),
           "base_ConsentTitle");
  RectTransform* msgRt = UIBuilder::CreateRect("Message", card, {760, 300});
  UIBuilder::Place(msgRt, {0.5f, 1}, {0.5f, 1}, {0, -340});
  Text* msg = UIBuilder::Label("Text", msgRt, "", Theme::FontBody, Theme::InkSoft, TextAnchor::MiddleCenter, false);
  // A long translation shrinks to fit the 760 x 300 box, from the body size down to 26.
  msg->resizeTextForBestFit = true;
  msg->resizeTextMinSize = 26;
  msg->resizeTextMaxSize = Theme::FontBody;
  Localize(msg, "base_ConsentMessage");

  Button* allow = Pill("BtnAllow", card, "base_ConsentAllow", Theme::Green, {640, Theme::ButtonHeightLarge});
  UIBuilder::Place(allow->rectTransform(), {0.5f, 0}, {0.5f, 0}, {0, 200});
  Button* deny = Pill("BtnDeny", card, "base_ConsentDeny", Theme::Grey, {640, Theme::ButtonHeight});
  UIBuilder::Place(deny->rectTransform(), {0.5f, 0}, {0.5f, 0}, {0, 56});

  auto* popup = anim->gameObject()->AddComponent<UIGDPRConsent>();
  // Reachable before its first showing (the object stays inactive until then).
  S().instance = popup;
  popup->_animation = anim;
  popup->allowButton = allow;
  popup->denyButton = deny;
  return popup;
}

void UIGDPRConsent::Awake() {
  S().instance = this;
  if (!_animation) _animation = GetComponent<UIAnimation>();
}

void UIGDPRConsent::Start() {
  if (allowButton) allowButton->onClick.AddListener(this, [this] { Ins_AllowConsent(); });
  if (denyButton) denyButton->onClick.AddListener(this, [this] { Ins_WontAllowConsent(); });
}

void UIGDPRConsent::OnDestroy() {
  // The pointer is cleared just when it still names this popup, so a late destroy can't wipe a
  // newer one.
  if (S().instance == this) S().instance = nullptr;
}

void UIGDPRConsent::Show() {
  // Clearing the answer reopens the guard in Answer; without it a second showing would ignore both
  // buttons.
  _answer.reset();
  if (_animation) _animation->Show();
}

void UIGDPRConsent::Ins_AllowConsent() { Answer(true); }
void UIGDPRConsent::Ins_WontAllowConsent() { Answer(false); }

void UIGDPRConsent::Answer(bool consent) {
  // One answer per showing: a second tap while the popup fades out says nothing new.
  if (_answer) return;
  // Stored before the event is raised, so a listener can read answer() and a nested call stops at
  // the guard above.
  _answer = consent;
  ScreenAds::SetConsent(consent);
  onChangedConsent.Raise();
  if (_animation) _animation->Hide();
}

Sequence UIGDPRConsent::AskOnFirstLaunch() {
  UserData* user = DataManager::UserData();
  if (!user) {
    Log::Warning("[GDPRConsent] no player data; the consent question is skipped");
    co_return;
  }
  if (user->didShownGDPRConsent) co_return;
  // Held weakly because the scene, and the popup with it, can go away during the wait.
  WeakRef<UIGDPRConsent> popup(instance());
  if (!popup) {
    Log::Warning("[GDPRConsent] no consent popup in the scene; the question is skipped");
    co_return;
  }
  // Shared, so a sequence stopped mid-wait leaves the popup's handler nothing dangling.
  auto answered = std::make_shared<bool>(false);
  // Subscribed before Show, so no answer can come too early to be heard.
  auto sub = popup->onChangedConsent.Subscribe([answered] { *answered = true; });
  popup->Show();
  WaitUntil wait{[answered, popup] { return *answered || !popup; }};
  co_await std::move(wait);
  if (popup) popup->onChangedConsent.Unsubscribe(sub);
  if (!*answered) co_return;  // the popup went away with the scene: ask again next launch
  // The record is looked up again instead of reusing the pointer from before the wait.
  if (UserData* u = DataManager::UserData()) u->didShownGDPRConsent = true;
  co_await WaitSeconds{0.2};
}

}  // namespace tt
