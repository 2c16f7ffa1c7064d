#pragma once
// Where the mixed sound goes. The device backend hands the mixer to the sound card; the silent one
// advances the same mixer by the game's unscaled frame time, so a run without a sound card plays
// with the same timing, only unheard.
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/audio_mixer.h"

namespace tt {

class AudioBackend {
 public:
  AudioBackend() = default;
  AudioBackend(const AudioBackend&) = delete;
  AudioBackend& operator=(const AudioBackend&) = delete;
  virtual ~AudioBackend() = default;

  virtual std::string_view name() const = 0;
  // True when nothing is heard (no device, or SDL's dummy or disk driver).
  virtual bool silent() const = 0;
  // Called once a frame with the frame's unscaled time; a device backend keeps its own time.
  virtual void Update(double unscaledDeltaTime) = 0;

  AudioMixer& mixer() { return _mixer; }
  const AudioMixer& mixer() const { return _mixer; }

 protected:
  AudioMixer _mixer;
};

}  // namespace tt
