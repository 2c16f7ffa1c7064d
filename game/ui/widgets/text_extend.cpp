/*
 * Formats numbers from short patterns and animates a Text towards a new number or string.
 * FormatNumber sorts a format into composite, standard or placeholder pattern, and the last two
 * meet in Fixed, which does the rounding and grouping. Both DOText forms run a tween under an id
 * made from the Text, so a new one replaces the one still running there. They hold the Text weakly
 * and write the exact end value on completion.
 */
#include "game/ui/widgets/text_extend.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

#include "engine/core/app.h"
#include "engine/ui/text.h"
#include "game/ui/ui_animation.h"

namespace tt {
namespace {

// Rounds half away from zero, as the game's number formats do.
std::string Fixed(double value, int decimals, int minDecimals, int minInt, bool group) {
  double scale = std::pow(10.0, decimals);
  // Rounds before printing, since printf alone would round an exact tie such as 2.5 to the even 2,
  // not to 3.
  double rounded = std::round(std::fabs(value) * scale) / scale;
  // Tested on the rounded value, so -0.4 without decimals gives "0" and not "-0".
  bool negative = value < 0 && rounded != 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
  std::string s = buf;
  std::string intPart = s, frac;
  if (auto dot = s.find('.'); dot != std::string::npos) {
    intPart = s.substr(0, dot);
    frac = s.substr(dot + 1);
  }
  while (static_cast<int>(frac.size()) > minDecimals && !frac.empty() && frac.back() == '0') frac.pop_back();
  // A pattern without a 0 before the point drops the lone zero: 0.5 in "#.##" becomes ".5".
  if (intPart == "0" && minInt == 0) intPart.clear();
  while (static_cast<int>(intPart.size()) < minInt) intPart.insert(intPart.begin(), '0');
  // Inserts from the right, so earlier insertions do not shift the later positions: 1234567
  // becomes 1234,567 and then 1,234,567.
  if (group)
    for (int i = static_cast<int>(intPart.size()) - 3; i > 0; i -= 3) intPart.insert(static_cast<size_t>(i), ",");
  std::string out = (negative ? "-" : "") + intPart;
  if (!frac.empty()) out += "." + frac;
  // Zero in a pattern such as "#.##" loses every digit above, so one is put back.
  if (out.empty() || out == "-") out = "0";
  return out;
}

// Default stream output, which keeps at most six significant digits and no trailing zeros.
std::string Shortest(double value) {
  std::ostringstream os;
  os << value;
  return os.str();
}

bool IsPlaceholder(char c) { return c == '#' || c == '0' || c == '.' || c == ','; }

std::vector<std::string> Utf8Chars(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xC3 shifted by 5 is 6, so two bytes. A stray continuation
    // byte counts as one, so the loop always moves on.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    // A character cut off at the end of the string yields only the bytes that are there.
    n = std::min(n, s.size() - i);
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

std::string ScrambleChar(ScrambleMode mode) {
  static const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ", lower = "abcdefghijklmnopqrstuvwxyz",
                           digits = "0123456789";
  const std::string& set = mode == ScrambleMode::Uppercase   ? upper
                           : mode == ScrambleMode::Lowercase ? lower
                           : mode == ScrambleMode::Numerals  ? digits
                                                             : upper + lower + digits;
  int i = App::Current().random().Range(0, static_cast<int>(set.size()));
  // The clamp keeps the index valid even if Range returns its upper bound.
  return std::string(1, set[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(set.size()) - 1))]);
}

}  // namespace

std::string TextExtend::FormatNumber(double value, const std::string& format) {
  if (format.empty()) return Shortest(value);
  if (format.find('{') != std::string::npos) {
    // Whole numbers skip the stream, which would turn 1234567 into 1.23457e+06; the limit of 1e15
    // keeps the cast well inside long long.
    bool whole = std::floor(value) == value && std::fabs(value) < 1e15;
    return FormatComposite(format, whole ? std::to_string(static_cast<long long>(value)) : Shortest(value));
  }
  char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(format[0])));
  // A letter and at most two digits, such as "N0" or "d3"; anything longer is read as a pattern.
  // The limit also keeps stoi within range.
  bool standard = format.size() <= 3 && std::string("NFPD").find(kind) != std::string::npos &&
                  std::all_of(format.begin() + 1, format.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (standard) {
    // Without digits the precision is 2, or 0 for D. For D it is a minimum count of digits, so 7
    // in "D3" gives "007"; 0.256 in "P1" gives "25.6 %".
    int precision = format.size() > 1 ? std::stoi(format.substr(1)) : (kind == 'D' ? 0 : 2);
    switch (kind) {
      case 'N': return Fixed(value, precision, precision, 1, true);
      case 'F': return Fixed(value, precision, precision, 1, false);
      case 'P': return Fixed(value * 100, precision, precision, 1, true) + " %";
      default: return Fixed(std::trunc(value), 0, 0, std::max(precision, 1), false);
    }
  }
  size_t first = 0;
  while (first < format.size() && !IsPlaceholder(format[first])) ++first;
  if (first == format.size()) return format;  // only literal text
  size_t last = first;
  while (last < format.size() && IsPlaceholder(format[last])) ++last;
  // Only the first run of placeholders is the number; the text around it is kept. "#,##0.00" turns
  // 1234.5 into "1,234.50".
  std::string prefix = format.substr(0, first), pattern = format.substr(first, last - first), suffix = format.substr(last);
  // A percent sign in the surrounding text scales the value, so 0.25 in "0%" shows "25%".
  if ((prefix + suffix).find('%') != std::string::npos) value *= 100;
  size_t dot = pattern.find('.');
  std::string intPat = pattern.substr(0, dot), fracPat = dot == std::string::npos ? "" : pattern.substr(dot + 1);
  int minInt = static_cast<int>(std::count(intPat.begin(), intPat.end(), '0'));
  int decimals = static_cast<int>(std::count_if(fracPat.begin(), fracPat.end(), [](char c) { return c == '0' || c == '#'; }));
  int minDecimals = 0;
  // Only the leading zeros are compulsory: "0.0#" allows two decimals but needs one, so 1.5 stays
  // "1.5".
  for (char c : fracPat) {
    if (c != '0') break;
    ++minDecimals;
  }
  bool group = intPat.find(',') != std::string::npos;
  return prefix + Fixed(value, decimals, minDecimals, minInt, group) + suffix;
}

