#pragma once
// A tiny score format for the music loops, one statement a line (indented lines continue the one
// above; '#' starts a comment):
//
//   name "Bgm/Bgm Gameplay 01"  where the loop is written, under the output folder, without .wav
//   tempo 112                 beats per minute; a bar is 4 beats of 4 steps (sixteenths)
//   bars 12                   length of the loop
//   swing 0.1                 delays every second sixteenth by this part of a step
//   reverb room=0.6 damp=0.4
//   chords C Am F G ...       one chord a bar: root, then m 7 m7 maj7 sus2 sus4 add9 dim
//   comp pad instrument=pad octave=4 gain=0.1 pattern="c---------------"
//   melody tune instrument=bell octave=0 gain=0.2 notes="E5:4 G5:2 r:2 | C6:8 ..."
//   drum kick pattern="x...x...x...x..."
//
// Part options: instrument, gain, pan (-1..1), send (reverb, 0..1), from and to (bars, 1-based),
// octave. A comp pattern has one character a step and repeats: 1 3 5 7 = chord tones, 8 = root an
// octave up, 0 = root an octave down, c = the whole chord, '-' holds the previous note, '.' rests.
// Melody notes are NAME:STEPS (E5:4, C#4:2, Bb3:8) or r:STEPS for a rest; '|' is decoration.
// Drum patterns: x a hit, o a soft one.
#include <string>
#include <utility>
#include <vector>

#include "tools/soundgen/instruments.h"
#include "tools/soundgen/synth.h"

namespace tt::soundgen {

struct ScoreNote {
  int step = 0;   // sixteenths from the loop start
  int steps = 1;  // held for
  int midi = 60;
  float velocity = 1.f;
};

struct ScorePart {
  std::string name;
  Instrument instrument = Instrument::Pad;
  float gain = 0.2f, pan = 0.f, send = 0.2f;
  std::vector<ScoreNote> notes;
};

struct Score {
  std::string name;
  double tempo = 100;
  int bars = 8;
  double swing = 0;
  double room = 0.6, damp = 0.4;
  std::vector<ScorePart> parts;

  double stepSeconds() const { return 60.0 / tempo / 4; }
  double lengthSeconds() const { return bars * 16 * stepSeconds(); }
};

// Throws std::runtime_error naming the line of the first mistake.
Score ParseScore(const std::string& text, const std::string& sourceName);

// The seamless loop, normalised to `peak`. With levels, each part's share of the loudness (RMS
// relative to the whole mix) is reported there, for balancing the parts of a score.
Buffer RenderScore(const Score& score, uint64_t seed, float peak,
                   std::vector<std::pair<std::string, float>>* levels = nullptr);

// "C#5" → 73; -1 when not a note name.
int ParseNoteName(const std::string& name);

}  // namespace tt::soundgen
