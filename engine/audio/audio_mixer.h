#pragma once
// The voice layer under every audio backend. Sources own channels (volume, pitch, mute, pause);
// clips play as voices on a channel. Render() mixes frames for a sound card, or only advances the
// voices when given no buffer: the silent backend runs the same code, so playback positions and
// clip ends fall on the same frames with or without a device. Safe to call from the main thread
// while the device thread renders.
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace tt {

class AudioMixer {
 public:
  using ChannelId = uint32_t;
  using VoiceId = uint64_t;  // 0 is never a voice

  static constexpr float kMinPitch = 0.f;  // pitch 0 holds the voice where it is
  static constexpr float kMaxPitch = 3.f;
  // More voices than this steal the oldest one, as a sound card's voice limit would.
  static constexpr size_t kMaxVoices = 128;
  // Volume changes and stops are ramped over this many frames so they do not click.
  static constexpr int kRampFrames = 256;

  ChannelId CreateChannel();
  // Ends the channel's voices at once.
  void DestroyChannel(ChannelId channel);
  void SetChannelVolume(ChannelId channel, float volume);  // 0..1
  void SetChannelPitch(ChannelId channel, float pitch);    // playback rate, kMinPitch..kMaxPitch
  void SetChannelMute(ChannelId channel, bool mute);       // muted voices go on playing unheard
  void SetChannelPaused(ChannelId channel, bool paused);   // paused voices hold their position

  // Starts clip on channel at startSeconds; 0 when the channel or clip is missing.
  VoiceId Play(ChannelId channel, const AudioClipPtr& clip, double startSeconds, bool loop,
               float volumeScale = 1.f);
  void Stop(VoiceId voice);
  void StopChannel(ChannelId channel);
  // True from Play until the voice ends or is stopped (paused voices count as playing here).
  bool IsPlaying(VoiceId voice) const;
  // Seconds into the clip; nothing once the voice has ended.
  std::optional<double> Position(VoiceId voice) const;
  void Seek(VoiceId voice, double seconds);
  void SetLoop(VoiceId voice, bool loop);

  void SetMasterVolume(float volume);  // the listener volume, 0..1
  float masterVolume() const;
  void SetPaused(bool paused);  // the listener's pause: nothing advances
  bool paused() const;

  // Mixes frames of interleaved stereo into out (overwriting it), or only advances when out is null.
  void Render(float* out, int frames);
  size_t voiceCount() const;  // playing voices, without the tails of stopped ones

 private:
  struct Channel {
    float volume = 1.f;
    float pitch = 1.f;
    bool mute = false;
    bool paused = false;
  };
  struct Voice {
    VoiceId id = 0;
    ChannelId channel = 0;
    AudioClipPtr clip;
    double pos = 0;  // frames into the clip
    float scale = 1.f;
    float gain = 0.f;  // gain reached at the end of the last render, for ramps
    bool loop = false;
    bool ended = false;
    bool releasing = false;  // stopped: fading its tail out, no longer visible
  };

  Voice* Find(VoiceId id);
  const Voice* Find(VoiceId id) const;
  void Release(Voice& v);
  void RenderVoice(Voice& v, const Channel& ch, float* out, int frames);
  static void AdvanceVoice(Voice& v, double step, int frames);

  mutable std::mutex _mutex;
  std::unordered_map<ChannelId, Channel> _channels;
  std::vector<Voice> _voices;
  ChannelId _nextChannel = 1;
  VoiceId _nextVoice = 1;
  float _master = 1.f;
  bool _paused = false;
};

}  // namespace tt
