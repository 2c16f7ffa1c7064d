// libFuzzer target for the label markup: any text parses, the stripped text is what the spans
// carry, no span is empty, and neighbours differ in style (merged runs would draw the same).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/render/rich_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks the label's own size (0 = none), so relative sizes meet both cases.
  float base = 0;
  if (size > 0) {
    base = float(data[0] % 64);
    ++data;
    --size;
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto spans = tt::ParseRichText(text, true, base);
  std::string joined;
  for (size_t i = 0; i < spans.size(); ++i) {
    const tt::RichSpan& s = spans[i];
    if (s.text.empty()) std::abort();
    if (i > 0) {
      const tt::RichSpan& p = spans[i - 1];
      if (p.size == s.size && p.color == s.color && p.bold == s.bold && p.italic == s.italic) std::abort();
    }
    joined += s.text;
  }
  if (joined != tt::StripRichText(text)) std::abort();
  // Markup never adds characters.
  if (joined.size() > text.size()) std::abort();
  const auto plain = tt::ParseRichText(text, false, base);
  if (text.empty() ? !plain.empty() : (plain.size() != 1 || plain[0].text != text)) std::abort();
  (void)tt::ParseHtmlColor(text);
  return 0;
}
