/*
 * Synthesises single notes sample by sample into mono float buffers. RenderNote picks a voice
 * function from the Instrument, then closes the tail and applies velocity, so the voices carry no
 * loudness or final fade of their own. Oscillators, filters and phases live only for one call; the
 * one thing that outlasts it is the caller's Rng. Pad, Pluck and the noise drums draw from it, so
 * with a shared Rng the order of notes changes how later ones sound.
 */
#include "tools/soundgen/instruments.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tt::soundgen {
namespace {

using Mono = std::vector<float>;

Mono Pad(double hz, double gate, Rng& rng) {
  Adsr env{0.35, 0.6, 0.8, 0.9};
  Mono out(Samples(env.Length(gate)));
  // Three saws a few cents apart beat slowly against each other: the chorus of a string pad.
  std::array<Osc, 3> saws = {Osc(Osc::Saw, rng.Uniform()), Osc(Osc::Saw, rng.Uniform()), Osc(Osc::Saw, rng.Uniform())};
  // At 440 Hz the outer saws run at about 441.8 and 438.3 Hz, so they beat against the middle one
  // a little under twice a second.
  constexpr std::array<double, 3> kDetune = {1.0, 1.0041, 0.9962};
  Osc sub(Osc::Sine);
  Svf lp;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    float e = env.At(t, gate);
    // The cutoff follows the envelope in steps of 32 samples, from 700 Hz up to 1600 when e is 1.
    // Since i = 0 passes the test, the filter is set before its first Run.
    if (i % 32 == 0) lp.Set(700 + 900 * e, 0.7);
    float x = 0;
    for (size_t k = 0; k < saws.size(); ++k) x += saws[k].Next(hz * kDetune[k]);
    lp.Run(x / 3);
    // The sine plays at hz itself, not an octave below, and bypasses the filter, so the
    // fundamental stays firm while the cutoff is low.
    out[i] = (lp.low + 0.3f * sub.Next(hz)) * e;
  }
  return out;
}

Mono Bass(double hz, double gate) {
  Adsr env{0.006, 0.25, 0.55, 0.07};
  Mono out(Samples(env.Length(gate)));
  Osc tri(Osc::Triangle), sine(Osc::Sine);
  OnePole lp(1100);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    float x = 0.7f * tri.Next(hz) + 0.6f * sine.Next(hz);
    x = std::tanh(1.6f * x);  // soft saturation gives the bass presence on small speakers
    // Filtering after the tanh also softens the harmonics that the saturation adds.
    out[i] = lp.Low(x) * env.At(t, gate);
  }
  return out;
}

Mono Pluck(double hz, double gate, Rng& rng) {
  // Short notes get the same minimum room: a gate of 0.1 s gives 0.25 + 0.9 = 1.15 s.
  double len = std::max(gate, 0.25) + 0.9;
  Mono out(Samples(len));
  // The delay line holds one cycle in whole samples, so hz must be above zero and high notes are
  // tuned in coarser steps. At least two slots are needed for `next` to differ from `at`.
  size_t period = std::max<size_t>(2, static_cast<size_t>(std::lround(kRate / hz)));
  std::vector<float> line(period);
  OnePole soft(4000);
  for (auto& v : line) v = soft.Low(rng.Noise());  // a softened excitation: less harsh pick
  // Higher notes lose more per pass: 440 Hz gives 0.9938, and from 2000 Hz up it stays at 0.986.
  float damping = 0.996f - static_cast<float>(std::min(0.01, hz / 200000));
  size_t at = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    size_t next = (at + 1) % period;
    float v = line[at];
    // Averaging neighbours is a low-pass inside the loop, so the highs die first, as on a string.
    // line[next] still holds the previous round's value here, because it is overwritten only in
    // the next step.
    line[at] = damping * 0.5f * (v + line[next]);
    at = next;
    double t = static_cast<double>(i) / kRate;
    // Released notes are muted quickly, as a player's hand would.
    float mute = t < gate ? 1.f : Decay(t - gate, 0.08);
    out[i] = v * mute * 1.4f;
  }
  return out;
}

// Two-operator FM: a modulator at `ratio` × hz bends a sine carrier; the index sets brightness.
Mono Fm(double hz, double gate, double ratio, double index, double indexDecay, Adsr env, double ampDecay) {
  Mono out(Samples(env.Length(gate)));
  double pc = 0, pm = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // The note starts bright and settles towards a plain sine: the bell's index of 2.2 is down to
    // about 0.81 after 0.25 s.
    double idx = index * std::exp(-t / indexDecay);
    double m = std::sin(2 * kPi * pm) * idx;
    out[i] = static_cast<float>(std::sin(2 * kPi * pc + m)) * env.At(t, gate) * Decay(t, ampDecay);
    pc += hz / kRate;
    pm += hz * ratio / kRate;
    // Dropping whole cycles leaves the sines unchanged and keeps the phases small and precise.
    // Each phase wraps by itself; deriving pm from the wrapped pc would make it jump for a ratio
    // such as 3.5.
    pc -= std::floor(pc), pm -= std::floor(pm);
  }
  return out;
}

