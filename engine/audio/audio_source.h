#pragma once
// Plays clips from a GameObject. One main clip (Play, Stop, Pause, loop, a settable position) and
// any number of overlapping one-shots; volume, pitch, mute and pause apply to both. Disabling the
// source stops it; enabling it plays the clip again when playOnAwake is set.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/component.h"

namespace tt {

class AudioBackend;

class AudioSource : public Component {
 public:
  AudioSource() = default;
  // A copy takes the settings, not the playback.
  AudioSource(const AudioSource& other);
  ~AudioSource() override;
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

  const AudioClipPtr& clip() const { return _clip; }
  // A new clip stops the old one.
  void SetClip(AudioClipPtr clip);
  float volume() const { return _volume; }
  void SetVolume(float volume);  // 0..1
  // The playback rate: 2 plays an octave up in half the time. Clamped to 0..3.
  float pitch() const { return _pitch; }
  void SetPitch(float pitch);
  bool loop() const { return _loop; }
  void SetLoop(bool loop);
  bool mute() const { return _mute; }
  void SetMute(bool mute);
  bool playOnAwake() const { return _playOnAwake; }
  void SetPlayOnAwake(bool value) { _playOnAwake = value; }

  // Starts the clip from the position last set with SetTime (else from the start), replacing the
  // main clip if it was playing; one-shots go on.
  void Play();
  // Plays clip over whatever is playing, at volume × volumeScale; it cannot be stopped on its own.
  void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.f);
  // Stops the main clip and every one-shot.
  void Stop();
  void Pause();
  void UnPause();

  // The main clip is playing (not paused, not ended).
  bool isPlaying() const;
  bool isPaused() const { return _paused; }
  // Seconds into the main clip.
  float time() const;
  void SetTime(float seconds);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  // The mixer of the current audio system, with this source's channel on it; null without one.
  AudioMixer* Channel();
  AudioMixer* LiveMixer() const;
  void ReleaseChannel();
  bool CanPlay(const char* what);

  AudioClipPtr _clip;
  float _volume = 1.f;
  float _pitch = 1.f;
  bool _loop = false;
  bool _mute = false;
  bool _playOnAwake = true;
  bool _paused = false;
  double _startTime = 0;  // where the next Play starts

  std::weak_ptr<AudioBackend> _backend;
  AudioMixer::ChannelId _channel = 0;
  AudioMixer::VoiceId _voice = 0;
};

}  // namespace tt
