/*
 * Turns score and perfect-count events into text and small animations. Awake registers this object
 * as the app's current instance and subscribes to both counters. A score change rewrites the
 * score, pulses it and may raise the toast; a perfect change goes to the scale or the zoom form of
 * the combo display, as type says.
 */
#include "game/ui/widgets/ui_score.h"

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/text.h"
#include "game/data/game_statistics_manager.h"
#include "game/ui/localization/text_case.h"
#include "game/ui/quality/quality_manager.h"
#include "game/ui/widgets/ui_perfect_toast.h"

namespace tt {
namespace {
struct ScoreStatics {
  WeakRef<UIScore> instance;
};
ScoreStatics& S() { return App::Current().Statics<ScoreStatics>(); }
}  // namespace

UIScore* UIScore::instance() { return S().instance.get(); }

void UIScore::Awake() {
  S().instance = this;
  GameStatisticsManager::OnScoreChanged().Subscribe(this, [this](int32_t v) { OnScoreChanged(v); });
  GameStatisticsManager::OnPerfectChanged().Subscribe(this, [this](int32_t p) { OnPerfectChanged(p); });
}

void UIScore::OnDestroy() {
  // An older instance destroyed after a newer one has registered must not clear the newer one's
  // entry.
  if (S().instance.raw() == this) S().instance = nullptr;
}

void UIScore::OnScoreChanged(int value) {
  if (auto* t = scoreTxt.get()) t->text = std::to_string(value);
  if (QualityManager::quality() != Quality::Low && scoreTxtTransform)
    UIAnimation::DoScale(scoreTxtTransform.get(), 1.15f, 0.25f, 0.01f, true);
  // 50 itself is not enough, 51 is. The flag keeps later scores from repeating the toast, and
  // nothing in this class clears it again.
  if (value > kHighScore && !isShowHighScore) {
    ShowToastPerfect("high score", 1.5f, true);
    isShowHighScore = true;
  }
}

void UIScore::OnPerfectChanged(int value) {
  // Any type other than Zoom gets the scale form.
  if (type == UIAnimType::Zoom) SetComboZoomAnimation(value, 0.025f);
  else SetComboScaleAnimation(value, 0.025f);
}

void UIScore::ShowToastPerfect(const std::string& rank, float timeAutoHide, bool waitAnimation) {
  if (auto* toast = perfectToast.get()) toast->Show(ToUpperText(rank), timeAutoHide, waitAnimation);
}

void UIScore::SetComboScaleAnimation(int currentCombo, float delay) {
  Text* t = comboTxt.get();
  if (!t) return;
  // A count of zero or less ends the run: the label is hidden and its text reset.
  if (currentCombo <= 0) {
    combo = 0;
    t->gameObject()->SetActive(false);
    t->text = "1";
    return;
  }
  // Counts the calls since the last reset, not the value shown: after calls with 3 and 5, combo is
  // 2 while the label reads "5".
  ++combo;
  t->gameObject()->SetActive(true);
  t->text = std::to_string(currentCombo);
  if (comboTxtTransform) UIAnimation::DoScale(comboTxtTransform.get(), 1.5f, 0.25f, delay, true);
}

// Hides and shows the label as the scale form does, but leaves combo untouched.
void UIScore::SetComboZoomAnimation(int currentCombo, float delay) {
  Text* t = comboTxt.get();
  if (!t) return;
  if (currentCombo <= 0) {
    t->gameObject()->SetActive(false);
    t->text = "-";
    return;
  }
  t->gameObject()->SetActive(true);
  t->text = std::to_string(currentCombo);
  if (comboTxtTransform) UIAnimation::DoMoveZ(comboTxtTransform.get(), -150.f, 0.f, 0.25f, delay, true, nullptr);
}

}  // namespace tt
