/*
 * Turns score text into timed notes, then into one stereo loop. The text is split into statements;
 * settings and chords take effect as they are read, while comp, melody and drum statements are set
 * aside and expanded once the whole text is known, so their position relative to the bars or
 * chords lines does not matter. Notes are timed in steps, and rendering converts them to seconds
 * with the tempo and swing. Each part is mixed dry and, where its send is above zero, into a
 * shared reverb input, and whatever rings past the loop end is folded back onto the start.
 */
#include "tools/soundgen/score.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <stdexcept>

namespace tt::soundgen {
namespace {

struct Chord {
  int root = 0;                // pitch class
  std::vector<int> intervals;  // from the root, ascending
};

// One logical line. `line` is where it begins, so a mistake on an indented continuation is
// reported at the statement's first line. A repeated option key keeps its last value.
struct Statement {
  int line = 0;
  std::string kind;
  std::vector<std::string> words;             // bare words after the kind
  std::map<std::string, std::string> options;  // key=value
};

[[noreturn]] void Fail(const std::string& source, int line, const std::string& what) {
  throw std::runtime_error(source + ":" + std::to_string(line) + ": " + what);
}

// Lines with comments removed and indented continuation lines joined to the statement above.
std::vector<Statement> Tokenize(const std::string& text, const std::string& source) {
  std::vector<std::pair<int, std::string>> lines;
  std::istringstream in(text);
  std::string raw;
  for (int n = 1; std::getline(in, raw); ++n) {
    // '#' opens a comment only at the start or after a space, so C#5 and F#m stay notes.
    for (size_t i = 0; i < raw.size(); ++i)
      if (raw[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(raw[i - 1])))) {
        raw.resize(i);
        break;
      }
    // Tested after the comment is cut, so a comment-only line counts as blank and neither ends a
    // statement nor fails as a stray continuation. Skipping blanks also guarantees that raw[0]
    // exists below.
    bool blank = raw.find_first_not_of(" \t\r") == std::string::npos;
    if (blank) continue;
    bool continues = std::isspace(static_cast<unsigned char>(raw[0]));
    if (continues && !lines.empty())
      lines.back().second += " " + raw;
    else if (continues)
      Fail(source, n, "an indented line continues nothing");
    else
      lines.emplace_back(n, raw);
  }
  std::vector<Statement> out;
  for (auto& [n, line] : lines) {
    Statement st;
    st.line = n;
    std::vector<std::string> tokens;
    std::string cur;
    bool quoted = false;
    for (char c : line) {
      // Quotes only switch off splitting at spaces and are dropped themselves, so notes="E5:4
      // G5:2" becomes the single token notes=E5:4 G5:2. They are matched over the joined line, so
      // a quoted value may span continuation lines.
      if (c == '"') {
        quoted = !quoted;
        continue;
      }
      if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
        if (!cur.empty()) tokens.push_back(std::move(cur)), cur.clear();
        continue;
      }
      cur += c;
    }
    if (quoted) Fail(source, n, "unclosed quote");
    if (!cur.empty()) tokens.push_back(cur);
    st.kind = tokens[0];
    for (size_t i = 1; i < tokens.size(); ++i) {
      auto eq = tokens[i].find('=');
      if (eq == std::string::npos)
        st.words.push_back(tokens[i]);
      else
        st.options[tokens[i].substr(0, eq)] = tokens[i].substr(eq + 1);
    }
    out.push_back(std::move(st));
  }
  return out;
}

