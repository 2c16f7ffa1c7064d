#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/sdl_mixer_backend.h"

namespace tt {
namespace {
constexpr int kBufferFrames = 1024;  // ~23 ms: short enough for taps, long enough not to starve
// SDL_mixer has one device and one hook; a second backend would silently steal it.
bool gDeviceTaken = false;
}  // namespace

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::Open(std::string* error) {
  if (gDeviceTaken) {
    if (error) *error = "the audio device is already in use";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = std::string("SDL audio: ") + SDL_GetError();
    return nullptr;
  }
  // Decoders for the formats we do not read ourselves; a missing one only limits what loads.
  Mix_Init(MIX_INIT_FLAC | MIX_INIT_MP3);
  // No allowed changes: SDL converts our float stereo to whatever the card wants.
  if (Mix_OpenAudioDevice(AudioClip::kSampleRate, AUDIO_F32SYS, AudioClip::kChannels, kBufferFrames, nullptr,
                          0) != 0) {
    if (error) *error = std::string("SDL_mixer: ") + Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<SdlMixerBackend> b(new SdlMixerBackend());
  const char* driver = SDL_GetCurrentAudioDriver();
  b->_driver = driver ? driver : "unknown";
  b->_bufferFrames = kBufferFrames;
  Mix_HookMusic(&SdlMixerBackend::Mix, b.get());
  gDeviceTaken = true;
  return b;
}

SdlMixerBackend::~SdlMixerBackend() {
  // The device thread must be gone before the mixer it renders is destroyed.
  Mix_HookMusic(nullptr, nullptr);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  gDeviceTaken = false;
}

bool SdlMixerBackend::silent() const { return _driver == "dummy" || _driver == "disk"; }

void SdlMixerBackend::Mix(void* self, unsigned char* stream, int len) {
  auto* b = static_cast<SdlMixerBackend*>(self);
  int frames = len / static_cast<int>(sizeof(float) * AudioClip::kChannels);
  b->_mixer.Render(reinterpret_cast<float*>(stream), frames);
}

}  // namespace tt
