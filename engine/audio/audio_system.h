#pragma once
// The running game's sound: picks the backend at start-up (a real device when one opens, else the
// silent one, said once in the log), is advanced once a frame with the unscaled time, and carries
// the listener's master volume and pause. One system is current at a time; sources and the
// listener reach it through Current().
#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"

namespace tt {

enum class AudioOutput {
  Auto,    // the sound card when one opens (and is not SDL's dummy driver), else silent
  Silent,  // never open a device (headless runs that step time themselves)
};

class AudioSystem {
 public:
  explicit AudioSystem(AudioOutput output = AudioOutput::Auto);
  // Takes a backend made elsewhere (tests).
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The newest live system, or null.
  static AudioSystem* Current();

  AudioBackend& backend() { return *_backend; }
  AudioMixer& mixer() { return _backend->mixer(); }
  bool silent() const { return _backend->silent(); }

  // Once a frame, with the frame's unscaled time (sound goes on while the game's time is frozen).
  void Update(double unscaledDeltaTime) { _backend->Update(unscaledDeltaTime); }

  float volume() const { return _backend->mixer().masterVolume(); }
  void SetVolume(float volume) { _backend->mixer().SetMasterVolume(volume); }
  bool paused() const { return _backend->mixer().paused(); }
  void SetPaused(bool paused) { _backend->mixer().SetPaused(paused); }

 private:
  void MakeCurrent();

  std::unique_ptr<AudioBackend> _backend;
  AudioSystem* _previous = nullptr;
};

}  // namespace tt
