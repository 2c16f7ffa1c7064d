#pragma once
// Counting and typing tweens on UI texts, and number formatting in the patterns the game writes
// ("{0}", "#0.0", "#,##0", "N1", "P0").
//
//   TextExtend::DOText(coinText, 100, 1100, -1, 0, "{0}", onChanged, onDone);  // lasts 1.5 s
#include <functional>
#include <string>

#include "engine/core/tween.h"

namespace tt {

class Text;

// What the not-yet-typed part of a typed text shows.
enum class ScrambleMode { None, All, Uppercase, Lowercase, Numerals };

struct TextExtend {
  // Counts uiText from startValue to endValue over timeAnimation (−1: endValue / 100 seconds,
  // kept within 0.25 .. 1.5) after delayTime. A count already running on the same text is killed
  // without its completion. onChanged hears each newly shown number, onDone the end.
  static Tween DOText(Text* uiText, int startValue, int endValue, float timeAnimation, float delayTime,
                      std::string format, std::function<void(int)> onChanged, std::function<void()> onDone);
  // Shows startValue, then types endValue over it (plain text, no tags) after delayTime.
  static Tween DOText(Text* uiText, std::string startValue, std::string endValue, float timeAnimation,
                      float delayTime, std::string fomat, std::function<void()> onDone,
                      ScrambleMode scrambleMode = ScrambleMode::None);
  // How long DOText counts for a timeAnimation of −1.
  static float AutoDuration(int endValue);
  // The id under which the tweens of a text run: its instance id as text.
  static std::string TweenId(const Text* uiText);
  // value in format: composite ("{0}", "+{0}"), standard ("N1", "F2", "P0", "D3") or custom
  // ("#0.0", "#,##0", "00"); an empty format gives the shortest form.
  static std::string FormatNumber(double value, const std::string& format);
};

}  // namespace tt