Mono Marimba(double hz, double gate) {
  // Higher bars ring shorter, as real ones do.
  double decay = 0.4 * std::sqrt(std::clamp(330 / hz, 0.3, 1.5));
  // Five decay times take the fundamental below 1% of its start. The gate only lengthens the
  // buffer and never damps the bar: at 330 Hz, a gate of 0.5 s gives 0.5 + 5 × 0.4 = 2.5 s.
  Mono out(Samples(std::max(gate, 0.05) + 5 * decay));
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double x = std::sin(2 * kPi * hz * t) * std::exp(-t / decay) +
               0.35 * std::sin(2 * kPi * hz * 3.93 * t) * std::exp(-t / 0.06) +
               0.12 * std::sin(2 * kPi * hz * 9.2 * t) * std::exp(-t / 0.015);
    double attack = std::min(1.0, t / 0.002);  // a 2 ms rise keeps the mallet from clicking
    out[i] = static_cast<float>(x * attack);
  }
  return out;
}

Mono Lead(double hz, double gate) {
  Adsr env{0.02, 0.2, 0.75, 0.18};
  Mono out(Samples(env.Length(gate)));
  Osc tri(Osc::Triangle), sq(Osc::Square);
  OnePole lp(2800);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // Vibrato is absent until 0.15 s and reaches full depth at 0.35 s, then sways the pitch by
    // 0.4%, or about 1.8 Hz either way at 440 Hz.
    double vib = 1 + 0.004 * std::sin(2 * kPi * 5.5 * t) * std::min(1.0, std::max(0.0, (t - 0.15) / 0.2));
    float x = 0.8f * tri.Next(hz * vib) + 0.15f * sq.Next(hz * vib);
    out[i] = lp.Low(x) * env.At(t, gate);
  }
  return out;
}

Mono Brass(double hz, double gate) {
  Adsr env{0.03, 0.3, 0.7, 0.2};
  Mono out(Samples(env.Length(gate)));
  Osc a(Osc::Saw), b(Osc::Saw, 0.3);
  Svf lp;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    float e = env.At(t, gate);
    // The cutoff scales with the pitch, so high and low notes keep a similar colour. At 440 Hz it
    // starts at 1730 Hz with e at 0, and once the burst has died away it rests near 861 Hz with e
    // at 0.7.
    if (i % 16 == 0) lp.Set(hz * (1.5 + 5 * std::exp(-t / 0.15)) * (0.5 + 0.5 * e) + 300, 1.2);
    lp.Run(0.5f * (a.Next(hz) + b.Next(hz * 1.003)));
    out[i] = lp.low * e;
  }
  return out;
}

// A wood block: two inharmonic partials that die within a few tens of milliseconds.
Mono Wood(double hz) {
  // The length is fixed, whatever the gate: 0.15 s is six time constants of the slower partial.
  Mono out(Samples(0.15));
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double x = std::sin(2 * kPi * hz * t) * std::exp(-t / 0.025) + 0.4 * std::sin(2 * kPi * hz * 2.76 * t) * std::exp(-t / 0.01);
    out[i] = static_cast<float>(x * std::min(1.0, t / 0.0008));
  }
  return out;
}

Mono Kick() {
  Mono out(Samples(0.8));
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double f = 55 + 120 * std::exp(-t / 0.025);  // the falling pitch is what makes it a kick
    // Phase is summed step by step because f changes; sin(2π·f·t) with a moving f would give the
    // wrong pitch. The sweep starts at 175 Hz and is near 99 Hz after 25 ms.
    phase += f / kRate;
    out[i] = static_cast<float>(std::sin(2 * kPi * phase) * std::exp(-t / 0.11) * std::min(1.0, t / 0.001));
  }
  return out;
}

// Band-passed noise shared by the snare, clap and shaker. `seconds` only sets the buffer length,
// while `decay` shapes the sound, so the first should be several times the second.
Mono Noise(double seconds, double decay, double centreHz, double q, Rng& rng, double attack = 0.001) {
  Mono out(Samples(seconds));
  Svf bp;
  bp.Set(centreHz, q);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    bp.Run(rng.Noise());
    out[i] = bp.band * Decay(t, decay) * static_cast<float>(std::min(1.0, t / attack));
  }
  return out;
}