// Reads a capital A to G and an optional # or b at position `at`, leaving `at` just past them so
// the caller can parse the rest. Otherwise it returns -1 and leaves `at` alone. The final wrap
// keeps the result in 0..11: Cb gives 0 - 1 = -1, then 11.
int PitchClass(const std::string& s, size_t& at) {
  static const int kBase[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (at >= s.size() || s[at] < 'A' || s[at] > 'G') return -1;
  int pc = kBase[s[at] - 'A'];
  ++at;
  if (at < s.size() && s[at] == '#') pc += 1, ++at;
  else if (at < s.size() && s[at] == 'b') pc -= 1, ++at;
  return (pc + 12) % 12;
}

// Everything after the root must match a listed quality exactly: F#m7 reads as root 6 plus "m7",
// and an unlisted ending yields nullopt. Each quality has at least three intervals, which the comp
// steps 3 and 5 rely on.
std::optional<Chord> ParseChord(const std::string& s) {
  size_t at = 0;
  int root = PitchClass(s, at);
  if (root < 0) return std::nullopt;
  static const std::map<std::string, std::vector<int>> kQualities = {
      {"", {0, 4, 7}},          {"m", {0, 3, 7}},         {"7", {0, 4, 7, 10}},  {"m7", {0, 3, 7, 10}},
      {"maj7", {0, 4, 7, 11}},  {"sus2", {0, 2, 7}},      {"sus4", {0, 5, 7}},   {"add9", {0, 4, 7, 14}},
      {"dim", {0, 3, 6}},       {"6", {0, 4, 7, 9}},      {"m6", {0, 3, 7, 9}},
  };
  auto it = kQualities.find(s.substr(at));
  if (it == kQualities.end()) return std::nullopt;
  return Chord{root, it->second};
}

// Both limits are inclusive. A missing key returns the fallback without a range check, so callers
// must pass one that fits.
double Number(const Statement& st, const std::string& key, double fallback, double lo, double hi,
              const std::string& source) {
  auto it = st.options.find(key);
  if (it == st.options.end()) return fallback;
  try {
    size_t used = 0;
    double v = std::stod(it->second, &used);
    // stod stops at the first character it cannot use, so `used` catches trailing text such as 4x.
    // The throw is caught just below, giving bad syntax and bad range the same message.
    if (used != it->second.size() || v < lo || v > hi) throw std::invalid_argument(key);
    return v;
  } catch (const std::exception&) {
    Fail(source, st.line, key + "=" + it->second + " is not a number in " + std::to_string(lo) + ".." +
                              std::to_string(hi));
  }
}

// The chord's notes near `centre`: of its inversions, the one whose middle lies closest, so
// chord changes move the voices by small steps.
std::vector<int> Voice(const Chord& chord, int centre) {
  std::vector<int> base;
  // Puts the root in centre-6..centre+5. The extra +12 and % are needed because C++ remainders can
  // be negative: for G (7) around 66, 7 - 60 = -53 leaves -5, then 7, so the root is 67.
  int root = centre - 6 + ((chord.root - (centre - 6)) % 12 + 12) % 12;
  for (int iv : chord.intervals) base.push_back(root + iv);
  std::vector<int> best;
  double bestDist = 1e9;
  // Inversion `inv` lifts the lowest `inv` notes an octave, and each is also tried an octave down.
  // For G around 66 the base 67 71 74 averages 70.7, while inversion 2 shifted down gives 67 71
  // 62, averages 66.7 and wins. On a tie the earlier candidate stays.
  for (size_t inv = 0; inv <= base.size(); ++inv) {
    for (int shift : {-12, 0}) {
      std::vector<int> v = base;
      for (size_t k = 0; k < inv; ++k) v[k] += 12;
      for (int& n : v) n += shift;
      double mean = 0;
      for (int n : v) mean += n;
      mean /= static_cast<double>(v.size());
      if (std::abs(mean - centre) < bestDist) bestDist = std::abs(mean - centre), best = v;
    }
  }
  return best;
}

}  // namespace

// MIDI numbering, where C4 is 12 * (4 + 1) + 0 = 60. Cb4 has pitch class 11 and its octave lowered
// by one, giving 59, just under C4; B#4 gives 72. The smallest result is 11, from Cb0, so -1
// cannot collide with a note.
int ParseNoteName(const std::string& name) {
  size_t at = 0;
  int pc = PitchClass(name, at);
  if (pc < 0 || at >= name.size()) return -1;
  // Cb and B# belong to the neighbouring octave.
  int octaveFix = name[0] == 'C' && at > 1 && name[1] == 'b' ? -1 : name[0] == 'B' && at > 1 && name[1] == '#' ? 1 : 0;
  try {
    size_t used = 0;
    int octave = std::stoi(name.substr(at), &used);
    if (used != name.size() - at || octave < 0 || octave > 8) return -1;
    return 12 * (octave + 1 + octaveFix) + pc;
  } catch (const std::exception&) {
    return -1;
  }
}

