// The score format of the sound generator: what a score means, and that mistakes in one are caught
// with the line they are on instead of turning into wrong music.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tools/soundgen/score.h"

namespace tt::soundgen {
namespace {

const char* kScore = R"(# a test tune
name "tracks/test"
tempo 120
bars 2
chords C Am7
comp bass instrument=bass octave=2 pattern="1-..5..."
melody tune instrument=bell notes="E5:4 r:4 | G5:8
  C6:16"
drum kick pattern="x...o..."
)";

TEST(SoundgenScore, StatementsBecomeTimedNotes) {
  Score s = ParseScore(kScore, "test.score");
  EXPECT_EQ(s.name, "tracks/test");
  EXPECT_DOUBLE_EQ(s.lengthSeconds(), 4.0);  // 2 bars of 4 beats at 120 bpm
  ASSERT_EQ(s.parts.size(), 3u);
  const auto& bass = s.parts[0].notes;  // the pattern repeats every half bar
  ASSERT_EQ(bass.size(), 8u);
  EXPECT_EQ(bass[0].midi, 36);   // C2
  EXPECT_EQ(bass[0].steps, 2);   // held by '-'
  EXPECT_EQ(bass[1].midi, 43);   // the fifth, G2
  EXPECT_EQ(bass[4].step, 16);   // the second bar takes Am7
  EXPECT_EQ(bass[4].midi, 45);
  EXPECT_EQ(bass[5].midi, 52);
  const auto& tune = s.parts[1].notes;  // continued onto the indented line; rests take time
  ASSERT_EQ(tune.size(), 3u);
  EXPECT_EQ(tune[1].step, 8);
  EXPECT_EQ(tune[2].step, 16);
  EXPECT_EQ(tune[2].midi, 84);
  const auto& kick = s.parts[2].notes;
  ASSERT_EQ(kick.size(), 8u);
  EXPECT_LT(kick[1].velocity, kick[0].velocity);  // 'o' is a soft hit
}

TEST(SoundgenScore, NoteNames) {
  EXPECT_EQ(ParseNoteName("A4"), 69);
  EXPECT_EQ(ParseNoteName("C#5"), 73);
  EXPECT_EQ(ParseNoteName("Bb3"), 58);
  EXPECT_EQ(ParseNoteName("Cb4"), 59);
  EXPECT_EQ(ParseNoteName("B#3"), 60);
  EXPECT_EQ(ParseNoteName("H2"), -1);
  EXPECT_EQ(ParseNoteName("C"), -1);
  EXPECT_EQ(ParseNoteName("C4x"), -1);
}

TEST(SoundgenScore, MistakesNameTheirLine) {
  struct Case {
    const char* text;
    const char* expect;
  } cases[] = {
      {"name \"a\"\nchords C Xm\n", ":2: unknown chord Xm"},
      {"name \"a\"\nchords C\ncomp p instrument=pad pattern=\"1..\"\n", ":3: pattern of 3 steps"},
      {"name \"a\"\nbars 1\nmelody m instrument=bell notes=\"C5:12 D5:8\"\n", ":3: melody m runs past bar 1"},
      {"name \"a\"\ndrum kick pattern=\"x.y.\"\n", ":2: drum steps are x, o or ."},
      {"name \"../../etc/x\"\n", ":1: name must be a relative path"},
      {"name \"/tmp/x\"\n", ":1: name must be a relative path"},
      {"tempo 120\n", "has no name"},
      {"name \"a\"\ntempo fast\n", ":2: tempo=fast is not a number"},
      {"name \"a\"\ncomp p instrument=kazoo pattern=\"1\"\n", "unknown instrument kazoo"},
      {"name \"a\"\nmelody m notes=\"C5:2 \n", "unclosed quote"},
  };
  for (auto& c : cases) {
    try {
      ParseScore(c.text, "bad.score");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
    }
  }
}

TEST(SoundgenScore, RendersAnExactSeamlessLoopTheSameEveryTime) {
  Score s = ParseScore(kScore, "test.score");
  Buffer a = RenderScore(s, 7, 0.7f), b = RenderScore(s, 7, 0.7f);
  ASSERT_EQ(a.size(), static_cast<size_t>(4 * kRate));
  EXPECT_EQ(a.l, b.l);
  EXPECT_NEAR(a.Peak(), 0.7f, 1e-5);
  // The held C6 rings past the end and is folded onto the start, so the seam is continuous.
  EXPECT_GT(std::fabs(a.l[0]) + std::fabs(a.l[1]), 0.f);
  EXPECT_LT(std::fabs(a.l.back() - a.l.front()), 0.05f);
}

}  // namespace
}  // namespace tt::soundgen
