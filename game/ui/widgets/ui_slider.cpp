/*
 * Wraps a Slider so that its value is stored, scaled and shown on a label. Awake finds the slider
 * and loads the stored value, Start adds the change listener and draws the first text, and later
 * changes refresh the label and save. What is stored is the raw slider value; scaleValue matters
 * only to the label and the ScaleValue pair. Without a slider the getters give 0 or false and the
 * setters do nothing.
 */
#include "game/ui/widgets/ui_slider.h"

#include "engine/core/game_object.h"
#include "engine/core/stored_settings.h"
#include "engine/core/tween.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "game/ui/localization/text_case.h"
#include "game/ui/quality/quality_manager.h"
#include "game/ui/widgets/text_extend.h"

namespace tt {

float UISlider::Value() const { return slider ? slider->value() : 0; }
void UISlider::SetValue(float v) { if (slider) slider->SetValue(v); }
float UISlider::ScaleValue() const { return Value() * scaleValue; }
// The inverse of ScaleValue: with scaleValue 100, a v of 80 sets the slider to 0.8. A zero scale
// cannot be divided by, so v is then used as it is.
void UISlider::SetScaleValue(float v) { SetValue(scaleValue != 0 ? v / scaleValue : v); }
float UISlider::MaxValue() const { return slider ? slider->maxValue() : 0; }
void UISlider::SetMaxValue(float v) { if (slider) slider->SetMaxValue(v); }
float UISlider::MinValue() const { return slider ? slider->minValue() : 0; }
void UISlider::SetMinValue(float v) { if (slider) slider->SetMinValue(v); }
bool UISlider::WholeNumbers() const { return slider && slider->wholeNumbers(); }
void UISlider::SetWholeNumbers(bool v) { if (slider) slider->SetWholeNumbers(v); }

void UISlider::SetStringValue(const std::string& text) {
  if (valueText) valueText->text = toUpper ? ToUpperText(text) : text;
}

SubscriptionId UISlider::OnChangedAction(std::function<void(float)> action) {
  // An id of 0 means nothing was added. That includes calls made before Awake when the slider is
  // left for Awake to find.
  if (!slider || !action) return 0;
  return slider->onValueChanged.AddListener(this, std::move(action));
}

void UISlider::Awake() {
  if (!slider) slider = GetComponent<Slider>();
  // The slider's own value is the default when nothing is stored. The object's name is the key, so
  // sliders of the same name share one value.
  if (slider && autoSaveLoad) slider->SetValueWithoutNotify(PlayerPrefs::GetFloat(gameObject()->name(), slider->value()));
}

void UISlider::Start() {
  if (slider) slider->onValueChanged.AddListener(this, [this](float v) { OnValueChanged(v); });
  if (autoUpdateStatus) UpdateText();
}

void UISlider::UpdateText() {
  if (!valueText) return;
  // valueName passes through SetStringValue too, so with toUpper a unit of "ms" shows as "MS".
  SetStringValue(TextExtend::FormatNumber(ScaleValue(), valueFormat) + valueName);
}

void UISlider::OnValueChanged(float value) {
  if (autoUpdateStatus) UpdateText();
  if (autoSaveLoad) {
    PlayerPrefs::SetFloat(gameObject()->name(), value);
    PlayerPrefs::Save();
  }
}

void UISlider::SetValueAnimation(float nextValue, float timeAnimation) {
  if (!slider) return;
  // The quality's number stretches the time: at level 2 a timeAnimation of 0.25 lasts 0.5 s.
  int level = static_cast<int>(QualityManager::quality());
  if (level <= 0) {
    slider->SetValue(nextValue);
    UpdateText();
    return;
  }
  WeakRef<UISlider> self(this);
  tt::DOValue(slider.get(), nextValue, static_cast<float>(level) * timeAnimation).OnComplete([self, nextValue] {
    if (!self || !self->slider) return;
    self->slider->SetValue(nextValue);
    // Called directly so that the label is brought up to date even with autoUpdateStatus off.
    self->UpdateText();
  });
}

}  // namespace tt
