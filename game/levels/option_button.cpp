/*
 * Builds the answer button's template and takes each pooled copy through its uses. Init binds the
 * parts and clears the last answer, then OnClick either posts the result at once or starts a
 * rewarded video, whose outcome comes back through OnVideoResult. The answered and waiting flags
 * decide whether a tap counts, and the use counter ties a video callback to the Init it was
 * started under. Separately, a coroutine pulses the button with a delay taken from its option
 * index, and both OnEnable and Init restart it.
 */
#include "game/levels/option_button.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/ads/ads_manager.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/ui/theme.h"
#include "game/ui/ui_builder.h"

namespace tt {
namespace {

constexpr float kButtonSize = 300;
constexpr float kPictureSize = 220;

// A mark in a corner of the button: a coloured disc with a glyph.
GameObject* Mark(const std::string& name, Transform* parent, const std::string& glyph, const Swatch& swatch,
                 Vec2 anchor) {
  // A corner radius of 48 is half the 96-unit side, which turns the rounded rectangle into a full
  // circle.
  Image* disc = UIBuilder::RoundedImage(name, parent, {96, 96}, swatch.face, 48);
  // The mark must not catch pointer hits, or a tap on that corner would miss the button beneath
  // it.
  disc->raycastTarget = false;
  disc->outlineWidth = 6;
  disc->outlineColor = Theme::Card;
  UIBuilder::Place(disc->rectTransform(), anchor, {0.5f, 0.5f}, {0, 0});
  Text* t = UIBuilder::Label("Glyph", disc->transform(), glyph, Theme::FontHeading, Theme::OnColor);
  t->raycastTarget = false;
  disc->gameObject()->SetActive(false);
  return disc->gameObject();
}

}  // namespace

GameObject* OptionButton::CreateTemplate(Transform* parent, const std::string& name) {
  RectTransform* root = UIBuilder::CreateRect(name, parent, {kButtonSize, kButtonSize});
  GameObject* obj = root->gameObject();
  UIBuilder::SoftShadow(root, Theme::RadiusCard, 10, 14, 0.25f);
  Image* main = obj->AddComponent<Image>();
  main->shape = ImageShape::RoundedRect;
  main->cornerRadius = Theme::RadiusCard;
  main->color = Theme::Card;
  main->gradient = Theme::Vertical(Theme::Card, Theme::CardTint);
  main->outlineWidth = 6;
  main->outlineColor = Theme::Well;
  auto* btn = obj->AddComponent<Button>();
  btn->SetTargetGraphic(main);
  // Init finds this part and the three marks by these exact names, so a name changed here must
  // change there too.
  RectTransform* pictureRect = UIBuilder::CreateRect("OptionImg", root, {kPictureSize, kPictureSize});
  Image* picture = pictureRect->gameObject()->AddComponent<Image>();
  picture->preserveAspect = true;
  picture->raycastTarget = false;
  auto* ob = obj->AddComponent<OptionButton>();
  ob->mainImg = main;
  ob->optionImg = picture;
  ob->button = btn;
  ob->trueIcon = Mark("TrueIcon", root, "✓", Theme::Green, {0.85f, 0.85f});
  ob->falseIcon = Mark("FalseIcon", root, "✕", Theme::Red, {0.85f, 0.85f});
  ob->adsIcon = Mark("AdsIcon", root, "▶", Theme::Orange, {0.15f, 0.85f});
  obj->SetActive(false);
  return obj;
}

std::unique_ptr<Component> OptionButton::Clone() const {
  // Copies point at the template's parts until the pool's copy resolves its own by name.
  auto copy = std::make_unique<OptionButton>();
  // Only the option values are carried over. The part references stay null in the copy, which is
  // what makes Init look them up, and the answer flags and use counter start fresh.
  copy->optionIndex = optionIndex;
  copy->optionStage = optionStage;
  copy->adsChoice = adsChoice;
  return copy;
}

Button* OptionButton::TheButton() const {
  // Init never fills this reference, so a clone normally reaches its button through the component
  // lookup.
  if (Button* b = button.get()) return b;
  return gameObject() ? GetComponent<Button>() : nullptr;
}

void OptionButton::Init(const OptionData& data) {
  // Counting up makes callbacks from earlier uses stale: a video started under use 3 finds 4 here
  // after the next Init and is dropped.
  ++_use;
  _answered = false;
  _waitingForVideo = false;
  optionIndex = data.optionIndex;
  optionStage = data.optionStage;
  adsChoice = data.optionAds;
  // A clone made by the pool finds its parts by the names the template gave them.
  Transform* t = transform();
  // Each part is looked up only while its reference is empty, so later uses of the same pooled
  // button skip the search.
  if (!mainImg) mainImg = GetComponent<Image>();
  if (!optionImg)
    if (Transform* p = t->Find("OptionImg")) optionImg = p->gameObject()->GetComponent<Image>();
  if (!trueIcon)
    if (Transform* p = t->Find("TrueIcon")) trueIcon = p->gameObject();
  if (!falseIcon)
    if (Transform* p = t->Find("FalseIcon")) falseIcon = p->gameObject();
  if (!adsIcon)
    if (Transform* p = t->Find("AdsIcon")) adsIcon = p->gameObject();
  // Both images may still carry the grey tint that OnClick gave them in the previous use.
  if (Image* img = mainImg.get()) img->color = Theme::Card;
  if (Image* img = optionImg.get()) {
    img->color = Color::White();
    img->sprite = data.optionSprite;
    img->SetNativeSize();
  }
  if (GameObject* o = falseIcon.get()) o->SetActive(false);
  if (GameObject* o = trueIcon.get()) o->SetActive(false);
  if (GameObject* o = adsIcon.get()) o->SetActive(adsChoice);
  if (Button* b = TheButton()) {
    // A pooled button keeps its old handler otherwise, and one tap would answer twice.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener(this, [this] { OnClick(); });
    // ActiveInteract may have switched the button off on the step it served before.
    b->SetInteractable(true);
  }
  // The pool enables a button before it is set up: the cycle starts from this option's offset.
  RestartHighlight();
}

void OptionButton::ActiveInteract(bool value) {
  if (Button* b = TheButton()) b->SetInteractable(value);
}

void OptionButton::OnClick() {
  // A second tap is ignored both after an answer and while a video is still pending.
  if (_answered || _waitingForVideo) return;
  if (Image* img = mainImg.get()) img->color = kPickedTint;
  if (Image* img = optionImg.get()) img->color = kPickedTint;
  // The ad option is handled first, so optionStage plays no part in its outcome.
  if (adsChoice) {
    _waitingForVideo = true;
    // The callback can arrive after the button is destroyed or set up again; the weak reference
    // covers the first case and the copied use number the second.
    const uint64_t use = _use;
    WeakRef<OptionButton> self(this);
    AdsManager::ShowVideoReward(
        [self, use](AdEvent e, AdType) {
          if (OptionButton* b = self.get()) b->OnVideoResult(e, use);
        },
        kPlacement, kItem);
    return;
  }
  // Set before posting, so a listener that led back into OnClick would be turned away.
  _answered = true;
  if (optionStage) {
    PostEvent(this, EventID::OnSelectTrueEnding);
    if (GameObject* o = trueIcon.get()) o->SetActive(true);
  } else {
    PostEvent(this, EventID::OnSelectFalseEnding);
    if (GameObject* o = falseIcon.get()) o->SetActive(true);
  }
}

void OptionButton::OnVideoResult(AdEvent adEvent, uint64_t use) {
  if (use != _use) return;  // the button shows another option by now
  // Cleared for every outcome; without a reward _answered stays false, which is what lets the next
  // tap through.
  _waitingForVideo = false;
  if (adEvent == AdEvent::ShowSuccess) {
    _answered = true;
    PostEvent(this, EventID::OnWatchAds);
    return;
  }
  // No reward: the level keeps waiting on its idle loop and the player may choose again.
  AdsManager::ShowNotice(adEvent);
}

void OptionButton::OnEnable() { RestartHighlight(); }

void OptionButton::RestartHighlight() {
  _highlightCount = 0;
  // OnEnable and Init can both run for one use; stopping the earlier loop keeps two of them from
  // pulsing the button together.
  if (_highlight) StopSequence(_highlight);
  // On an inactive object no loop is started; OnEnable starts it later.
  if (isActiveAndEnabled()) _highlight = StartSequence(HighlightLoop());
}

void OptionButton::OnDisable() { Tweens::Kill(transform()); }

Sequence OptionButton::HighlightLoop() {
  for (;;) {
    // The offset is waited on every round, not just the first, so it also lengthens the period:
    // index 0 pulses about every 4 seconds, while index 2 pulses at about 2, 8 and 14 seconds.
    co_await WaitSeconds{static_cast<double>(optionIndex)};
    FireHighlight();
    co_await WaitSeconds{kHighlightInterval};
  }
}

void OptionButton::FireHighlight() {
  ++_highlightCount;
  Transform* t = transform();
  // The previous tween on this transform is ended first, so punches don't stack on a half-changed
  // scale.
  Tweens::Kill(t, true);
  DOPunchScale(t, Vec3{0.08f, 0.08f, 0}, 0.5f);
}

}  // namespace tt
