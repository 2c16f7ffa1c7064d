#pragma once
// A decoded sound: every clip is held as interleaved float stereo at the mixer's rate, whatever the
// file was, so the mixer never converts while it plays. Clips are shared (sources, the mixer thread
// and the game's sound index hold the same one); their samples never change after loading.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tt {

class AudioClip {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;

  // Loaders return null on failure and leave the reason in *error when given.
  // Load picks the decoder from the content (RIFF/WAVE or Ogg Vorbis), not from the extension.
  static std::shared_ptr<AudioClip> Load(const std::filesystem::path& path, std::string* error = nullptr);
  static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& path, std::string* error = nullptr);
  static std::shared_ptr<AudioClip> LoadOgg(const std::filesystem::path& path, std::string* error = nullptr);
  static std::shared_ptr<AudioClip> LoadFromMemory(std::string name, const void* data, size_t size,
                                                   std::string* error = nullptr);
  // Samples already in hand (synthesised, or from another decoder): interleaved, any rate, 1 or 2
  // channels; they are converted to the clip format.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, const float* samples, size_t frames,
                                                int channels = kChannels, int sampleRate = kSampleRate,
                                                std::string* error = nullptr);
  // Longest clip a loader accepts; a longer or absurd header is refused rather than allocated.
  static constexpr double kMaxSeconds = 15 * 60;
  // Source sample rates a clip is converted from.
  static constexpr int kMinSourceRate = 1000;
  static constexpr int kMaxSourceRate = 384000;

  const std::string& name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  // Seconds at normal pitch.
  double length() const { return static_cast<double>(_frames) / kSampleRate; }
  size_t samples() const { return _frames; }  // frames per channel
  int frequency() const { return kSampleRate; }
  int channels() const { return kChannels; }
  const float* data() const { return _data.data(); }

 private:
  AudioClip(std::string name, std::vector<float> interleavedStereo);

  std::string _name;
  std::vector<float> _data;  // L R L R ...
  size_t _frames = 0;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace tt
