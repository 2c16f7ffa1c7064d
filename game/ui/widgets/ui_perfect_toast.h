#pragma once
// The big word over the play field ("PERFECT", "HIGH SCORE"): it pops in (scale) or rises
// (zoom), stays a moment and fades away.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/ui/ui_animation.h"

namespace tt {

class RectTransform;
class Text;

class UIPerfectToast : public Component {
 public:
  static constexpr float kShowTime = 0.25f;
  static constexpr float kHideTime = 0.2f;

  UIAnimType type = UIAnimType::Scale;
  float maxTranY = 120;  // how far a zoom rises, in canvas units
  WeakRef<Text> textMes;
  WeakRef<RectTransform> textMesRectTransform;
  Color textColor = Color::White();
  float beginTranY = 0;

  void Show(const std::string& mes, float timeAutoHide, bool waitAnimation);
  // waitAnimation: the stay starts once the entry is over, not at once.
  void Show(const std::string& mes, float timeAutoHide, bool waitAnimation, Color color);
  void Hide();
  bool isShowing() const { return _showing; }

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;

 private:
  std::string TweenId() const;
  void ResetPose();
  bool _showing = false;
};

}  // namespace tt
