/*
 * Writes a number label directly or counts it up with sounds, leaving the counting to
 * TextExtend::DOText.
 */
#include "game/ui/widgets/ui_text_number.h"

#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "game/ui/ui_sound.h"
#include "game/ui/widgets/text_extend.h"

namespace tt {

void UITextNumber::Awake() {
  if (!text) text = GetComponent<Text>();
}

void UITextNumber::SetText(const std::string& value) {
  if (text) text->text = value;
}

void UITextNumber::DOAnimation(int startValue, int endValue, float timeAnimation, float delayTime,
                               const std::string& format) {
  if (!text) return;
  // The sound names are copied so the callbacks do not reach into this component, which may be
  // gone before the count ends.
  std::string tick = soundCount, done = soundCompleted;
  TextExtend::DOText(
      text.get(), startValue, endValue, timeAnimation, delayTime, format, [tick](int) { UISound::Play(tick); },
      [done] { UISound::Play(done); });
}

}  // namespace tt
