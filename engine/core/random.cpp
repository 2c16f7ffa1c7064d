/*
 * Draws numbers from one engine whose state moves on with the draws; the static Random calls go to
 * the running App's source, so the order of calls affects the results.
 */
#include "engine/core/random.h"

#include "engine/core/app.h"

namespace tt {

int RandomSource::Range(int min, int max) {
  if (max <= min) return min;
  // The standard distribution includes its upper end: Range(0, 3) draws 0, 1 or 2.
  return std::uniform_int_distribution<int>(min, max - 1)(_engine);
}

float RandomSource::Range(float min, float max) {
  if (max <= min) return min;
  return std::uniform_real_distribution<float>(min, max)(_engine);
}

int Random::Range(int min, int max) { return App::Current().random().Range(min, max); }
float Random::Range(float min, float max) { return App::Current().random().Range(min, max); }
float Random::value() { return App::Current().random().Value(); }

}  // namespace tt