Score ParseScore(const std::string& text, const std::string& source) {
  Score score;
  std::vector<Chord> chords;
  std::vector<Statement> parts;
  for (auto& st : Tokenize(text, source)) {
    if (st.kind == "tempo" || st.kind == "bars" || st.kind == "swing") {
      if (st.words.size() != 1) Fail(source, st.line, st.kind + " takes one number");
      // The bare word is copied in as an option so that Number can apply its usual parsing and
      // range check. A fractional bar count is cut to a whole number.
      Statement as = st;
      as.options[st.kind] = st.words[0];
      if (st.kind == "tempo") score.tempo = Number(as, "tempo", 100, 30, 300, source);
      if (st.kind == "bars") score.bars = static_cast<int>(Number(as, "bars", 8, 1, 64, source));
      if (st.kind == "swing") score.swing = Number(as, "swing", 0, 0, 0.5, source);
    } else if (st.kind == "name") {
      if (st.words.size() != 1) Fail(source, st.line, "name takes one quoted path");
      score.name = st.words[0];
      // Written under the output folder: a plain relative path, nothing that climbs out of it.
      bool safe = !score.name.empty() && score.name[0] != '/' && score.name.find("..") == std::string::npos &&
                  score.name.find('\\') == std::string::npos;
      if (!safe) Fail(source, st.line, "name must be a relative path inside the output folder");
    } else if (st.kind == "reverb") {
      // The current value is the fallback, so an omitted key leaves its setting unchanged.
      score.room = Number(st, "room", score.room, 0, 1, source);
      score.damp = Number(st, "damp", score.damp, 0, 1, source);
    } else if (st.kind == "chords") {
      // Several chords statements add up to one list; '|' is skipped and takes no bar.
      for (auto& w : st.words) {
        if (w == "|") continue;
        auto c = ParseChord(w);
        if (!c) Fail(source, st.line, "unknown chord " + w);
        chords.push_back(*c);
      }
    } else if (st.kind == "comp" || st.kind == "melody" || st.kind == "drum") {
      parts.push_back(st);
    } else {
      Fail(source, st.line, "unknown statement " + st.kind);
    }
  }
  if (score.name.empty()) Fail(source, 1, "the score has no name \"...\" line");
  for (auto& st : parts) {
    if (st.words.empty()) Fail(source, st.line, st.kind + " needs a name");
    ScorePart part;
    part.name = st.words[0];
    // Without an instrument option the part's own name is looked up, which is why "drum kick" is
    // enough.
    std::string inst = st.options.count("instrument") ? st.options.at("instrument") : part.name;
    auto instrument = InstrumentByName(inst);
    if (!instrument) Fail(source, st.line, "unknown instrument " + inst);
    part.instrument = *instrument;
    part.gain = static_cast<float>(Number(st, "gain", 0.2, 0, 2, source));
    part.pan = static_cast<float>(Number(st, "pan", 0, -1, 1, source));
    part.send = static_cast<float>(Number(st, "send", st.kind == "drum" ? 0.08 : 0.25, 0, 1, source));
    // Turns 1-based inclusive bars into a half-open step range: from=3 to=4 gives 2 and 4, so
    // steps 32 up to but not including 64. The lower limit for `to`, from + 1, is the bar number
    // as written, so a part covers at least one bar.
    int from = static_cast<int>(Number(st, "from", 1, 1, score.bars, source)) - 1;
    int to = static_cast<int>(Number(st, "to", score.bars, from + 1, score.bars, source));
    // For a melody this transposes the written notes, 0 meaning as written; for comp it is the
    // octave that holds the chord root. Drum notes ignore it.
    int octave = static_cast<int>(Number(st, "octave", st.kind == "melody" ? 0 : 4, -3, 8, source));
    const int first = from * 16, end = to * 16;

    if (st.kind == "melody") {
      if (!st.options.count("notes")) Fail(source, st.line, "melody needs notes=\"...\"");
      int repeat = static_cast<int>(Number(st, "repeat", 1, 1, 64, source));
      std::vector<std::string> tokens;
      std::istringstream words(st.options.at("notes"));
      for (std::string w; words >> w;)
        if (w != "|") tokens.push_back(w);
      // One cursor runs through all repeats, so each repeat begins where the last one ended, not
      // at the next bar line.
      int step = first;
      for (int r = 0; r < repeat; ++r)
        for (auto& tok : tokens) {
          // A missing colon and an unreadable count both leave steps at 0 and end in the same
          // error.
          auto colon = tok.find(':');
          int steps = 0;
          try {
            steps = colon == std::string::npos ? 0 : std::stoi(tok.substr(colon + 1));
          } catch (const std::exception&) {
          }
          if (steps <= 0) Fail(source, st.line, "note " + tok + " needs :STEPS");
          std::string name = tok.substr(0, colon);
          if (name != "r") {
            int midi = ParseNoteName(name);
            if (midi < 0) Fail(source, st.line, "unknown note " + name);
            part.notes.push_back({step, steps, midi + 12 * octave, step % 4 == 0 ? 1.f : 0.88f});
          }
          // Rests only move the cursor. The check after the loop uses its final position, so the
          // last note must also end within the range; a shorter melody leaves silence.
          step += steps;
        }
      if (step > end) Fail(source, st.line, "melody " + part.name + " runs past bar " + std::to_string(to));
    } else {
      // An empty pattern has to stop here because its length is a divisor below.
      if (!st.options.count("pattern") || st.options.at("pattern").empty())
        Fail(source, st.line, st.kind + " needs pattern=\"...\"");
      const std::string& pat = st.options.at("pattern");
      // Parts are expanded after all the text is read, so this fires only when the score has no
      // chords at all. It also keeps the modulo by chords.size() below from dividing by zero.
      if (st.kind == "comp" && chords.empty()) Fail(source, st.line, "comp before any chords");
      const int n = static_cast<int>(pat.size());
      // Patterns line up with bars: a length that does not would drift across them (a typo).
      if (16 % n != 0 && n % 16 != 0)
        Fail(source, st.line, "pattern of " + std::to_string(n) + " steps does not fit 16-step bars");
      for (int step = first; step < end; ++step) {
        char c = pat[(step - first) % n];
        if (c == '.' || c == '-') continue;
        // The hold looks ahead through the repeating pattern and may cross bar lines, but stops at
        // the part's end. In "1-.-" the 1 lasts 2 steps, and the last '-' follows a rest and stays
        // silent.
        int hold = 1;
        while (step + hold < end && pat[(step - first + hold) % n] == '-') ++hold;
        // Beats are strongest, the eighths between them softer, the other sixteenths softest. A
        // soft drum hit on step 2 gets 0.5 * 0.9 = 0.45.
        float accent = step % 4 == 0 ? 1.f : step % 2 == 0 ? 0.9f : 0.8f;
        if (st.kind == "drum") {
          if (c != 'x' && c != 'o') Fail(source, st.line, std::string("drum steps are x, o or . (not ") + c + ")");
          part.notes.push_back({step, 1, 60, (c == 'x' ? 1.f : 0.5f) * accent});
          continue;
        }
        // Chords follow the bar counted from the loop start, not from the part's first bar, and
        // cycle when they run out: with 4 chords, bar 6 has index 5 and takes the second. A held
        // note keeps the chord of the bar it started in.
        const Chord& chord = chords[static_cast<size_t>(step / 16) % chords.size()];
        int root = 12 * (octave + 1) + chord.root;
        auto tone = [&](int i) { return root + (i < static_cast<int>(chord.intervals.size()) ? chord.intervals[i] : 12); };
        std::vector<int> notes;
        switch (c) {
          case '1': notes = {root}; break;
          case '3': notes = {tone(1)}; break;
          case '5': notes = {tone(2)}; break;
          // Plays the chord's fourth tone whatever it is, 9 semitones up for a 6 chord or 14 for
          // add9. A triad has none and gets a minor seventh, 10.
          case '7': notes = {chord.intervals.size() > 3 ? tone(3) : root + 10}; break;
          case '8': notes = {root + 12}; break;
          case '0': notes = {root - 12}; break;
          // The centre depends on the octave alone, 66 for octave 4, and not on the chord's root;
          // that keeps successive chords close together.
          case 'c': notes = Voice(chord, 12 * (octave + 1) + 6); break;
          default: Fail(source, st.line, std::string("unknown comp step ") + c);
        }
        for (int m : notes) part.notes.push_back({step, hold, m, accent});
      }
    }
    score.parts.push_back(std::move(part));
  }
  return score;
}

