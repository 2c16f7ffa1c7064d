/*
 * Builds the pause popup and turns its two buttons into changes of game state. Create assembles
 * the panel and publishes the instance, Start connects the buttons, and Show and Hide pass
 * straight to the panel's animation. Resume and home act only while the game is paused, so a
 * repeated tap after the state has changed does nothing.
 */
#include "game/screens/ui_pause.h"

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/bus/game_state_manager.h"
#include "game/data/data_manager.h"
#include "game/screens/screen_kit.h"
#include "game/ui/ui_builder.h"

namespace tt {

namespace {
struct PauseStatics {
  UIPause* instance = nullptr;
};
// Held by the current App, so each App has its own pause screen.
PauseStatics& S() { return App::Current().Statics<PauseStatics>(); }
}  // namespace

UIPause* UIPause::instance() { return S().instance; }

UIPause* UIPause::Create(Transform& canvas) {
  using namespace screen_kit;
  UIAnimation* anim = ScreenPanel("Pause", canvas, UIAnimation::NavigationType::Popup);
  Transform* root = anim->transform();
  // The backdrop takes every touch, so the level underneath stays still.
  Image* dim = UIBuilder::RoundedImage("Dim", root, {0, 0}, Theme::Overlay, 0);
  static_cast<RectTransform*>(dim->transform())->Stretch();

  RectTransform* card = UIBuilder::Card("Card", root, {820, 700});
  UIBuilder::Place(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40});
  RectTransform* titleRt = UIBuilder::CreateRect("Title", card, {720, 110});
  UIBuilder::Place(titleRt, {0.5f, 1}, {0.5f, 1}, {0, -60});
  Localize(UIBuilder::Label("Text", titleRt, "", Theme::FontTitle, Theme::Ink, TextAnchor::MiddleCenter, true,
                            Theme::DisplayFont),
           "base_Paused");
  Image* icon = Icon("Icon", card, "icons/pause", {120, 120});
  UIBuilder::Place(static_cast<RectTransform*>(icon->transform()), {0.5f, 1}, {0.5f, 1}, {0, -185});

  Button* resume = Pill("BtnResume", card, "base_Resume", Theme::Green, {600, Theme::ButtonHeightLarge});
  UIBuilder::Place(resume->rectTransform(), {0.5f, 0}, {0.5f, 0}, {0, 220});
  Button* home = Pill("BtnHome", card, "base_Home", Theme::Orange, {600, Theme::ButtonHeight});
  UIBuilder::Place(home->rectTransform(), {0.5f, 0}, {0.5f, 0}, {0, 70});

  // The component sits on the panel's own object, which is why Awake can find the animation there.
  auto* pause = anim->gameObject()->AddComponent<UIPause>();
  // Reachable before its first showing (the object stays inactive until then).
  S().instance = pause;
  pause->anim = anim;
  pause->resumeButton = resume;
  pause->backButton = home;
  return pause;
}

void UIPause::Awake() {
  S().instance = this;
  if (!anim) anim = GetComponent<UIAnimation>();
}

// Connected here and not in Awake, because Create fills in the button references only after adding
// the component.
void UIPause::Start() {
  if (resumeButton) resumeButton->onClick.AddListener(this, [this] { Ins_BtnResume(); });
  if (backButton) backButton->onClick.AddListener(this, [this] { Ins_BtnBack(); });
}

void UIPause::OnDestroy() {
  // A newer instance that has taken the place is left alone.
  if (S().instance == this) S().instance = nullptr;
}

void UIPause::Show() {
  if (anim) anim->Show();
}

void UIPause::Hide() {
  if (anim) anim->Hide();
}

UIAnimStatus UIPause::Status() const { return anim ? anim->Status() : UIAnimStatus::IsHide; }

// Only the state changes here; this handler does not hide the popup itself.
void UIPause::Ins_BtnResume() {
  if (GameStateManager::CurrentState() != GameState::Pause) return;
  GameStateManager::Play();
}

void UIPause::Ins_BtnBack() {
  if (GameStateManager::CurrentState() != GameState::Pause) return;
  // Leaving from the pause ends a replay of an earlier level.
  if (auto* user = DataManager::UserData()) user->selectedLevel = -1;
  // Comes after the selection is cleared, so whatever reacts to the idle state no longer sees the
  // replay.
  GameStateManager::Idle();
}

}  // namespace tt
