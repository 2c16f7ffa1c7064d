#pragma once
// The running game's sound: picks the backend at start-up (a real device when one opens, else the
// silent one, said once in the log), is advanced once a frame with the unscaled time, and carries
// the listener's master volume and pause. The App holds it as a module:
//   app.AddModule<AudioSystem>(config.headless ? AudioOutput::Silent : AudioOutput::Auto);
// The newest live system is current; sources and the listener reach it through Current().
#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"
#include "engine/core/app.h"

namespace tt {

enum class AudioOutput {
  Auto,    // the sound card when one opens (and is not SDL's dummy driver), else silent
  Silent,  // never open a device (headless runs that step time themselves)
};

class AudioSystem : public AppModule {
 public:
  explicit AudioSystem(AudioOutput output = AudioOutput::Auto);
  // Takes a backend made elsewhere (tests).
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The newest live system, or null.
  static AudioSystem* Current();

  AudioBackend& backend() { return *_backend; }
  // Sources keep a weak hold, so one that outlives the system never touches a dead mixer.
  std::weak_ptr<AudioBackend> weakBackend() const { return _backend; }
  AudioMixer& mixer() { return _backend->mixer(); }
  bool silent() const { return _backend->silent(); }

  // Once a frame, with the frame's unscaled time (sound goes on while the game's time is frozen).
  void Update(double unscaledDeltaTime) { _backend->Update(unscaledDeltaTime); }
  // As a module: first in the frame, so this frame's updates see positions that include its time.
  // Sound also stops while the application is paused (sent to the background), as on a phone.
  void PollInput(App& app) override;

  float volume() const { return _backend->mixer().masterVolume(); }
  void SetVolume(float volume) { _backend->mixer().SetMasterVolume(volume); }
  // The listener's pause (AudioListener::pause), apart from the application's.
  bool paused() const { return _listenerPaused; }
  void SetPaused(bool paused);

 private:
  void MakeCurrent();

  std::shared_ptr<AudioBackend> _backend;
  AudioSystem* _previous = nullptr;
  bool _listenerPaused = false;
  bool _appPaused = false;
};

}  // namespace tt