// A hundredth of a second per unit within limits: 10 gives 0.25 seconds, 100 gives 1 and 500 gives
// 1.5.
float TextExtend::AutoDuration(int endValue) { return std::clamp(endValue * 0.01f, 0.25f, 1.5f); }

std::string TextExtend::TweenId(const Text* uiText) { return std::to_string(uiText ? uiText->GetInstanceID() : 0); }

Tween TextExtend::DOText(Text* uiText, int startValue, int endValue, float timeAnimation, float delayTime,
                         std::string format, std::function<void(int)> onChanged, std::function<void()> onDone) {
  if (!uiText) return {};
  std::string id = TweenId(uiText);
  Tweens::Kill(id, false);
  // Exactly -1 asks for a duration derived from the end value.
  if (timeAnimation == -1.f) timeAnimation = AutoDuration(endValue);
  WeakRef<Text> text(uiText);
  // The callback is not mutable, so the last number shown sits behind a shared pointer. It lets
  // frames within the same whole number skip the text update and onChanged.
  auto shown = std::make_shared<int>(startValue);
  text->text = FormatNumber(startValue, format);
  Tween t = tt::DOValue(static_cast<float>(startValue), static_cast<float>(endValue), timeAnimation,
                        [text, shown, format, onChanged, id](float v) {
                          if (!text) {
                            Tweens::Kill(id, false);
                            return;
                          }
                          int whole = static_cast<int>(std::floor(v));
                          if (whole == *shown) return;
                          *shown = whole;
                          text->text = FormatNumber(whole, format);
                          if (onChanged) onChanged(whole);
                        });
  t.SetEase(Ease::Linear).SetDelay(delayTime).SetId(id).OnComplete([text, endValue, format, onDone] {
    if (!text) return;
    // Written from the integer, because the tween runs in float, which cannot hold every large
    // int: 16777217 would come out as 16777216.
    text->text = FormatNumber(endValue, format);
    if (onDone) onDone();
  });
  return t;
}

Tween TextExtend::DOText(Text* uiText, std::string startValue, std::string endValue, float timeAnimation,
                         float delayTime, std::string fomat, std::function<void()> onDone, ScrambleMode scrambleMode) {
  if (!uiText) return {};
  std::string id = TweenId(uiText);
  Tweens::Kill(id, false);
  WeakRef<Text> text(uiText);
  // Only a format with a brace is applied; any other leaves the string unchanged.
  auto wrap = [fomat](const std::string& s) { return fomat.find('{') != std::string::npos ? FormatComposite(fomat, s) : s; };
  text->text = wrap(startValue);
  // Split into characters, so that typing never cuts a multi-byte one in half.
  auto from = std::make_shared<std::vector<std::string>>(Utf8Chars(startValue));
  auto to = std::make_shared<std::vector<std::string>>(Utf8Chars(endValue));
  Tween t = tt::DOValue(0.f, 1.f, timeAnimation, [text, from, to, scrambleMode, wrap](float p) {
    if (!text) return;
    // Progress 0.5 of a four-character end text gives 2 typed characters. Without scrambling the
    // old text shows after them, so "HELLO" going to "abcd" reads "abLLO".
    size_t typed = static_cast<size_t>(std::floor(p * static_cast<float>(to->size())));
    std::string s;
    for (size_t i = 0; i < typed && i < to->size(); ++i) s += (*to)[i];
    if (scrambleMode == ScrambleMode::None) {
      for (size_t i = typed; i < from->size(); ++i) s += (*from)[i];
    } else {
      // Random characters fill the untyped part up to the end text's length, with its spaces kept
      // so the word shapes hold.
      for (size_t i = typed; i < to->size(); ++i) s += (*to)[i] == " " ? " " : ScrambleChar(scrambleMode);
    }
    text->text = wrap(s);
  });
  t.SetEase(Ease::Linear).SetDelay(delayTime).SetId(id).OnComplete([text, endValue, wrap, onDone] {
    if (!text) return;
    // Also removes what remains of a start text longer than the end text.
    text->text = wrap(endValue);
    if (onDone) onDone();
  });
  return t;
}

}  // namespace tt
