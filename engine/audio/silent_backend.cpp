#include <cmath>

#include "engine/audio/silent_backend.h"

namespace tt {

void SilentBackend::Update(double unscaledDeltaTime) {
  if (!std::isfinite(unscaledDeltaTime) || unscaledDeltaTime <= 0) {
    _mixer.Render(nullptr, 0);  // still retires stopped voices
    return;
  }
  // Whole frames only, as a sound card consumes them; the remainder waits for the next frame so
  // many short updates add up to exactly the time that passed.
  _pendingFrames += unscaledDeltaTime * AudioClip::kSampleRate;
  double whole = std::floor(_pendingFrames);
  _pendingFrames -= whole;
  constexpr double kMaxChunk = 1 << 30;
  while (whole > 0) {
    double n = std::min(whole, kMaxChunk);
    _mixer.Render(nullptr, static_cast<int>(n));
    whole -= n;
  }
}

}  // namespace tt
