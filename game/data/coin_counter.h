#pragma once
// The number a coin counter shows, counted from one value to another over time. The UI's text
// widget draws text(); the counting itself lives here so it runs (and is tested) without a screen.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace tt {

class CoinCounter : public Component {
 public:
  // Counts from startValue to endValue over timeAnimation seconds after delayTime; "{0}" in
  // format stands for the number. A duration of 0 shows endValue at once.
  virtual void DOAnimation(int32_t startValue, int32_t endValue, float timeAnimation, float delayTime,
                           const std::string& format);
  int32_t value() const { return _value; }
  const std::string& text() const { return _text; }
  // Raised with the new text whenever the shown number changes.
  Event<const std::string&> OnTextChanged;

 protected:
  void OnDestroy() override;

 private:
  void Show(int32_t v);
  int32_t _value = 0;
  std::string _text;
  std::string _format = "{0}";
};

}  // namespace tt
