#pragma once
// Building blocks of the sound generator: a stereo buffer, a seeded random source, band-limited
// oscillators, envelopes, filters and a small reverb. Everything is deterministic: the same build
// writes the same bytes on every machine.
#include <cmath>
#include <cstdint>
#include <vector>

namespace tt::soundgen {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

inline size_t Samples(double seconds) { return static_cast<size_t>(std::lround(seconds * kRate)); }
inline double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Interleaved-free stereo: two channels side by side, easier to filter.
struct Buffer {
  std::vector<float> l, r;
  explicit Buffer(size_t n = 0) : l(n, 0.f), r(n, 0.f) {}
  size_t size() const { return l.size(); }
  void Resize(size_t n) { l.resize(n, 0.f), r.resize(n, 0.f); }
  // Adds mono at a pan position (-1 left .. 1 right, equal power), growing as needed.
  void AddMono(const std::vector<float>& mono, size_t at, float gain, float pan);
  void Add(const Buffer& other, size_t at, float gain = 1.f);
  float Peak() const;
  void Scale(float g);
  // Scales so the loudest sample reaches peak.
  void Normalize(float peak);
  // Folds everything past `length` back onto the start: a loop that plays on seamlessly, tails
  // of the last notes sounding over the first ones as they would on repeat.
  void FoldLoop(size_t length);
  // Short fades at both ends, so one-shots start and stop at zero.
  void FadeEdges(double inSeconds, double outSeconds);
};

// xorshift64*: a generator whose sequence is fixed by its seed on every platform.
class Rng {
 public:
  explicit Rng(uint64_t seed) : _s(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint64_t Next() {
    _s ^= _s >> 12, _s ^= _s << 25, _s ^= _s >> 27;
    return _s * 2685821657736338717ull;
  }
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0,1)
  double Range(double a, double b) { return a + (b - a) * Uniform(); }
  float Noise() { return static_cast<float>(Uniform() * 2 - 1); }

 private:
  uint64_t _s;
};

// Oscillators keep their phase; frequency may change per sample (glides, vibrato).
class Osc {
 public:
  enum Shape { Sine, Triangle, Saw, Square };
  explicit Osc(Shape shape, double phase = 0) : _shape(shape), _phase(phase) {}
  float Next(double hz);

 private:
  Shape _shape;
  double _phase;  // 0..1
  float _tri = 0;  // integrator state for the band-limited triangle
};

// Attack, decay to sustain, release after `gate` seconds. Curved segments sound less mechanical.
struct Adsr {
  double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.2;
  // Level at time t for a note held `gate` seconds.
  float At(double t, double gate) const;
  double Length(double gate) const { return gate + release; }
};

// Exponential decay envelope for percussive sounds.
inline float Decay(double t, double seconds) { return static_cast<float>(std::exp(-t / seconds)); }

// Chamberlin state-variable filter: low, band and high pass from one state.
class Svf {
 public:
  void Set(double cutoffHz, double q);
  void Run(float in);
  float low = 0, band = 0, high = 0;

 private:
  float _f = 0.1f, _q = 1.f;
};

class OnePole {
 public:
  explicit OnePole(double cutoffHz = 1000) { Set(cutoffHz); }
  void Set(double cutoffHz) { _a = static_cast<float>(1 - std::exp(-2 * kPi * cutoffHz / kRate)); }
  float Low(float in) { return _z += _a * (in - _z); }
  float High(float in) { return in - Low(in); }

 private:
  float _a = 0.1f, _z = 0;
};

// A small Schroeder-Moorer room: enough to place instruments in one space. Returns only the
// reverberation (longer than dry by its tail), to be mixed in at any level.
Buffer Reverb(const Buffer& dry, double roomSize = 0.7, double damping = 0.3);

}  // namespace tt::soundgen
