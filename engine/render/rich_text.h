#pragma once
// The rich-text tags the game writes into labels: <size=N>, <color=#RRGGBBAA> (also #RRGGBB and
// the usual colour names), <b> and <i>, nested and closed by </size>, </color>, </b>, </i>.
// Anything that is not a well-formed known tag stays in the text as written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace tt {

struct RichSpan {
  std::string text;
  std::optional<float> size;  // pixels; none: the label's own size
  std::optional<Color> color;  // none: the label's own colour
  bool bold = false;
  bool italic = false;
  bool operator==(const RichSpan&) const = default;
};

// Splits text into spans of one style each. With richText off the whole text is one span.
// baseSize resolves relative sizes (<size=+4>, <size=150%>) outside any absolute <size>.
std::vector<RichSpan> ParseRichText(std::string_view text, bool richText = true, float baseSize = 0);
// The text with every tag that ParseRichText understands removed.
std::string StripRichText(std::string_view text);
// "#RGB", "#RRGGBB", "#RRGGBBAA" or a colour name; none when it is neither.
std::optional<Color> ParseHtmlColor(std::string_view value);

}  // namespace tt
