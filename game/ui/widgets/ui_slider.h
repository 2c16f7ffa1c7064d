#pragma once
// A slider that remembers its value in the stored settings under its object's name and shows it
// on a label ("0.8", "80 %").
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace tt {

class Slider;
class Text;

class UISlider : public Component {
 public:
  float scaleValue = 1;
  WeakRef<Text> valueText;
  std::string valueFormat = "#0.0";
  std::string valueName;  // written after the number
  bool toUpper = true;
  bool autoUpdateStatus = true;
  bool autoSaveLoad = true;
  WeakRef<Slider> slider;  // the one on the same object when not set

  float Value() const;
  void SetValue(float v);
  // The value as shown: value × scaleValue.
  float ScaleValue() const;
  void SetScaleValue(float v);
  float MaxValue() const;
  void SetMaxValue(float v);
  float MinValue() const;
  void SetMinValue(float v);
  bool WholeNumbers() const;
  void SetWholeNumbers(bool v);
  // Writes text to the label, upper-cased when toUpper.
  void SetStringValue(const std::string& text);
  SubscriptionId OnChangedAction(std::function<void(float)> action);
  // Slides to nextValue over quality level × timeAnimation seconds; at once on the lowest quality.
  void SetValueAnimation(float nextValue, float timeAnimation);
  void UpdateText();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void Start() override;

 private:
  void OnValueChanged(float value);
};

}  // namespace tt