Mono Snare(Rng& rng) {
  Mono out = Noise(0.5, 0.09, 3200, 0.8, rng);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // Mixes a fixed 185 Hz tone into the noise in place; it fades sooner than the noise and gives
    // the drum its body.
    out[i] = 0.8f * out[i] + 0.5f * static_cast<float>(std::sin(2 * kPi * 185 * t) * std::exp(-t / 0.05));
  }
  return out;
}

Mono Hat(Rng& rng) {
  Mono out(Samples(0.12));
  OnePole hp(7000);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    out[i] = hp.High(rng.Noise()) * Decay(t, 0.025) * static_cast<float>(std::min(1.0, t / 0.0005));
  }
  return out;
}

Mono Clap(Rng& rng) {
  // A clap is a few hands a few milliseconds apart: three short bursts, then the room.
  Mono out(Samples(0.3));
  // The first two bursts use the 6 ms decay; only the one at 23 ms fails the 0.02 test and gets 70
  // ms, which forms the tail.
  for (double offset : {0.0, 0.011, 0.023}) {
    Mono burst = Noise(0.25, offset < 0.02 ? 0.006 : 0.07, 1300, 1.2, rng);
    size_t at = Samples(offset);
    // The last burst ends at 0.273 s, inside the 0.3 s buffer; the bound matters once an offset
    // passes 50 ms.
    for (size_t i = 0; i + at < out.size() && i < burst.size(); ++i) out[i + at] += burst[i];
  }
  return out;
}

}  // namespace

// Matches the whole name, case included, and gives nullopt for an unknown one. A new instrument
// needs an entry here and a case in RenderNote.
std::optional<Instrument> InstrumentByName(std::string_view name) {
  static constexpr std::pair<std::string_view, Instrument> kNames[] = {
      {"pad", Instrument::Pad},     {"bass", Instrument::Bass},       {"pluck", Instrument::Pluck},
      {"bell", Instrument::Bell},   {"epiano", Instrument::EPiano},   {"marimba", Instrument::Marimba},
      {"lead", Instrument::Lead},   {"brass", Instrument::Brass},     {"kick", Instrument::Kick},
      {"snare", Instrument::Snare}, {"hat", Instrument::Hat},         {"shaker", Instrument::Shaker},
      {"clap", Instrument::Clap},   {"wood", Instrument::Wood},
  };
  for (auto& [n, i] : kNames)
    if (n == name) return i;
  return std::nullopt;
}

std::vector<float> RenderNote(Instrument inst, double hz, double gate, float velocity, Rng& rng) {
  // Stays empty if no case matches; the fade length is then 0, both loops are skipped and an empty
  // note is returned.
  Mono out;
  switch (inst) {
    case Instrument::Pad: out = Pad(hz, gate, rng); break;
    case Instrument::Bass: out = Bass(hz, gate); break;
    case Instrument::Pluck: out = Pluck(hz, gate, rng); break;
    // With a ratio of 3.5 the sidebands fall between the harmonics: at 440 Hz the first pair is at
    // 1980 and 1100 Hz. The electric piano's ratio of 1.0 keeps them on multiples of hz.
    case Instrument::Bell: out = Fm(hz, gate, 3.5, 2.2, 0.25, Adsr{0.002, 0.1, 1.0, 0.6}, 0.9); break;
    case Instrument::EPiano: out = Fm(hz, gate, 1.0, 1.6, 0.4, Adsr{0.003, 0.2, 1.0, 0.35}, 1.4); break;
    case Instrument::Marimba: out = Marimba(hz, gate); break;
    case Instrument::Lead: out = Lead(hz, gate); break;
    case Instrument::Brass: out = Brass(hz, gate); break;
    case Instrument::Kick: out = Kick(); break;
    case Instrument::Snare: out = Snare(rng); break;
    case Instrument::Hat: out = Hat(rng); break;
    case Instrument::Shaker: out = Noise(0.2, 0.03, 6500, 1.5, rng, 0.012); break;
    case Instrument::Wood: out = Wood(hz); break;
    case Instrument::Clap: out = Clap(rng); break;
  }
  // Every note closes with a 5 ms fade, so none is ever cut off with a click.
  const size_t fade = std::min(out.size(), Samples(0.005));
  // Runs backwards from the end: i = 0 multiplies the last sample by exactly 0, and the gain
  // climbs towards 1 further in.
  for (size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
  for (auto& v : out) v *= velocity;
  return out;
}

}  // namespace tt::soundgen
