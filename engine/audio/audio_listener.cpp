/*
 * Forwards master volume and pause to the current audio system, looked up afresh on each call.
 * Nothing is stored here, so values set without one are lost.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_system.h"

namespace tt {

float AudioListener::volume() {
  auto* s = AudioSystem::Current();
  return s ? s->volume() : 1.f;
}

void AudioListener::SetVolume(float volume) {
  if (auto* s = AudioSystem::Current()) s->SetVolume(volume);
}

bool AudioListener::pause() {
  auto* s = AudioSystem::Current();
  return s && s->paused();
}

void AudioListener::SetPause(bool paused) {
  if (auto* s = AudioSystem::Current()) s->SetPaused(paused);
}

}  // namespace tt
