// Text layout with the machine's fonts: wrapping, alignment, best fit and rich-text runs.
#include <gtest/gtest.h>

#include "engine/render/font_library.h"
#include "engine/render/renderer.h"
#include "engine/render/rich_text.h"
#include "engine/render/shape_batch.h"
#include "engine/render/text_layout.h"
#include "engine/render/text_renderer.h"

namespace tt {
namespace {

// Built on the first call and then shared by the tests in this file, so faces taken from separate
// layouts come from the same library and can be compared.
FontLibrary& Fonts() {
  static FontLibrary fonts;
  return fonts;
}

TEST(RichText, TagsBecomeStyledSpans) {
  // Six spans come out because nesting splits the coloured text: "red " and "bold" are separate
  // spans, and the inner one keeps the colour of the tag around it.
  auto spans = ParseRichText("Win <size=40>x2</size> and <color=#FF000080>red <b>bold</b></color>!");
  ASSERT_EQ(spans.size(), 6u);
  EXPECT_EQ(spans[0], (RichSpan{"Win "}));
  EXPECT_EQ(spans[1].text, "x2");
  EXPECT_EQ(spans[1].size, 40.f);
  EXPECT_EQ(spans[2].text, " and ");
  // After the closing tag the size is unset again rather than set to some default number, so a
  // span without its own size can take the one from the settings.
  EXPECT_FALSE(spans[2].size);
  EXPECT_EQ(spans[3].text, "red ");
  ASSERT_TRUE(spans[3].color);
  // The last hex pair is alpha: 80 in hex is 128.
  EXPECT_EQ(*spans[3].color, Color::FromRGBA8(255, 0, 0, 128));
  EXPECT_EQ(spans[4].text, "bold");
  EXPECT_TRUE(spans[4].bold);
  EXPECT_EQ(spans[4].color, spans[3].color);
  EXPECT_EQ(spans[5], (RichSpan{"!"}));
}

TEST(RichText, MalformedOrUnknownTagsStayAsText) {
  struct Case {
    const char* in;
    const char* plain;
  };
  // Where the two strings are equal, the tags were not accepted and stay visible as typed. Where
  // they differ, the tags were understood and only the text between them is left.
  const Case cases[] = {
      {"a <size=abc>b</size>", "a <size=abc>b</size>"},  // bad value: both tags shown
      {"<color=#GG0000>x", "<color=#GG0000>x"},
      {"1 < 2 and 3 > 2", "1 < 2 and 3 > 2"},
      {"x</b>y", "x</b>y"},  // closing what was never opened
      {"<u>under</u>", "<u>under</u>"},
      {"<color=red>ok</color> <size=+4>up</size>", "ok up"},
      {"<color=\"#00FF00\">q</color>", "q"},
      {"unclosed <b", "unclosed <b"},
  };
  for (const auto& c : cases) EXPECT_EQ(StripRichText(c.in), c.plain) << c.in;
  // A percentage is taken of the base size in the third argument: 150% of 20 gives 30.
  EXPECT_EQ(ParseRichText("<size=150%>a</size>", true, 20)[0].size, 30.f);
  // With false as the second argument the tags are not read at all, so the whole input comes back
  // as the text of the first span.
  EXPECT_EQ(ParseRichText("<b>a</b>", false)[0].text, "<b>a</b>");
}

TEST(RichText, HtmlColoursInEveryForm) {
  // In the three-digit form a digit stands for a doubled pair, so F becomes FF, which is 255.
  EXPECT_EQ(ParseHtmlColor("#FFF"), Color::FromRGBA8(255, 255, 255));
  EXPECT_EQ(ParseHtmlColor("#10203040"), Color::FromRGBA8(16, 32, 48, 64));
  EXPECT_EQ(ParseHtmlColor("#102030"), Color::FromRGBA8(16, 32, 48, 255));
  EXPECT_EQ(ParseHtmlColor("Yellow"), Color::FromRGBA8(255, 255, 0));
  // Five digits match none of the accepted lengths, and an unknown name has no colour. Both give
  // an empty result instead of a substitute colour.
  EXPECT_FALSE(ParseHtmlColor("#12345"));
  EXPECT_FALSE(ParseHtmlColor("nocolour"));
}

TEST(TextLayout, WrapsAtSpacesWithinTheBox) {
  ASSERT_TRUE(Fonts().usable()) << "no fonts found";
  TextSettings s;
  s.fontSize = 20;
  auto one = LayoutText(Fonts(), "The quick brown fox jumps over the lazy dog", s, {0, 0});
  ASSERT_EQ(one.lines.size(), 1u);  // no width: nothing to wrap against
  // The width is measured, not written as a constant, because it depends on which fonts the
  // machine has. The box below is cut from it.
  float full = one.width;

  // The text is 2.5 boxes wide and two lines can hold only two box widths plus the space dropped
  // at the break, so at least three lines are needed. The half pixel allowed below absorbs
  // rounding.
  auto wrapped = LayoutText(Fonts(), "The quick brown fox jumps over the lazy dog", s, {full / 2.5f, 500});
  ASSERT_GE(wrapped.lines.size(), 3u);
  for (const auto& line : wrapped.lines) EXPECT_LE(line.width, full / 2.5f + 0.5f);
  std::string plain = wrapped.PlainText();
  EXPECT_EQ(plain.find(" \n"), std::string::npos);  // spaces at a break are dropped
  EXPECT_EQ(plain.find("\n "), std::string::npos);
  EXPECT_GT(wrapped.lines[1].y, wrapped.lines[0].y);

  // Two newlines in a row make an empty middle line. It has no runs but must still have a height,
  // or "b" would move up and the blank line would vanish.
  auto nl = LayoutText(Fonts(), "a\n\nb", s, {200, 200});
  ASSERT_EQ(nl.lines.size(), 3u);
  EXPECT_TRUE(nl.lines[1].runs.empty());
  EXPECT_GT(nl.lines[1].height, 0);

  // With wrapping off the text stays on one line even in a box 30 wide, and the overflow is
  // reported through fits.
  s.wrap = false;
  auto overflow = LayoutText(Fonts(), "The quick brown fox", s, {30, 100});
  EXPECT_EQ(overflow.lines.size(), 1u);
  EXPECT_FALSE(overflow.fits);

  // A word longer than the box is cut between letters rather than spilling out.
  s.wrap = true;
  auto cut = LayoutText(Fonts(), "Supercalifragilistic", s, {60, 500});
  EXPECT_GT(cut.lines.size(), 1u);
  for (const auto& line : cut.lines) EXPECT_LE(line.width, 60.5f);
  std::string joined = cut.PlainText();
  // PlainText puts a newline at each break. With those removed the word must be whole again, which
  // shows that cutting loses no letter, repeats none and adds no hyphen.
  std::erase(joined, '\n');
  EXPECT_EQ(joined, "Supercalifragilistic");
}

TEST(TextLayout, AlignmentOffsetsLinesInTheBox) {
  TextSettings s;
  s.fontSize = 20;
  const Vec2 box{300, 200};
  // The settings still have their default alignment here, which the checks for x and y of 0 show
  // to be the upper left. Its measured width and height then give the expected offsets for the
  // other two anchors.
  auto left = LayoutText(Fonts(), "Hello", s, box);
  s.alignment = TextAnchor::MiddleCenter;
  auto centre = LayoutText(Fonts(), "Hello", s, box);
  s.alignment = TextAnchor::LowerRight;
  auto right = LayoutText(Fonts(), "Hello", s, box);
  ASSERT_EQ(left.lines.size(), 1u);
  float w = left.lines[0].width, h = left.height;
  EXPECT_EQ(left.lines[0].x, 0);
  EXPECT_EQ(left.lines[0].y, 0);
  EXPECT_NEAR(centre.lines[0].x, (box.x - w) / 2, 0.5f);
  EXPECT_NEAR(centre.lines[0].y, (box.y - h) / 2, 0.5f);
  EXPECT_NEAR(right.lines[0].x, box.x - w, 0.5f);
  EXPECT_NEAR(right.lines[0].y, box.y - h, 0.5f);
  // Run positions already include the alignment offset. Code that adds the line's x to a run's x
  // would shift the text twice.
  EXPECT_NEAR(right.lines[0].runs[0].x, box.x - w, 0.5f);
}

TEST(TextLayout, BestFitShrinksLongTextAndKeepsShortTextLarge) {
  TextSettings s;
  s.bestFit = true;
  s.minSize = 8;
  s.maxSize = 60;
  const Vec2 box{200, 60};
  // The same settings serve both texts, so the chosen size, somewhere from 8 to 60, depends only
  // on how much text has to go into the 200 by 60 box.
  auto shortText = LayoutText(Fonts(), "Hi", s, box);
  auto longText = LayoutText(Fonts(), "A much longer sentence that has to shrink to fit in two lines or so", s, box);
  EXPECT_TRUE(shortText.fits);
  EXPECT_TRUE(longText.fits);
  EXPECT_GT(shortText.fontSize, longText.fontSize);
  EXPECT_LE(longText.height, box.y + 0.5f);
  // One size more would no longer fit: best fit is the largest that does.
  s.bestFit = false;
  // The short text got a larger size, so the long one stopped below maxSize. It is therefore the
  // box, not the upper limit, that rules out one size more.
  s.fontSize = longText.fontSize + 1;
  EXPECT_FALSE(LayoutText(Fonts(), "A much longer sentence that has to shrink to fit in two lines or so", s, box).fits);
}

TEST(TextLayout, TruncationDropsLinesBelowTheBox) {
  TextSettings s;
  s.fontSize = 20;
  s.truncateLines = true;
  // Four lines are asked for and two fit into a height of 50 at size 20. The result still reports
  // that it does not fit, so a caller can tell that text was dropped even though what remains is
  // inside the box.
  auto t = LayoutText(Fonts(), "one\ntwo\nthree\nfour", s, {200, 50});
  EXPECT_EQ(t.lines.size(), 2u);
  EXPECT_FALSE(t.fits);
}

TEST(TextLayout, RichRunsAndFallbackFacesSplitALine) {
  TextSettings s;
  s.fontSize = 20;
  // Size and colour change at the same place, so the two nested tags make one new run and not two:
  // "Coins " and "x2".
  auto t = LayoutText(Fonts(), "Coins <size=30><color=#FFD700FF>x2</color></size>", s, {400, 100});
  ASSERT_EQ(t.lines.size(), 1u);
  ASSERT_EQ(t.lines[0].runs.size(), 2u);
  const auto& big = t.lines[0].runs[1];
  EXPECT_EQ(big.size, 30);
  EXPECT_EQ(big.color, Color::FromRGBA8(255, 215, 0));
  EXPECT_GT(big.x, t.lines[0].runs[0].x);
  // Baselines line up: the smaller run sits lower in the line box.
  EXPECT_GT(t.lines[0].runs[0].y, big.y);

  // Skipped on machines without a Chinese, Japanese or Korean font, where there is no second face
  // to split on.
  if (Fonts().hasCjkFallback()) {
    auto mixed = LayoutText(Fonts(), "Level 关卡", s, {400, 100});
    ASSERT_EQ(mixed.lines[0].runs.size(), 2u);
    EXPECT_NE(mixed.lines[0].runs[0].face, mixed.lines[0].runs[1].face);
    // CJK breaks between characters with no spaces.
    auto narrow = LayoutText(Fonts(), "这是一个很长的中文句子没有空格", s, {80, 500});
    EXPECT_GT(narrow.lines.size(), 2u);
  }
  // Families whose files are installed are there by name; others fall back to the default.
  for (const char* f : {"Comfortaa", "Quicksand"}) {
    if (!Fonts().FindFile(std::string(f) + "-Regular.ttf").empty()) {
      EXPECT_TRUE(Fonts().HasFamily(f)) << f;
    }
  }
  // An empty family name asks for the default, so an unknown name must give the very same face.
  EXPECT_EQ(Fonts().FaceFor("NoSuchFamily", FontStyle::Normal), Fonts().FaceFor("", FontStyle::Normal));
  // Cyrillic and Vietnamese come from the Latin face itself.
  auto ru = LayoutText(Fonts(), "Привет Tiếng Việt", s, {400, 100});
  // A face change starts a new run, so a single run shows that no fallback face was used for
  // either script.
  ASSERT_EQ(ru.lines[0].runs.size(), 1u);
}

TEST(TextRenderer, DrawsCachedRunsDeterministically) {
  auto r = Renderer::Create({200, 80, true});
  ASSERT_TRUE(r);
  TextRenderer text(*r, Fonts());
  TextSettings s;
  s.fontSize = 24;
  s.color = Color{1, 1, 0, 1};
  auto draw = [&]() {
    r->Clear(Color::Black());
    ShapeBatch b(*r);
    text.DrawText(b, "Tale <b>Tap</b>", s, {10, 10, 180, 60});
  };
  draw();
  PixelImage first = r->ReadPixels();
  // The bold tag splits the text into "Tale " and "Tap", and each is cached as its own run.
  size_t runs = text.cachedRuns();
  EXPECT_EQ(runs, 2u);
  draw();
  EXPECT_EQ(text.cachedRuns(), runs);  // the second frame reuses the runs
  EXPECT_TRUE(r->ReadPixels() == first);
  int lit = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 200; ++x) {
      Rgba8 p = first.At(x, y);
      // The background is black, so a strong red value marks a text pixel. Faint edge pixels fall
      // below 128 and are not judged.
      if (p.r > 128) {
        ++lit;
        EXPECT_LT(p.b, 40);  // tinted yellow
        EXPECT_TRUE(x >= 10 && y >= 10) << x << "," << y;
      }
    }
  EXPECT_GT(lit, 100);
  // Nothing is drawn during these 130 frames, so the cached runs go unused long enough to be
  // dropped. Without that the cache would keep growing as texts change.
  for (int i = 0; i < 130; ++i) text.EndFrame();
  EXPECT_EQ(text.cachedRuns(), 0u);
}

}  // namespace
}  // namespace tt
