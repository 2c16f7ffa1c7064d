#pragma once
#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"

namespace tt {

// Plays through SDL_mixer's device: our mixer is hooked in as the music stream, so SDL_mixer owns
// the device and its format conversion while pitch and mixing stay ours.
class SdlMixerBackend final : public AudioBackend {
 public:
  // Null (with the reason in *error) when no device opens.
  static std::unique_ptr<SdlMixerBackend> Open(std::string* error = nullptr);
  ~SdlMixerBackend() override;

  std::string_view name() const override { return _driver; }
  bool silent() const override;
  void Update(double) override {}

  int bufferFrames() const { return _bufferFrames; }

 private:
  SdlMixerBackend() = default;
  static void Mix(void* self, unsigned char* stream, int len);

  std::string _driver;
  int _bufferFrames = 0;
};

}  // namespace tt
