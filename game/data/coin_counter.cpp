/*
 * Drives a tween from a start number to an end number and turns each step into text through Show.
 * A new animation and destruction both kill the tween first, because its callbacks hold a bare
 * this pointer.
 */
#include "game/data/coin_counter.h"

#include <cmath>

#include "engine/core/tween.h"

namespace tt {

void CoinCounter::DOAnimation(int32_t startValue, int32_t endValue, float timeAnimation, float delayTime,
                              const std::string& format) {
  Tweens::Kill(this);
  _format = format;
  if (timeAnimation <= 0 && delayTime <= 0) {
    Show(endValue);
    return;
  }
  Show(startValue);
  DOValue(float(startValue), float(endValue), timeAnimation, [this](float v) { Show(int32_t(std::lround(v))); })
      .SetDelay(delayTime)
      .SetEase(Ease::Linear)
      .SetTarget(this)
      .OnComplete([this, endValue] { Show(endValue); });
}

void CoinCounter::OnDestroy() { Tweens::Kill(this); }

void CoinCounter::Show(int32_t v) {
  // The empty-text test lets a first Show(0) raise the event although _value already starts at 0.
  const bool changed = v != _value || _text.empty();
  _value = v;
  std::string t = _format;
  const std::string n = std::to_string(v);
  for (size_t p = t.find("{0}"); p != std::string::npos; p = t.find("{0}", p + n.size())) t = t.substr(0, p) + n + t.substr(p + 3);
  _text = t;
  if (changed) OnTextChanged.Raise(_text);
}

}  // namespace tt
