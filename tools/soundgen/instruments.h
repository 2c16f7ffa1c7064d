#pragma once
// The generator's instruments. Each renders one mono note, release tail included, so a score or a
// sound effect places notes like samples.
#include <optional>
#include <string_view>
#include <vector>

#include "tools/soundgen/synth.h"

namespace tt::soundgen {

enum class Instrument {
  Pad,      // soft detuned saws through a low-pass, slow swell
  Bass,     // round triangle and sine, a little grit
  Pluck,    // plucked string (Karplus-Strong)
  Bell,     // FM bell, inharmonic partials
  EPiano,   // FM electric piano
  Marimba,  // struck bar
  Lead,     // soft triangle lead with delayed vibrato
  Brass,    // saw with an opening filter, for fanfares
  Kick,
  Snare,
  Hat,
  Shaker,
  Clap,
  Wood,     // wood block: ticks of clocks and wheels
};

std::optional<Instrument> InstrumentByName(std::string_view name);

// hz is ignored by the unpitched drums; gate is how long the note is held; rng seeds the noise.
std::vector<float> RenderNote(Instrument inst, double hz, double gate, float velocity, Rng& rng);

}  // namespace tt::soundgen
