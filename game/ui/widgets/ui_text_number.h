#pragma once
// A number label that counts to its new value with a ticking sound (coin balances).
#include <string>

#include "engine/core/component.h"

namespace tt {

class Text;

class UITextNumber : public Component {
 public:
  WeakRef<Text> text;  // the one on the same object when not set
  std::string soundCount = "sfx_score_loop";
  std::string soundCompleted = "sfx_score_stop";

  void SetText(const std::string& value);
  // Counts from startValue to endValue (timeAnimation −1: by the size of endValue), ticking at
  // every change of the shown number and closing with soundCompleted.
  void DOAnimation(int startValue, int endValue, float timeAnimation, float delayTime, const std::string& format);

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
};

}  // namespace tt
