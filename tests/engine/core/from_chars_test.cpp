// The browser build parses and prints decimals without std::from_chars/to_chars; its path must
// accept and refuse the same texts, and print texts that read back, as the desktop's does.
#include "engine/core/from_chars.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace tt {
namespace {

// Only whole-text success is compared, so the two paths may differ in where they stop inside a
// refused text.
TEST(FromCharsTest, StrtodPathAcceptsAndRefusesWhatFromCharsDoes) {
  // "3.4028236e38" fits a double but rounds past the largest float, so the double run accepts it
  // and the float run refuses it.
  const char* cases[] = {"1.5",  "-2",     "0",    "1e3",   "2.5e-3", "+1",   " 1",  "",      "abc", "1.5abc",
                         "1e400", "-1e400", "1e-400", "inf", "-inf",   "nan",  "0x10", ".5",    "5.",  "-",
                         "1e",    "3.4028236e38"};
  for (const char* text : cases) {
    for (int kind = 0; kind < 2; ++kind) {
      SCOPED_TRACE(std::string(text) + (kind ? " as float" : " as double"));
      const char* end = text + std::strlen(text);
      auto check = [&](auto zero) {
        decltype(zero) expected = 7, got = 7;
        auto want = std::from_chars(text, end, expected);
        auto have = FromCharsByStrtod(text, end, got);
        // "1.5abc" parses without an error but stops at the 'a', so it counts as refused.
        const bool wantWhole = want.ec == std::errc() && want.ptr == end;
        const bool haveWhole = have.ec == std::errc() && have.ptr == end;
        EXPECT_EQ(wantWhole, haveWhole);
        // NaN never equals itself, so for "nan" only acceptance is compared.
        if (wantWhole && haveWhole && !std::isnan(expected)) EXPECT_EQ(expected, got);
        // strtod turns 1e400 into infinity, and that must not pass for a successful parse.
        if (want.ec == std::errc::result_out_of_range) EXPECT_NE(have.ec, std::errc());
      };
      if (kind) check(0.0f);
      else check(0.0);
    }
  }
}

TEST(FromCharsTest, PrintfPathWritesTextsThatReadBackExactly) {
  for (double v : {0.0, 1.0, 0.1, -2.5, 1.0 / 3.0, 1e300, 5e-324, 123456789.125,
                   std::numeric_limits<double>::max()}) {
    const std::string text = ShortestTextByPrintf(v);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
    // The printf text may be up to four characters longer than the shortest one.
    EXPECT_LE(text.size(), ShortestText(v).size() + 4) << text << " against " << ShortestText(v);
  }
  // Printing 17 digits would give 0.10000000000000001, which reads back exactly but is not the
  // text wanted here.
  EXPECT_EQ(ShortestTextByPrintf(0.1), "0.1");
  EXPECT_EQ(ShortestTextByPrintf(-2.5), "-2.5");
}

}  // namespace
}  // namespace tt
