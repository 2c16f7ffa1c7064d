/*
 * Holds the wanted settings in the component and mirrors them onto a mixer channel opened at the
 * first sound. Setters store their value first and forward it only when LiveMixer() finds a
 * channel; Channel() copies the stored values onto each new channel, so settings made before any
 * sound are kept. The weak backend, _channel and _voice belong together, because ids mean
 * something only to the mixer that gave them out; ReleaseChannel() clears all three.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

namespace tt {

// The backend, channel, voice, pause and start time keep their defaults, so the copy opens its own
// channel and destroying one source leaves the other's sound alone.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      _clip(other._clip),
      _volume(other._volume),
      _pitch(other._pitch),
      _loop(other._loop),
      _mute(other._mute),
      _playOnAwake(other._playOnAwake) {}

AudioSource::~AudioSource() { ReleaseChannel(); }

// The pointer does not keep the backend alive: use it at once and never store it.
AudioMixer* AudioSource::LiveMixer() const {
  auto b = _backend.lock();
  return b && _channel ? &b->mixer() : nullptr;
}

AudioMixer* AudioSource::Channel() {
  AudioSystem* system = AudioSystem::Current();
  if (!system) return LiveMixer();
  auto current = system->weakBackend().lock();
  // An expired backend locks to null and so differs from the current one, which also leads to a
  // fresh channel.
  if (_backend.lock() != current || !_channel) {
    // First sound, or a new audio system since the last one: settings move to a fresh channel.
    ReleaseChannel();
    _backend = current;
    AudioMixer& m = current->mixer();
    _channel = m.CreateChannel();
    m.SetChannelVolume(_channel, _volume);
    m.SetChannelPitch(_channel, _pitch);
    m.SetChannelMute(_channel, _mute);
    m.SetChannelPaused(_channel, _paused);
  }
  return &current->mixer();
}

void AudioSource::ReleaseChannel() {
  if (AudioMixer* m = LiveMixer()) m->DestroyChannel(_channel);
  _backend.reset();
  _channel = 0;
  _voice = 0;
}

bool AudioSource::CanPlay(const char* what) {
  if (isActiveAndEnabled()) return true;
  Log::Warning(std::string("[Audio] Can not ") + what + " a disabled audio source");
  return false;
}

void AudioSource::SetClip(AudioClipPtr clip) {
  if (clip == _clip) return;
  if (AudioMixer* m = LiveMixer()) m->Stop(_voice);
  _voice = 0;
  // The position was clamped to the old clip's length, so it must not carry over.
  _startTime = 0;
  _clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  // std::clamp lets NaN through, hence the test first. Infinity also becomes 0 here, not 1.
  _volume = std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 0.f;
  if (AudioMixer* m = LiveMixer()) m->SetChannelVolume(_channel, _volume);
}

void AudioSource::SetPitch(float pitch) {
  _pitch = std::isfinite(pitch) ? std::clamp(pitch, AudioMixer::kMinPitch, AudioMixer::kMaxPitch) : 1.f;
  if (AudioMixer* m = LiveMixer()) m->SetChannelPitch(_channel, _pitch);
}

void AudioSource::SetLoop(bool loop) {
  _loop = loop;
  if (AudioMixer* m = LiveMixer()) m->SetLoop(_voice, loop);
}

void AudioSource::SetMute(bool mute) {
  _mute = mute;
  if (AudioMixer* m = LiveMixer()) m->SetChannelMute(_channel, mute);
}

void AudioSource::Play() {
  if (!_clip || !CanPlay("play")) return;
  AudioMixer* m = Channel();
  if (!m) return;
  m->Stop(_voice);
  _paused = false;
  // The pause is the whole channel's, so this also resumes one-shots that were held.
  m->SetChannelPaused(_channel, false);
  _voice = m->Play(_channel, _clip, _startTime, _loop);
  // A start position serves one Play: after SetTime(2), Play starts at 2 s and the next Play at 0.
  _startTime = 0;
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
  if (!clip) {
    Log::Warning("[Audio] PlayOneShot was called with no clip");
    return;
  }
  if (!CanPlay("play")) return;
  // The voice id is dropped, so only stopping or destroying the channel can end it early. A paused
  // source stays paused, and the one-shot waits with it.
  if (AudioMixer* m = Channel()) m->Play(_channel, clip, 0, false, volumeScale);
}

void AudioSource::Stop() {
  if (AudioMixer* m = LiveMixer()) {
    m->StopChannel(_channel);
    m->SetChannelPaused(_channel, false);
  }
  _voice = 0;
  _paused = false;
  _startTime = 0;
}

void AudioSource::Pause() {
  _paused = true;
  if (AudioMixer* m = LiveMixer()) m->SetChannelPaused(_channel, true);
}

void AudioSource::UnPause() {
  _paused = false;
  if (AudioMixer* m = LiveMixer()) m->SetChannelPaused(_channel, false);
}

bool AudioSource::isPlaying() const {
  AudioMixer* m = LiveMixer();
  return !_paused && m && m->IsPlaying(_voice);
}

float AudioSource::time() const {
  if (AudioMixer* m = LiveMixer())
    if (auto pos = m->Position(_voice)) return static_cast<float>(*pos);
  return static_cast<float>(_startTime);
}

void AudioSource::SetTime(float seconds) {
  double limit = _clip ? _clip->length() : 0;
  // Needs the clip set first: without one the limit is 0. On a 4 s clip, 10 becomes 4.
  _startTime = std::isfinite(seconds) ? std::clamp(static_cast<double>(seconds), 0.0, limit) : 0;
  if (AudioMixer* m = LiveMixer()) m->Seek(_voice, _startTime);
}

void AudioSource::OnEnable() {
  if (_playOnAwake && _clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { ReleaseChannel(); }

}  // namespace tt
