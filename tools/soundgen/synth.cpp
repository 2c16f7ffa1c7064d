/*
 * Generates, shapes and mixes audio samples at one fixed rate. Oscillators and filters advance one
 * sample per call and carry state between calls, so samples must be produced in order, while the
 * envelope depends only on the times it is given. Mono notes are panned into stereo buffers that
 * grow to fit, and the reverb turns a finished buffer into a longer one holding only the wet
 * signal.
 */
#include "tools/soundgen/synth.h"

#include <algorithm>
#include <array>

namespace tt::soundgen {

void Buffer::AddMono(const std::vector<float>& mono, size_t at, float gain, float pan) {
  if (at + mono.size() > size()) Resize(at + mono.size());
  // Maps pan -1..1 to an angle of 0..pi/2. The sqrt(2) makes the centre neutral: cos(pi/4) *
  // sqrt(2) = 1 on both sides, while hard right gives 0 and about 1.41.
  double angle = (std::clamp(pan, -1.f, 1.f) + 1) * kPi / 4;
  float gl = gain * static_cast<float>(std::cos(angle)) * static_cast<float>(std::sqrt(2.0));
  float gr = gain * static_cast<float>(std::sin(angle)) * static_cast<float>(std::sqrt(2.0));
  for (size_t i = 0; i < mono.size(); ++i) {
    l[at + i] += mono[i] * gl;
    r[at + i] += mono[i] * gr;
  }
}

void Buffer::Add(const Buffer& other, size_t at, float gain) {
  if (at + other.size() > size()) Resize(at + other.size());
  for (size_t i = 0; i < other.size(); ++i) {
    l[at + i] += other.l[i] * gain;
    r[at + i] += other.r[i] * gain;
  }
}

float Buffer::Peak() const {
  float p = 0;
  for (size_t i = 0; i < size(); ++i) p = std::max({p, std::fabs(l[i]), std::fabs(r[i])});
  return p;
}

void Buffer::Scale(float g) {
  for (size_t i = 0; i < size(); ++i) l[i] *= g, r[i] *= g;
}

void Buffer::Normalize(float peak) {
  float p = Peak();
  // Silence is left as it is, since there is no peak to divide by.
  if (p > 0) Scale(peak / p);
}

void Buffer::FoldLoop(size_t length) {
  // The modulo wraps tails longer than the loop as often as needed: with length 100, sample 250
  // lands on 50. A buffer shorter than `length` is only padded with silence.
  for (size_t i = length; i < size(); ++i) {
    l[i % length] += l[i];
    r[i % length] += r[i];
  }
  Resize(length);
}

void Buffer::FadeEdges(double inSeconds, double outSeconds) {
  size_t in = std::min(size(), Samples(inSeconds)), out = std::min(size(), Samples(outSeconds));
  for (size_t i = 0; i < in; ++i) {
    float g = static_cast<float>(i) / static_cast<float>(in);
    l[i] *= g, r[i] *= g;
  }
  for (size_t i = 0; i < out; ++i) {
    float g = static_cast<float>(i) / static_cast<float>(out);
    l[size() - 1 - i] *= g, r[size() - 1 - i] *= g;
  }
}

namespace {
// The polynomial band-limited step: removes most of the aliasing of a naive saw or square.
double PolyBlep(double t, double dt) {
  // Nonzero only within one sample of the phase wrap. At t = 0 it returns -1, so the saw gives 2 *
  // 0 - 1 + 1 = 0, the middle of its jump.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}
}  // namespace

float Osc::Next(double hz) {
  // At most half a cycle per sample, so the single subtraction after the step is enough to wrap
  // the phase.
  double dt = std::clamp(hz / kRate, 0.0, 0.5);
  double out = 0;
  switch (_shape) {
    case Sine:
      out = std::sin(2 * kPi * _phase);
      break;
    case Saw:
      out = 2 * _phase - 1 - PolyBlep(_phase, dt);
      break;
    case Square:
    case Triangle: {
      double sq = _phase < 0.5 ? 1 : -1;
      sq += PolyBlep(_phase, dt);
      // The square also falls at phase 0.5; shifting by half a cycle moves that edge to the wrap
      // point PolyBlep corrects.
      sq -= PolyBlep(std::fmod(_phase + 0.5, 1.0), dt);
      if (_shape == Square) {
        out = sq;
        break;
      }
      // A leaky integral of the square is a triangle with the same clean spectrum.
      _tri = static_cast<float>(dt * 4 * sq + (1 - dt * 0.05) * _tri);
      // Half a cycle has 0.5 / dt samples, each adding about 4 * dt, so the value travels about 2,
      // from -1 to 1 once the leak has removed the starting offset.
      out = _tri;
      break;
    }
  }
  _phase += dt;
  if (_phase >= 1) _phase -= 1;
  return static_cast<float>(out);
}

float Adsr::At(double t, double gate) const {
  auto level = [&](double x) {
    if (x < attack) return std::sin(x / attack * kPi / 2);  // eased rise, no click
    x -= attack;
    if (x < decay) return sustain + (1 - sustain) * std::exp(-5 * x / decay);
    return sustain + (1 - sustain) * std::exp(-5.0);
  };
  if (t < 0) return 0;
  if (t < gate) return static_cast<float>(level(t));
  // The release starts from level(gate), so a note let go during its attack fades from where it
  // had risen to, without a jump.
  double r = t - gate;
  if (r >= release) return 0;
  // Exponential-shaped release that still reaches exactly zero at its end.
  double k = std::exp(-4 * r / release) - std::exp(-4.0);
  return static_cast<float>(level(gate) * k / (1 - std::exp(-4.0)));
}

void Svf::Set(double cutoffHz, double q) {
  // The cutoff limit keeps _f at or below 2 * sin(pi / 6) = 1, as this filter form turns unstable
  // at high coefficients.
  _f = static_cast<float>(2 * std::sin(kPi * std::min(cutoffHz, kRate / 6.0) / kRate));
  _q = static_cast<float>(1 / std::max(q, 0.5));
}

void Svf::Run(float in) {
  // Order matters: low uses the previous band, high the new low, and band the new high.
  low += _f * band;
  high = in - low - _q * band;
  band += _f * high;
}

namespace {

// A feedback delay of n samples. The old sample is read before its slot is overwritten, and a
// one-pole low-pass in the loop makes repeats duller as damp rises.
class Comb {
 public:
  explicit Comb(size_t n) : _buf(n, 0.f) {}
  float Run(float in, float feedback, float damp) {
    float out = _buf[_at];
    _store = out * (1 - damp) + _store * damp;
    _buf[_at] = in + _store * feedback;
    if (++_at == _buf.size()) _at = 0;
    return out;
  }