namespace {
// Averages over both channels, hence the 2; an empty buffer gives 0 instead of dividing by zero.
float Rms(const Buffer& b) {
  double sum = 0;
  for (size_t i = 0; i < b.size(); ++i) sum += b.l[i] * b.l[i] + b.r[i] * b.r[i];
  return b.size() ? static_cast<float>(std::sqrt(sum / (2.0 * static_cast<double>(b.size())))) : 0.f;
}
}  // namespace

Buffer RenderScore(const Score& score, uint64_t seed, float peak,
                   std::vector<std::pair<std::string, float>>* levels) {
  const double step = score.stepSeconds();
  const size_t loop = Samples(score.lengthSeconds());
  Buffer mix(loop), send(loop);
  uint64_t partSeed = seed;
  std::vector<float> partRms;
  for (const auto& part : score.parts) {
    // Each part has its own generator, seeded by its position, so editing one part's notes leaves
    // the random draws of the others unchanged. Reordering parts does change them.
    Rng rng(++partSeed * 7919);
    Buffer solo(levels ? loop : 0);
    const bool sustained = part.instrument == Instrument::Pad;
    for (const auto& n : part.notes) {
      // At tempo 100 a step is 0.15 s, so with swing 0.1 step 3 starts at 0.45 + 0.015 = 0.465 s.
      // Only the start moves; the gate keeps its length.
      double start = n.step * step + (n.step % 2 ? score.swing * step : 0);
      // Slightly detached notes breathe; pads are tied so chords do not pump.
      double gate = n.steps * step * (sustained ? 1.0 : 0.9);
      // A touch of velocity variation, so repeated notes are not machine-identical.
      float vel = n.velocity * static_cast<float>(rng.Range(0.92, 1.0));
      auto note = RenderNote(part.instrument, NoteHz(n.midi), gate, vel, rng);
      size_t at = Samples(start);
      mix.AddMono(note, at, part.gain, part.pan);
      if (part.send > 0) send.AddMono(note, at, part.gain * part.send, part.pan);
      if (levels) solo.AddMono(note, at, part.gain, part.pan);
    }
    if (levels) partRms.push_back(Rms(solo));
  }
  Buffer wet = Reverb(send, score.room, score.damp);
  mix.Add(wet, 0, 1.f);
  // A gentle high-pass removes the DC the saturating bass leaves; done before folding, so its
  // state wraps with everything else.
  OnePole dcL(20), dcR(20);
  for (size_t i = 0; i < mix.size(); ++i) mix.l[i] = dcL.High(mix.l[i]), mix.r[i] = dcR.High(mix.r[i]);
  mix.FoldLoop(loop);
  // Taken before Normalize, while the mix is still on the same scale as the solo buffers. Those
  // hold dry notes only, whereas the total includes the reverb.
  if (levels) {
    float total = Rms(mix);
    for (size_t i = 0; i < score.parts.size(); ++i) levels->emplace_back(score.parts[i].name, partRms[i] / total);
  }
  // Has to follow the fold, which adds the tail to the start and can raise the peak.
  mix.Normalize(peak);
  return mix;
}

}  // namespace tt::soundgen
