#pragma once
// Clips made in the test, so no test depends on files or a sound card.
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace tt::testing {

// A stereo sine of the given length; amplitude 0.5 leaves room for two voices to sum.
inline AudioClipPtr SineClip(double seconds, double hz = 441.0, float amplitude = 0.5f, std::string name = "sine") {
  size_t frames = static_cast<size_t>(std::lround(seconds * AudioClip::kSampleRate));
  std::vector<float> s(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    float v = amplitude * static_cast<float>(std::sin(2 * M_PI * hz * static_cast<double>(i) / AudioClip::kSampleRate));
    s[2 * i] = s[2 * i + 1] = v;
  }
  return AudioClip::FromSamples(std::move(name), s.data(), frames);
}

inline float Peak(const std::vector<float>& buf) {
  float p = 0;
  for (float v : buf) p = std::max(p, std::fabs(v));
  return p;
}

// Sign changes of the left channel: twice the frequency per second of signal.
inline int ZeroCrossings(const std::vector<float>& stereo) {
  int n = 0;
  for (size_t i = 2; i < stereo.size(); i += 2)
    if ((stereo[i - 2] < 0) != (stereo[i] < 0)) ++n;
  return n;
}

}  // namespace tt::testing