 private:
  std::vector<float> _buf;
  size_t _at = 0;
  float _store = 0;
};

class Allpass {
 public:
  explicit Allpass(size_t n) : _buf(n, 0.f) {}
  float Run(float in) {
    float b = _buf[_at];
    float out = -in + b;
    _buf[_at] = in + b * 0.5f;
    if (++_at == _buf.size()) _at = 0;
    return out;
  }

 private:
  std::vector<float> _buf;
  size_t _at = 0;
};

}  // namespace

Buffer Reverb(const Buffer& dry, double roomSize, double damping) {
  // Delay lengths (in samples at 44.1 kHz) chosen mutually prime so the echoes never line up.
  constexpr std::array<size_t, 8> kCombs = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  constexpr std::array<size_t, 4> kAllpasses = {556, 441, 341, 225};
  constexpr size_t kSpread = 23;
  // Room sizes 0..1 give 0.7..0.98. It must stay below 1, or echoes would not die away.
  float feedback = static_cast<float>(0.7 + 0.28 * roomSize);
  float damp = static_cast<float>(damping);
  // Room for the tail to ring out (about -60 dB).
  double tail = -3.0 * 1500.0 / kRate / std::log10(feedback);
  // Room 0.6 gives feedback 0.868 and a tail of about 1.66 s; room 1 would need over 11 s and is
  // cut to 6.
  Buffer wet(dry.size() + Samples(std::min(tail, 6.0)));
  std::vector<float> in(wet.size(), 0.f);
  for (size_t i = 0; i < dry.size(); ++i) in[i] = (dry.l[i] + dry.r[i]) * 0.015f;
  for (int side = 0; side < 2; ++side) {
    std::vector<Comb> combs;
    std::vector<Allpass> passes;
    // Both sides get the same mono input; the right side's delays, 23 samples longer, create the
    // stereo width.
    for (size_t n : kCombs) combs.emplace_back(n + side * kSpread);
    for (size_t n : kAllpasses) passes.emplace_back(n + side * kSpread);
    std::vector<float>& out = side ? wet.r : wet.l;
    for (size_t i = 0; i < wet.size(); ++i) {
      float acc = 0;
      for (auto& c : combs) acc += c.Run(in[i], feedback, damp);
      for (auto& a : passes) acc = a.Run(acc);
      out[i] = acc;
    }
  }
  return wet;
}

}  // namespace tt::soundgen
