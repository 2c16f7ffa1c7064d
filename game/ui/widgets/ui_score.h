#pragma once
// The score and combo display over the play field, fed by the play statistics' score and
// "perfect" counters, with the "high score" toast the first time the score passes 50.
#include <string>

#include "engine/core/component.h"
#include "game/ui/ui_animation.h"

namespace tt {

class Text;
class Transform;
class UIPerfectToast;

class UIScore : public Component {
 public:
  static constexpr int kHighScore = 50;

  WeakRef<Text> scoreTxt;
  WeakRef<Transform> scoreTxtTransform;
  WeakRef<Text> comboTxt;
  WeakRef<Transform> comboTxtTransform;
  WeakRef<UIPerfectToast> perfectToast;
  UIAnimType type = UIAnimType::Scale;
  bool isShowHighScore = false;
  int combo = 0;

  static UIScore* instance();

  void ShowToastPerfect(const std::string& rank, float timeAutoHide, bool waitAnimation);
  void SetComboScaleAnimation(int currentCombo, float delay);
  void SetComboZoomAnimation(int currentCombo, float delay);
  void OnScoreChanged(int value);
  void OnPerfectChanged(int value);

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace tt
