#pragma once
// The game's sound effects, each a small recipe of notes and shaped noise.
#include <functional>
#include <string>
#include <vector>

#include "tools/soundgen/synth.h"

namespace tt::soundgen {

struct EffectRecipe {
  std::string name;  // the name the game plays it by, e.g. "sfx_click"
  float peak;        // loudness it is normalised to (crowds sit lower than cues)
  std::function<Buffer()> make;
};

const std::vector<EffectRecipe>& Effects();
// Quiet seamless loops for a level's background, named with their folder ("Ambience/amb_park").
const std::vector<EffectRecipe>& Ambiences();

}  // namespace tt::soundgen
