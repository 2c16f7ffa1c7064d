/*
 * Turns normalised time into eased progress with one stateless switch. Times outside 0..1 are
 * answered before it, so each curve starts at exactly 0 and ends at exactly 1, even the
 * exponential ones, whose formulas only come close there.
 */
#include "engine/core/ease.h"

#include <cmath>

#include "engine/core/math.h"

namespace tt {

namespace {
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;
}  // namespace

float EaseEvaluate(Ease ease, float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    // The halves meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: { float u = t - 1; return u * u * u + 1; }
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1);
    case Ease::InExpo: return std::pow(2.f, 10 * (t - 1));
    case Ease::OutExpo: return 1 - std::pow(2.f, -10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? 0.5f * std::pow(2.f, 20 * t - 10) : 1 - 0.5f * std::pow(2.f, -20 * t + 10);
    // Back curves leave 0..1: InBack at 0.5 is about -0.088, and OutBack there about 1.088.
    case Ease::InBack: return t * t * ((kBack + 1) * t - kBack);
    case Ease::OutBack: { float u = t - 1; return u * u * ((kBack + 1) * u + kBack) + 1; }
    case Ease::InOutBack: {
      float u = t * 2;
      if (u < 1) return 0.5f * (u * u * ((kBackInOut + 1) * u - kBackInOut));
      // Shifts the second half from 1..2 to -1..0, so it mirrors the first.
      u -= 2;
      return 0.5f * (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2);
    }
  }
  return t;
}

}  // namespace tt
