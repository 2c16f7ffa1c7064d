/*
 * Mixes playing voices into one interleaved stereo buffer. Play adds a voice that refers to a
 * channel by id; Render then walks the voices, scales each by its channel and the master volume,
 * sums them and drops those that have ended. Stopping only marks a voice, and the next Render
 * plays its short fade. Public methods take the mutex, while Find, Release, AdvanceVoice and
 * RenderVoice expect it to be held already.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace tt {
namespace {

// NaN and infinity become 0, since std::clamp would let NaN through into the gains.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f; }

}  // namespace

AudioMixer::ChannelId AudioMixer::CreateChannel() {
  std::lock_guard lock(_mutex);
  ChannelId id = _nextChannel++;
  _channels[id] = Channel{};
  return id;
}

void AudioMixer::DestroyChannel(ChannelId channel) {
  std::lock_guard lock(_mutex);
  // The voices are released before the channel is erased, because Release looks up whether that
  // channel is paused.
  for (auto& v : _voices)
    if (v.channel == channel) Release(v);
  _channels.erase(channel);
}

void AudioMixer::SetChannelVolume(ChannelId channel, float volume) {
  std::lock_guard lock(_mutex);
  if (auto it = _channels.find(channel); it != _channels.end()) it->second.volume = Clamp01(volume);
}

void AudioMixer::SetChannelPitch(ChannelId channel, float pitch) {
  std::lock_guard lock(_mutex);
  if (!std::isfinite(pitch)) pitch = 1.f;
  if (auto it = _channels.find(channel); it != _channels.end())
    it->second.pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
}

void AudioMixer::SetChannelMute(ChannelId channel, bool mute) {
  std::lock_guard lock(_mutex);
  if (auto it = _channels.find(channel); it != _channels.end()) it->second.mute = mute;
}

void AudioMixer::SetChannelPaused(ChannelId channel, bool paused) {
  std::lock_guard lock(_mutex);
  if (auto it = _channels.find(channel); it != _channels.end()) it->second.paused = paused;
}

AudioMixer::VoiceId AudioMixer::Play(ChannelId channel, const AudioClipPtr& clip, double startSeconds,
                                     bool loop, float volumeScale) {
  std::lock_guard lock(_mutex);
  if (!clip || clip->samples() == 0 || !_channels.count(channel)) return 0;
  size_t live = 0;
  Voice* oldest = nullptr;
  // New voices are appended, so the first live one is the oldest. With a looping A followed by
  // one-shots B and C, A is picked first, B replaces it, and C does not replace B.
  for (auto& v : _voices) {
    if (v.ended || v.releasing) continue;
    ++live;
    // Looping voices (music) are the last ones to give up their place.
    if (!oldest || (oldest->loop && !v.loop)) oldest = &v;
  }
  if (live >= kMaxVoices && oldest) Release(*oldest);

  Voice v;
  v.id = _nextVoice++;
  v.channel = channel;
  v.clip = clip;
  double start = std::isfinite(startSeconds) ? startSeconds * AudioClip::kSampleRate : 0;
  // Limits the start to an existing frame: 2 seconds into a clip of 44100 frames asks for 88200
  // and gets 44099. The empty-clip test above keeps samples() - 1 from wrapping.
  v.pos = std::clamp(start, 0.0, static_cast<double>(clip->samples() - 1));
  v.scale = std::isfinite(volumeScale) ? std::max(0.f, volumeScale) : 0.f;
  v.loop = loop;
  // Starts at full gain: a clip that begins at a zero crossing needs no ramp, and a fade-in here
  // would blunt every percussive effect.
  const Channel& ch = _channels[channel];
  // Same formula as the target in RenderVoice, so the first render finds nothing to ramp unless a
  // volume or mute changed in between.
  v.gain = ch.mute ? 0.f : ch.volume * v.scale * _master;
  _voices.push_back(std::move(v));
  return _voices.back().id;
}

void AudioMixer::Stop(VoiceId voice) {
  std::lock_guard lock(_mutex);
  if (Voice* v = Find(voice)) Release(*v);
}

void AudioMixer::StopChannel(ChannelId channel) {
  std::lock_guard lock(_mutex);
  for (auto& v : _voices)
    if (v.channel == channel) Release(v);
}

bool AudioMixer::IsPlaying(VoiceId voice) const {
  std::lock_guard lock(_mutex);
  return Find(voice) != nullptr;
}

std::optional<double> AudioMixer::Position(VoiceId voice) const {
  std::lock_guard lock(_mutex);
  if (const Voice* v = Find(voice)) return v->pos / AudioClip::kSampleRate;
  return std::nullopt;
}

void AudioMixer::Seek(VoiceId voice, double seconds) {
  std::lock_guard lock(_mutex);
  Voice* v = Find(voice);
  if (!v || !std::isfinite(seconds)) return;
  v->pos = std::clamp(seconds * AudioClip::kSampleRate, 0.0, static_cast<double>(v->clip->samples() - 1));
}

void AudioMixer::SetLoop(VoiceId voice, bool loop) {
  std::lock_guard lock(_mutex);
  if (Voice* v = Find(voice)) v->loop = loop;
}

void AudioMixer::SetMasterVolume(float volume) {
  std::lock_guard lock(_mutex);
  _master = Clamp01(volume);
}

float AudioMixer::masterVolume() const {
  std::lock_guard lock(_mutex);
  return _master;
}

void AudioMixer::SetPaused(bool paused) {
  std::lock_guard lock(_mutex);
  _paused = paused;
}

bool AudioMixer::paused() const {
  std::lock_guard lock(_mutex);
  return _paused;
}

size_t AudioMixer::voiceCount() const {
  std::lock_guard lock(_mutex);
  return static_cast<size_t>(
      std::count_if(_voices.begin(), _voices.end(), [](const Voice& v) { return !v.ended && !v.releasing; }));
}

// Voices that are fading or finished count as gone, so IsPlaying turns false right after Stop even
// while the tail is still being mixed.
AudioMixer::Voice* AudioMixer::Find(VoiceId id) {
  for (auto& v : _voices)
    if (v.id == id) return v.ended || v.releasing ? nullptr : &v;
  return nullptr;
}

const AudioMixer::Voice* AudioMixer::Find(VoiceId id) const {
  return const_cast<AudioMixer*>(this)->Find(id);
}

void AudioMixer::Release(Voice& v) {
  v.releasing = true;
  auto it = _channels.find(v.channel);
  // A paused voice is not rendered, so it has no tail to fade: it ends here.
  if (_paused || (it != _channels.end() && it->second.paused)) v.ended = true;
}

// Moves a voice on without producing sound. From position 900 in a clip of 1000 frames, 256 frames
// at step 1.5 lead to 1284: a looping voice continues at 284, another one ends.
void AudioMixer::AdvanceVoice(Voice& v, double step, int frames) {
  const double len = static_cast<double>(v.clip->samples());
  v.pos += step * frames;
  if (v.pos < len) return;
  if (v.loop)
    v.pos = std::fmod(v.pos, len);
  else
    v.ended = true;
}

void AudioMixer::RenderVoice(Voice& v, const Channel& ch, float* out, int frames) {
  const float target = v.releasing || ch.mute ? 0.f : ch.volume * v.scale * _master;
  const double step = ch.pitch;
  // With no buffer there is nothing audible to smooth, so the gain jumps to its target and a
  // stopped voice ends at once.
  if (!out) {
    AdvanceVoice(v, step, frames);
    v.gain = target;
    if (v.releasing) v.ended = true;
    return;
  }
  // A stopped voice only plays out its fade.
  if (v.releasing) frames = std::min(frames, kRampFrames);
  const float* data = v.clip->data();
  const size_t len = v.clip->samples();
  // Spreads a gain change over kRampFrames to avoid clicks. The min and max further down stop the
  // gain at the target, so rounding cannot carry it past.
  const float gainStep = (target - v.gain) / kRampFrames;
  float gain = v.gain;
  double pos = v.pos;
  int i = 0;
  for (; i < frames; ++i) {
    if (pos >= static_cast<double>(len)) {
      if (!v.loop) {
        v.ended = true;
        break;
      }
      pos = std::fmod(pos, static_cast<double>(len));
    }
    // Linear interpolation between neighbouring frames: pitch resamples the clip.
    size_t at = static_cast<size_t>(pos);
    float frac = static_cast<float>(pos - static_cast<double>(at));
    // On the last frame a looping voice blends into frame 0. Any other voice reuses the current
    // index with a scale of 0, so it blends towards silence and never reads past the data.
    size_t next = at + 1 < len ? at + 1 : (v.loop ? 0 : at);
    float nextScale = at + 1 < len || v.loop ? 1.f : 0.f;
    if (gain != target) gain = gainStep > 0 ? std::min(target, gain + gainStep) : std::max(target, gain + gainStep);
    for (int c = 0; c < AudioClip::kChannels; ++c) {
      float a = data[at * AudioClip::kChannels + c];
      float b = data[next * AudioClip::kChannels + c] * nextScale;
      // Adds to the buffer, since several voices share it. At position 10.25 with neighbours 0.2
      // and 0.6 the sample is 0.2 + 0.4 * 0.25 = 0.3, before gain.
      out[i * AudioClip::kChannels + c] += (a + (b - a) * frac) * gain;
    }
    pos += step;
  }
  // Settles a clip that ran out exactly at the end of the buffer, so a one-shot ends now and not
  // one render later.
  if (!v.ended && pos >= static_cast<double>(len)) {
    if (v.loop)
      pos = std::fmod(pos, static_cast<double>(len));
    else
      v.ended = true;
  }
  v.pos = pos;
  v.gain = gain;
  if (v.releasing) v.ended = true;
}

void AudioMixer::Render(float* out, int frames) {
  if (frames < 0) frames = 0;
  std::lock_guard lock(_mutex);
  // Clearing happens even when paused, so a paused mixer outputs silence and not the buffer's old
  // contents.
  if (out) std::fill(out, out + static_cast<size_t>(frames) * AudioClip::kChannels, 0.f);
  if (!_paused) {
    // Stands in for a destroyed channel while its voices fade; they are releasing, so their target
    // is 0 whatever volume it holds.
    static const Channel kGone{};
    for (auto& v : _voices) {
      if (v.ended) continue;
      auto it = _channels.find(v.channel);
      const Channel& ch = it != _channels.end() ? it->second : kGone;
      if (ch.paused) continue;
      RenderVoice(v, ch, out, frames);
    }
  }
  // Runs while paused as well, which is how voices stopped during a pause get removed. Only here
  // do voices leave the list.
  std::erase_if(_voices, [](const Voice& v) { return v.ended; });
  if (out)
    for (size_t i = 0; i < static_cast<size_t>(frames) * AudioClip::kChannels; ++i)
      out[i] = std::clamp(out[i], -1.f, 1.f);
}

}  // namespace tt
