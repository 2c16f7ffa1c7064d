/*
 * Turns a string into positioned, styled runs of text. Layouter works in stages: Tokenize splits
 * the parsed rich text into words, spaces and newlines with measured widths, Break spreads them
 * over lines, and Build joins pieces into runs, measures them and stacks the lines from y = 0.
 * Align then shifts the result inside the box, and must come last and only once because it adds to
 * the positions Build left. LayoutText may call Build repeatedly to search for a size, while
 * PreferredTextSize needs just the extent and skips Align.
 */
#include "engine/render/text_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/render/rich_text.h"

namespace tt {

namespace {

// Decodes one UTF-8 character; malformed bytes come out as U+FFFD, one byte each.
char32_t NextCodepoint(std::string_view s, size_t& i) {
  // Needs i < s.size(), and moves i on by at least one byte, so the loops that call it always end.
  // The lead byte gives the length: E4 B8 AD has E4 >> 4 == 14, so 3 bytes, and its bits build up
  // as 4, 0x138, 0x4E2D.
  auto b = static_cast<unsigned char>(s[i]);
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    // Only the lead byte is skipped here, so the byte that broke the sequence is read again as a
    // possible start of its own.
    if ((c & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += len;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Scripts written without spaces: a line may break between any two of their characters.
bool BreaksAnywhere(char32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x2FFFF);
}

struct Piece {
  std::string text;
  int face = -1;
  int size = 0;
  FontStyle synthetic = FontStyle::Normal;
  Color color;
  float width = 0;
  // Compares style only, not text or width: pieces that match can be joined by appending their
  // text.
  bool sameStyle(const Piece& o) const {
    return face == o.face && size == o.size && synthetic == o.synthetic && color == o.color;
  }
};

enum class TokenKind { Word, Space, Newline };

struct Token {
  TokenKind kind = TokenKind::Word;
  std::vector<Piece> pieces;
  float width = 0;
  int size = 0;  // of a newline: the height an empty line takes
};

class Layouter {
 public:
  Layouter(FontLibrary& fonts, const TextSettings& s) : _fonts(fonts), _s(s) {}

  float Measure(const Piece& p) {
    TTF_Font* f = _fonts.Get(p.face, p.size, p.synthetic);
    int w = 0, h = 0;
    if (f && !p.text.empty()) TTF_SizeUTF8(f, p.text.c_str(), &w, &h);
    return static_cast<float>(w);
  }

  std::vector<Token> Tokenize(std::string_view text, int baseSize) {
    std::vector<Token> tokens;
    Token word;
    auto endWord = [&]() {
      // Does nothing without a pending word, so it can be called before and after a character
      // without producing empty tokens.
      if (!word.pieces.empty()) {
        for (auto& p : word.pieces) {
          p.width = Measure(p);
          word.width += p.width;
        }
        tokens.push_back(std::move(word));
      }
      // The moved-from word keeps its old width, so it is reset before the next one adds to it.
      word = Token{};
    };
    // The pending word lives outside this loop, so a word whose colour changes halfway stays one
    // token with several pieces and is not broken at the tag.
    for (const RichSpan& span : ParseRichText(text, _s.richText, static_cast<float>(baseSize))) {
      int size = std::clamp(static_cast<int>(std::lround(span.size.value_or(static_cast<float>(baseSize)))), 1, 512);
      Color color = span.color.value_or(_s.color);
      FontStyle style = MakeStyle(IsBold(_s.style) || span.bold, IsItalic(_s.style) || span.italic);
      int primary = _fonts.FaceFor(_s.family, style);
      size_t i = 0;
      while (i < span.text.size()) {
        char32_t cp = NextCodepoint(span.text, i);
        // Dropping the carriage return makes "\r\n" count as one line break.
        if (cp == '\r') continue;
        if (cp == '\n') {
          endWord();
          Token nl;
          nl.kind = TokenKind::Newline;
          nl.size = size;
          tokens.push_back(std::move(nl));
          continue;
        }
        bool space = cp == ' ' || cp == '\t' || cp == 0x3000;
        // Ending the word here and again at the bottom of the loop puts each such character in a
        // token of its own, which is what lets Break wrap on either side of it.
        if (space || BreaksAnywhere(cp)) endWord();
        int face = _fonts.FaceForCodepoint(primary, cp);
        Piece p{"", face, size, _fonts.SyntheticStyle(face, style), color, 0};
        AppendUtf8(p.text, cp == '\t' ? U' ' : cp);
        Token& target = space ? (tokens.emplace_back(), tokens.back()) : word;
        if (space) target.kind = TokenKind::Space;
        if (!target.pieces.empty() && target.pieces.back().sameStyle(p)) target.pieces.back().text += p.text;
        else target.pieces.push_back(std::move(p));
        if (space) {
          target.pieces.back().width = Measure(target.pieces.back());
          target.width = target.pieces.back().width;
        }
        if (BreaksAnywhere(cp)) endWord();
      }
    }
    endWord();
    return tokens;
  }

  // Lines of pieces; trailing spaces are dropped from every line.
  struct RawLine {
    std::vector<Piece> pieces;
    // Font size that gives the line its height if it ends up with no pieces.
    int emptySize = 0;
  };

  std::vector<RawLine> Break(std::vector<Token>& tokens, float maxWidth, int baseSize) {
    std::vector<RawLine> lines(1);
    lines.back().emptySize = baseSize;
    float width = 0;        // content up to the last word
    float pendingSpace = 0;  // spaces after it
    // Spaces wait here until a word follows on the same line. Those before a wrap, a newline or
    // the end of the text are never placed, while those at the start of a paragraph are kept as an
    // indent.
    std::vector<Piece> spaces;
    bool hasWord = false;
    auto newLine = [&](int emptySize) {
      lines.emplace_back();
      lines.back().emptySize = emptySize;
      width = pendingSpace = 0;
      spaces.clear();
      hasWord = false;
    };
    auto place = [&](Piece p) { lines.back().pieces.push_back(std::move(p)); };
    for (Token& t : tokens) {
      if (t.kind == TokenKind::Newline) {
        newLine(t.size);
        continue;
      }
      if (t.kind == TokenKind::Space) {
        for (auto& p : t.pieces) spaces.push_back(p);
        pendingSpace += t.width;
        continue;
      }
      bool wrapping = _s.wrap && maxWidth > 0;
      // With maxWidth 100, a line of 60, a space of 5 and a word of 40 make 105, so the word moves
      // down and the space is dropped. Without hasWord, a first word that is too wide would leave
      // an empty line above it. The 0.01 absorbs rounding in the summed widths.
      if (wrapping && hasWord && width + pendingSpace + t.width > maxWidth + 0.01f) newLine(baseSize);
      for (auto& p : spaces) place(p);
      width += pendingSpace;
      spaces.clear();
      pendingSpace = 0;
      if (wrapping && t.width > maxWidth + 0.01f) {
        // A word wider than the box is cut between characters.
        for (const Piece& piece : t.pieces) {
          size_t i = 0;
          while (i < piece.text.size()) {
            size_t start = i;
            NextCodepoint(piece.text, i);
            Piece one = piece;
            one.text = piece.text.substr(start, i - start);
            one.width = Measure(one);
            // After a break hasWord is false, so every line takes at least one character even when
            // the box is narrower than that.
            if (hasWord && width + one.width > maxWidth + 0.01f) newLine(baseSize);
            // Fetched after newLine, which may reallocate the lines and would leave an earlier
            // reference dangling. Joined text leaves the piece's width stale, but Build measures
            // the runs afresh.
            auto& pcs = lines.back().pieces;
            if (!pcs.empty() && pcs.back().sameStyle(one)) pcs.back().text += one.text;
            else place(one);
            width += one.width;
            hasWord = true;
          }
        }
        continue;
      }
      for (auto& p : t.pieces) place(p);
      width += t.width;
      hasWord = true;
    }
    return lines;
  }

  TextLayout Build(std::string_view text, int baseSize, Vec2 box) {
    auto tokens = Tokenize(text, baseSize);
    auto raw = Break(tokens, box.x, baseSize);
    TextLayout out;
    out.fontSize = baseSize;
    out.box = box;
    float y = 0;
    for (RawLine& rl : raw) {
      TextLine line;
      // Adjacent pieces of one style become one run (one texture when drawn).
      for (Piece& p : rl.pieces) {
        if (!line.runs.empty()) {
          GlyphRun& last = line.runs.back();
          if (last.face == p.face && last.size == p.size && last.synthetic == p.synthetic && last.color == p.color) {
            last.text += p.text;
            continue;
          }
        }
        line.runs.push_back({p.text, p.face, p.size, p.synthetic, p.color});
      }
      int ascent = 0, skip = 0;
      float x = 0;
      for (GlyphRun& r : line.runs) {
        TTF_Font* f = _fonts.Get(r.face, r.size, r.synthetic);
        if (!f) continue;
        Piece m{r.text, r.face, r.size, r.synthetic, r.color, 0};
        r.width = Measure(m);
        r.height = static_cast<float>(TTF_FontHeight(f));
        r.x = x;
        x += r.width;
        ascent = std::max(ascent, TTF_FontAscent(f));
        skip = std::max(skip, TTF_FontLineSkip(f));
      }
      // A line without runs still needs a height, so it is taken from the base face at the line's
      // emptySize.
      if (line.runs.empty()) {
        TTF_Font* f = _fonts.Get(_fonts.FaceFor(_s.family, _s.style), rl.emptySize, FontStyle::Normal);
        if (f) {
          ascent = TTF_FontAscent(f);
          skip = TTF_FontLineSkip(f);
        }
      }
      // A second pass, since the largest ascent is known only now. It puts all runs on one
      // baseline: with ascents of 40 and 20, the smaller run starts 20 pixels lower.
      for (GlyphRun& r : line.runs) {
        TTF_Font* f = _fonts.Get(r.face, r.size, r.synthetic);
        r.y = static_cast<float>(ascent - (f ? TTF_FontAscent(f) : ascent));
      }
      line.width = x;
      line.height = std::round(static_cast<float>(skip) * _s.lineSpacing);
      line.y = y;
      y += line.height;
      out.width = std::max(out.width, line.width);
      out.lines.push_back(std::move(line));
    }
    out.height = y;
    // A box side of zero or less sets no limit. Width is checked only without wrapping, because
    // Break already handles it otherwise.
    out.fits = (box.y <= 0 || out.height <= box.y + 0.5f) && (_s.wrap || box.x <= 0 || out.width <= box.x + 0.5f);
    return out;
  }

 private:
  FontLibrary& _fonts;
  const TextSettings& _s;
};

void Align(TextLayout& layout, const TextSettings& s, Vec2 box) {
  int a = static_cast<int>(s.alignment);
  // The anchors run row by row, three to a row: MiddleRight is 5, so hf = 2 * 0.5 = 1 and vf = 1 *
  // 0.5 = 0.5 of the free space.
  float hf = (a % 3) * 0.5f, vf = (a / 3) * 0.5f;
  if (s.truncateLines && box.y > 0) {
    size_t keep = 0;
    while (keep < layout.lines.size() && layout.lines[keep].y + layout.lines[keep].height <= box.y + 0.5f) ++keep;
    if (keep < layout.lines.size()) {
      layout.lines.resize(keep);
      layout.fits = false;
      layout.height = keep ? layout.lines.back().y + layout.lines.back().height : 0;
    }
  }
  // Negative when the text is taller than the box, so middle and lower anchors let it run out over
  // the top.
  float dy = std::round((box.y - layout.height) * vf);
  for (TextLine& line : layout.lines) {
    float dx = std::round((box.x - line.width) * hf);
    line.x = dx;
    line.y += dy;
    for (GlyphRun& r : line.runs) {
      r.x += dx;
      // line.y already includes dy here, so the run goes from line-relative to box-relative in one
      // step.
      r.y += line.y;
    }
  }
}

}  // namespace

std::string TextLayout::PlainText() const {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    for (const auto& r : lines[i].runs) out += r.text;
  }
  return out;
}

TextLayout LayoutText(FontLibrary& fonts, std::string_view text, const TextSettings& settings, Vec2 box) {
  Layouter l(fonts, settings);
  TextLayout layout;
  if (settings.bestFit && settings.maxSize >= settings.minSize) {
    // Sizes that fit form a prefix of [min, max]: search for its end.
    int lo = std::max(1, settings.minSize), hi = std::max(lo, settings.maxSize);
    // The smallest size is laid out first and kept if even that does not fit, so there is always a
    // result to align.
    layout = l.Build(text, lo, box);
    if (layout.fits) {
      while (lo < hi) {
        // Rounds up so that the range shrinks each time: for lo = 10, hi = 11 it tries 11, where
        // rounding down would retry 10 forever. From 10 to 40 the first try is 25.
        int mid = (lo + hi + 1) / 2;
        TextLayout candidate = l.Build(text, mid, box);
        if (candidate.fits) {
          lo = mid;
          layout = std::move(candidate);
        } else {
          hi = mid - 1;
        }
      }
    }
  } else {
    layout = l.Build(text, std::clamp(settings.fontSize, 1, 512), box);
  }
  Align(layout, settings, box);
  return layout;
}

Vec2 PreferredTextSize(FontLibrary& fonts, std::string_view text, const TextSettings& settings, float maxWidth) {
  TextSettings s = settings;
  s.bestFit = false;
  s.truncateLines = false;
  s.wrap = maxWidth > 0;
  Layouter l(fonts, s);
  // A height of 0 means no vertical limit, and a maxWidth of 0 has already turned wrapping off.
  TextLayout layout = l.Build(text, std::clamp(s.fontSize, 1, 512), {maxWidth, 0});
  return {layout.width, layout.height};
}

}  // namespace tt
