/*
 * Chooses a backend at construction, then passes it the app's frame time and pause state. Live
 * systems form a chain: MakeCurrent() remembers the one before and the destructor hands the place
 * back, which relies on systems being destroyed newest first.
 */
#include "engine/audio/audio_system.h"

#include <cstdlib>
#include <string_view>

#include "engine/audio/sdl_mixer_backend.h"
#include "engine/audio/silent_backend.h"
#include "engine/core/log.h"

namespace tt {
namespace {

AudioSystem* gCurrent = nullptr;

// Said once per run: the system is made once, at start-up, and never switches backend later.
void SaySilent(const std::string& why) {
  Log::Info("[Audio] no audio device, using silent output" + (why.empty() ? std::string() : " (" + why + ")"));
}

std::unique_ptr<AudioBackend> PickBackend(AudioOutput output) {
  const char* env = std::getenv("TALETAP_AUDIO");
  // Either request is enough, and both return before any device is opened.
  if (output == AudioOutput::Silent || (env && std::string_view(env) == "silent")) {
    SaySilent("silent output requested");
    return std::make_unique<SilentBackend>();
  }
  std::string error;
  auto device = SdlMixerBackend::Open(&error);
  if (device && !device->silent()) {
    Log::Info("[Audio] playing through " + std::string(device->name()));
    return device;
  }
  // The dummy driver plays nothing and keeps wall-clock time; the silent backend keeps the game's.
  if (device) error = "SDL audio driver \"" + std::string(device->name()) + "\"";
  // Closes the rejected device before the silent backend takes over. The reason is already its own
  // string, since name() is a view into the device.
  device.reset();
  SaySilent(error);
  return std::make_unique<SilentBackend>();
}

}  // namespace

AudioSystem::AudioSystem(AudioOutput output) : _backend(PickBackend(output)) { MakeCurrent(); }

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : _backend(std::move(backend)) {
  // mixer() and the other accessors dereference _backend unchecked, so it must never stay null.
  if (!_backend) _backend = std::make_unique<SilentBackend>();
  MakeCurrent();
}

AudioSystem::~AudioSystem() {
  if (gCurrent == this) gCurrent = _previous;
}

void AudioSystem::MakeCurrent() {
  _previous = gCurrent;
  gCurrent = this;
}

AudioSystem* AudioSystem::Current() { return gCurrent; }

void AudioSystem::SetPaused(bool paused) {
  _listenerPaused = paused;
  // Either pause holds the mixer: when the app resumes while the listener is paused, true || false
  // keeps it paused.
  mixer().SetPaused(_listenerPaused || _appPaused);
}

void AudioSystem::PollInput(App& app) {
  if (app.isPaused() != _appPaused) {
    _appPaused = app.isPaused();
    mixer().SetPaused(_listenerPaused || _appPaused);
  }
  Update(app.time().unscaledDeltaTime);
}

}  // namespace tt
