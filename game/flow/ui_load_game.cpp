/*
 * Builds the loading screen and keeps its progress in app-wide statics, apart from the widgets
 * that show it. Init resets and shows the screen, Process changes the number and passes it to
 * Refresh, and Hide or Init(false) takes the screen away. Process keeps counting when no screen is
 * registered, so a loop of automatic steps that waits on currentProcess still ends. Nothing here
 * hides the screen when progress reaches 1; that is left to the caller.
 */
#include "game/flow/ui_load_game.h"

#include <cmath>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/flow/title_art.h"
#include "game/ui/localization/localized_manager.h"
#include "game/ui/theme.h"
#include "game/ui/ui_builder.h"

namespace tt {

namespace {

struct LoadGameStatics {
  WeakRef<UILoadGame> instance;
  float currentProcess = 0;
  float lastProcess = 0;
};

LoadGameStatics& S() { return App::Current().Statics<LoadGameStatics>(); }

}  // namespace

UILoadGame* UILoadGame::instance() { return S().instance.get(); }
float UILoadGame::currentProcess() { return S().currentProcess; }
float UILoadGame::lastProcess() { return S().lastProcess; }

void UILoadGame::Awake() { S().instance = this; }
void UILoadGame::OnDestroy() {
  if (S().instance.get() == this) S().instance = nullptr;
}

UIAnimStatus UILoadGame::Status() {
  UILoadGame* self = instance();
  // No screen, or one without its panel, counts as hidden.
  return self && self->anim ? self->anim->Status() : UIAnimStatus::IsHide;
}

void UILoadGame::Init(bool show, Action actionOnDone) {
  UILoadGame* self = instance();
  if (!self || !self->anim) {
    Log::Warning("[UILoadGame] no loading screen");
    // The callback still runs, so a caller that chains on it is not left waiting for a screen that
    // does not exist.
    if (actionOnDone) actionOnDone();
    return;
  }
  if (!show) {
    self->anim->Hide(std::move(actionOnDone));
    return;
  }
  DOScale(self->transform(), 1.f, 0.25f).SetTarget(self).SetUpdate(true);
  // Progress and widgets are reset together before Show, or the last run's numbers would be seen
  // while the screen fades in.
  S().currentProcess = 0;
  S().lastProcess = 0;
  if (self->imageTimer) self->imageTimer->SetFillAmount(0);
  if (self->percentLabel) self->percentLabel->text = "0";
  if (self->statusLabel) self->statusLabel->text = "";
  if (self->processSlider) self->processSlider->SetValueWithoutNotify(0);
  self->anim->Show(nullptr, std::move(actionOnDone), false);
}

std::string UILoadGame::LoadingStatus() {
  return LocalizedManager::Key("base_Loading") + "\n" + LocalizedManager::Key("base_PleaseWait");
}

void UILoadGame::Hide() {
  if (UILoadGame* self = instance(); self && self->anim) self->anim->Hide();
}

void UILoadGame::Process(float start, float end, float process, const std::string& status) {
  auto& s = S();
  s.lastProcess = s.currentProcess;
  // -1 is an exact marker and ignores start and end. Otherwise process is a share of the range:
  // start 0.5, end 1 and process 0.5 give 0.75, shown as 75. The result is not limited to 1.
  if (process == -1) s.currentProcess += kAutoStep;
  else s.currentProcess = start + (end - start) * process;
  // A negative value is stored but not drawn.
  if (s.currentProcess < 0) return;
  if (UILoadGame* self = instance()) self->Refresh(status);
}

void UILoadGame::Refresh(const std::string& status) {
  const float p = S().currentProcess;
  if (imageTimer) imageTimer->SetFillAmount(p);
  // The text stops at 99: the screen hides as the bar fills, never showing a finished 100.
  const int percent = static_cast<int>(std::floor(p * 100));
  // Above 99 the label keeps its last text, while the bar still gets p as it is.
  if (percentLabel && percent <= 99) percentLabel->text = std::to_string(percent);
  if (statusLabel) statusLabel->text = status.empty() ? "Processing... please wait!" : status;
  if (processSlider) processSlider->SetValueWithoutNotify(p);
}

UILoadGame* UILoadGame::Create(Transform& canvas) {
  RectTransform* root = UIBuilder::CreateStretched("LoadGame", &canvas);
  auto* panel = root->gameObject()->AddComponent<UIAnimation>();
  panel->navigation = UIAnimation::NavigationType::None;
  panel->animationIn = UIAnimation::Type::FadeIn;
  panel->animationOut = UIAnimation::Type::FadeOut;
  panel->timeAnimationIn = 0.2f;
  panel->timeAnimationOut = 0.25f;
  UIBuilder::Background(root);
  TitleArt::Build(*root, 1540);

  RectTransform* card = UIBuilder::Card("Card", root, {860, 420});
  // The card's bottom edge is 360 above the screen's, so with a height of 420 it ends at 780,
  // clear of the title block, which spans 1260 to 1820.
  UIBuilder::Place(card, {0.5f, 0}, {0.5f, 0}, {0, 360});

  // The percentage in a coin-rimmed badge on the card's top edge.
  Image* ring = UIBuilder::RoundedImage("Badge", card, {150, 150}, Theme::Yellow.face, 75);
  ring->shape = ImageShape::Ellipse;
  UIBuilder::Place(static_cast<RectTransform*>(ring->transform()), {0.5f, 1}, {0.5f, 0.5f}, {0, 0});
  // 118 inside 150 leaves a rim 16 wide all round.
  Image* hole = UIBuilder::RoundedImage("Hole", ring->transform(), {118, 118}, Theme::Card, 59);
  hole->shape = ImageShape::Ellipse;
  RectTransform* percentRt = UIBuilder::CreateStretched("Percent", hole->transform(), 8, 8, 8, 8);
  Text* percent = UIBuilder::Label("Text", percentRt, "0", Theme::FontHeading, Theme::Ink);

  Slider* bar = UIBuilder::ProgressSlider("Progress", card, 740, Theme::Green, false);
  UIBuilder::Place(bar->rectTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -10});
  bar->transition = Transition::None;
  // The bar is for display: the player cannot drag it, and with no transition the disabled state
  // does not change its look.
  bar->SetInteractable(false);
  bar->SetValueWithoutNotify(0);

  RectTransform* statusRt = UIBuilder::CreateRect("Status", card, {760, 120});
  UIBuilder::Place(statusRt, {0.5f, 0}, {0.5f, 0}, {0, 36});
  Text* status = UIBuilder::Label("Text", statusRt, "", Theme::FontBody, Theme::InkSoft, TextAnchor::MiddleCenter, false);

  auto* screen = root->gameObject()->AddComponent<UILoadGame>();
  // Init treats the screen as absent until this link is set.
  screen->anim = panel;
  // No timer image: the bar shows the progress (the field stays for screens that have one).
  screen->percentLabel = percent;
  screen->statusLabel = status;
  screen->processSlider = bar;
  // Left active: its panel hides it at start, after the screen has registered itself.
  return screen;
}

}  // namespace tt
