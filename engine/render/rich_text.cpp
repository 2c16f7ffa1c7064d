/*
 * Turns tagged label text into runs of uniformly styled text. The parser walks the string once,
 * gathering plain characters into a current span; a recognised tag first flushes that span and
 * then changes the open sizes, colours or bold and italic depths that style the next one. Tag
 * bodies are read separately from being applied, so a well-formed closer with nothing to close can
 * still be left in the text. Stripping runs the same parser and joins the pieces, which keeps both
 * in agreement about what counts as a tag.
 */
#include "engine/render/rich_text.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

#include "engine/core/from_chars.h"

namespace tt {

namespace {

// Gives -1 for anything that is not a hex digit, which ParseHtmlColor uses to check its input.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

struct NamedColor {
  const char* name;
  uint8_t r, g, b;
};
constexpr NamedColor kNamed[] = {
    {"aqua", 0, 255, 255},      {"black", 0, 0, 0},        {"blue", 0, 0, 255},        {"brown", 165, 42, 42},
    {"cyan", 0, 255, 255},      {"darkblue", 0, 0, 160},   {"fuchsia", 255, 0, 255},   {"green", 0, 128, 0},
    {"grey", 128, 128, 128},    {"gray", 128, 128, 128},   {"lightblue", 173, 216, 230}, {"lime", 0, 255, 0},
    {"magenta", 255, 0, 255},   {"maroon", 128, 0, 0},     {"navy", 0, 0, 128},        {"olive", 128, 128, 0},
    {"orange", 255, 165, 0},    {"purple", 128, 0, 128},   {"red", 255, 0, 0},         {"silver", 192, 192, 192},
    {"teal", 0, 128, 128},      {"white", 255, 255, 255},  {"yellow", 255, 255, 0},
};

// Strips one pair of matching quotes; a lone or mismatched quote stays and makes the value fail to
// parse later.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

enum class TagKind { Size, Color, Bold, Italic };

struct Tag {
  TagKind kind;
  bool closing = false;
  std::optional<float> size;
  std::optional<Color> color;
  bool relative = false;  // size given as +N / -N / N%
  float amount = 0;
  bool percent = false;
};

// Reads the tag starting at '<'; none when it is not one we know, so it shows as text.
std::optional<Tag> ReadTag(std::string_view body) {
  Tag t;
  if (!body.empty() && body.front() == '/') {
    t.closing = true;
    body.remove_prefix(1);
  }
  std::string_view name = body, value;
  size_t eq = body.find('=');
  if (eq != std::string_view::npos) {
    name = body.substr(0, eq);
    value = Unquote(body.substr(eq + 1));
  }
  std::string lname = Lower(name);
  if (lname == "b" || lname == "i") {
    if (eq != std::string_view::npos) return std::nullopt;
    t.kind = lname == "b" ? TagKind::Bold : TagKind::Italic;
    return t;
  }
  if (lname == "size") {
    t.kind = TagKind::Size;
    // A closer takes no value: "/size" is accepted and "/size=20" stays as text.
    if (t.closing) return eq == std::string_view::npos ? std::optional<Tag>(t) : std::nullopt;
    if (value.empty()) return std::nullopt;
    std::string_view num = value;
    // A leading sign makes the size relative, and so does a trailing percent sign, even without a
    // leading sign.
    if (num.front() == '+' || num.front() == '-') t.relative = true;
    if (num.back() == '%') {
      t.percent = true;
      t.relative = true;
      num.remove_suffix(1);
    }
    // Only the plus is dropped, since from_chars-style parsing does not accept one; a minus stays,
    // so "-4" gives the amount -4.
    if (!num.empty() && num.front() == '+') num.remove_prefix(1);
    float v = 0;
    auto [p, ec] = FromChars(num.data(), num.data() + num.size(), v);
    // The number must use up the whole value, so "12px" is refused.
    if (ec != std::errc() || p != num.data() + num.size()) return std::nullopt;
    t.amount = v;
    return t;
  }
  if (lname == "color" || lname == "colour") {
    t.kind = TagKind::Color;
    if (t.closing) return eq == std::string_view::npos ? std::optional<Tag>(t) : std::nullopt;
    t.color = ParseHtmlColor(value);
    if (!t.color) return std::nullopt;
    return t;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Color> ParseHtmlColor(std::string_view v) {
  if (v.empty()) return std::nullopt;
  if (v.front() == '#') {
    v.remove_prefix(1);
    // Checking every digit first lets the helpers below multiply without meeting a -1.
    for (char c : v)
      if (HexDigit(c) < 0) return std::nullopt;
    // Two digits make a channel: "80" gives 8 * 16 + 0 = 128.
    auto byte = [&](size_t i) { return static_cast<uint8_t>(HexDigit(v[i]) * 16 + HexDigit(v[i + 1])); };
    // Multiplying by 17 repeats the digit, so "8" becomes 136, the same as "88", and "f" reaches
    // 255.
    auto nibble = [&](size_t i) { return static_cast<uint8_t>(HexDigit(v[i]) * 17); };
    switch (v.size()) {
      case 3: return Color::FromRGBA8(nibble(0), nibble(1), nibble(2));
      case 4: return Color::FromRGBA8(nibble(0), nibble(1), nibble(2), nibble(3));
      case 6: return Color::FromRGBA8(byte(0), byte(2), byte(4));
      case 8: return Color::FromRGBA8(byte(0), byte(2), byte(4), byte(6));
      default: return std::nullopt;
    }
  }
  std::string name = Lower(v);
  for (const auto& n : kNamed) {
    if (name == n.name) return Color::FromRGBA8(n.r, n.g, n.b);
  }
  return std::nullopt;
}

std::vector<RichSpan> ParseRichText(std::string_view text, bool richText, float baseSize) {
  std::vector<RichSpan> spans;
  if (!richText) {
    if (!text.empty()) spans.push_back({std::string(text)});
    return spans;
  }
  // Open sizes and colours are stacks, so a closer brings back the enclosing value; bold and
  // italic need only a nesting depth. Each kind closes on its own, so tags may overlap without
  // being properly nested.
  std::vector<std::optional<float>> sizes;
  std::vector<Color> colors;
  int bold = 0, italic = 0;
  RichSpan current;
  auto style = [&]() {
    RichSpan s;
    if (!sizes.empty()) s.size = sizes.back();
    if (!colors.empty()) s.color = colors.back();
    s.bold = bold > 0;
    s.italic = italic > 0;
    return s;
  };
  // Moves the pending text into the result, joining it to the last span when the styles match, so
  // neighbouring spans always differ in style. Empty text adds no span.
  auto flush = [&]() {
    if (!current.text.empty()) {
      if (!spans.empty()) {
        RichSpan& last = spans.back();
        if (last.size == current.size && last.color == current.color && last.bold == current.bold &&
            last.italic == current.italic) {
          last.text += current.text;
          current.text.clear();
          return;
        }
      }
      spans.push_back(current);
    }
    current = style();
  };
  current = style();
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      size_t close = text.find('>', i + 1);
      size_t nextOpen = text.find('<', i + 1);
      // A '<' counts as a tag opener only if its '>' comes before another '<'. In "a < b <b>c" the
      // first one is therefore plain text and the second opens bold.
      if (close != std::string_view::npos && (nextOpen == std::string_view::npos || nextOpen > close)) {
        auto tag = ReadTag(text.substr(i + 1, close - i - 1));
        bool applied = false;
        if (tag) {
          // Has to run before the stacks change, so the text gathered so far keeps the style it
          // was written under.
          flush();
          applied = true;
          switch (tag->kind) {
            case TagKind::Bold:
              // The closer counts as applied only when something is open, and the depth never
              // falls below zero.
              if (tag->closing) applied = bold > 0 && (--bold, true);
              else ++bold;
              break;
            case TagKind::Italic:
              if (tag->closing) applied = italic > 0 && (--italic, true);
              else ++italic;
              break;
            case TagKind::Size:
              if (tag->closing) {
                applied = !sizes.empty();
                if (applied) sizes.pop_back();
              } else if (tag->relative) {
                // Relative sizes build on the innermost open size, or on baseSize when none is
                // open: with a base of 40, "150%" gives 60 and a nested "+4" gives 64.
                std::optional<float> base = sizes.empty() ? (baseSize > 0 ? std::optional<float>(baseSize) : std::nullopt)
                                                          : sizes.back();
                if (base) sizes.push_back(tag->percent ? *base * tag->amount / 100.f : *base + tag->amount);
                else sizes.push_back(std::nullopt);
              } else {
                sizes.push_back(tag->amount);
              }
              break;
            case TagKind::Color:
              if (tag->closing) {
                applied = !colors.empty();
                if (applied) colors.pop_back();
              } else {
                colors.push_back(*tag->color);
              }
              break;
          }
          // Needed again because flush took its style before the tag took effect.
          current = style();
        }
        // An unmatched closer falls through and is added character by character; the final merge
        // in flush joins it to the text before it.
        if (applied) {
          i = close + 1;
          continue;
        }
      }
    }
    current.text += text[i];
    ++i;
  }
  flush();
  return spans;
}

std::string StripRichText(std::string_view text) {
  std::string out;
  for (const auto& s : ParseRichText(text)) out += s.text;
  return out;
}

}  // namespace tt
