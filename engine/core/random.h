#pragma once
// The game's random source: seeded from the command line (--seed) so runs can be repeated.
#include <cstdint>
#include <random>

namespace tt {

class RandomSource {
 public:
  explicit RandomSource(uint64_t seed = 0) : _engine(seed) {}
  void Seed(uint64_t seed) { _engine.seed(seed); }
  // [min, max) for integers, as the game's random helpers expect.
  int Range(int min, int max);
  // [min, max] for floats.
  float Range(float min, float max);
  float Value() { return Range(0.f, 1.f); }
  std::mt19937_64& engine() { return _engine; }

 private:
  std::mt19937_64 _engine;
};

// Reads the running App's source.
struct Random {
  static int Range(int min, int max);
  static float Range(float min, float max);
  static float value();
};

}  // namespace tt
