/*
 * Decodes sound files or raw samples into interleaved float stereo at one fixed rate. The path
 * loaders read the whole file and pass it to LoadFromMemory, which picks a decoder from the
 * leading bytes; each decoder then sends its samples through ConvertToClipFormat. FromSamples
 * enters at that last step, or skips it when the layout already matches. Failures travel back as
 * false or null with a text in the optional error string, and an AudioClip is constructed only
 * after decoding has succeeded.
 */
#include "engine/audio/audio_clip.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tt {
namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// The rate test comes first so a zero rate never reaches the division. At 44100 Hz the 900 second
// limit is 39,690,000 frames; a clip of exactly that length still passes.
bool TooLong(size_t frames, int rate) {
  return rate <= 0 || static_cast<double>(frames) / rate > AudioClip::kMaxSeconds;
}

// Converts any SDL sample layout to the clip format through an SDL audio stream (needs no device).
// The stream's resampler holds back its last few hundred frames even when flushed, so silence is
// fed after the data and the result is cut to the exact converted length.
bool ConvertToClipFormat(SDL_AudioFormat format, int channels, int rate, const void* data, size_t bytes,
                         std::vector<float>& out, std::string* error) {
  // A header may claim any rate; past these the converter's sizes stop making sense (a WAV
  // claiming ~587 MHz made it allocate with a negative size).
  if (rate < AudioClip::kMinSourceRate || rate > AudioClip::kMaxSourceRate || channels < 1 || channels > 8) {
    SetError(error, "unsupported sample layout: " + std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz");
    return false;
  }
  const size_t frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(format) / 8) * static_cast<size_t>(channels);
  if (frameBytes == 0) {
    SetError(error, "unsupported sample layout");
    return false;
  }
  const size_t inFrames = bytes / frameBytes;
  // The length is worked out from the ratio of the rates and not from what the stream returns:
  // 48000 input frames at 48000 Hz must give 44100 output frames.
  const size_t outFrames =
      static_cast<size_t>(std::llround(static_cast<double>(inFrames) * AudioClip::kSampleRate / rate));
  SDL_AudioStream* stream =
      SDL_NewAudioStream(format, static_cast<Uint8>(channels), rate, AUDIO_F32SYS, AudioClip::kChannels,
                         AudioClip::kSampleRate);
  if (!stream) {
    SetError(error, std::string("unsupported sample layout: ") + SDL_GetError());
    return false;
  }
  out.reserve(out.size() + outFrames * AudioClip::kChannels);
  // The target size in floats counts from what out already holds, so it has to be taken before
  // drain starts to append.
  const size_t want = out.size() + outFrames * AudioClip::kChannels;
  constexpr size_t kSlice = 1 << 16;
  std::vector<float> chunk(kSlice);
  // Empties everything the stream has ready into out. Zero bytes means it needs more input, not
  // that the sound has ended; a negative count is an error.
  auto drain = [&] {
    for (;;) {
      int got = SDL_AudioStreamGet(stream, chunk.data(), static_cast<int>(chunk.size() * sizeof(float)));
      if (got < 0) return false;
      if (got == 0) return true;
      out.insert(out.end(), chunk.begin(), chunk.begin() + got / static_cast<int>(sizeof(float)));
    }
  };
  // Fed in slices so a long file never needs a second full-size copy inside the stream.
  const auto* bytesIn = static_cast<const Uint8*>(data);
  bool ok = true;
  for (size_t at = 0; ok && at < inFrames * frameBytes; at += kSlice) {
    size_t n = std::min(kSlice, inFrames * frameBytes - at);
    ok = SDL_AudioStreamPut(stream, bytesIn + at, static_cast<int>(n)) == 0 && drain();
  }
  // A tenth of a second of silence in the source format (unsigned samples rest at mid-scale).
  std::vector<Uint8> silence(frameBytes * static_cast<size_t>(rate / 10 + 1), 0);
  if (format == AUDIO_U8) std::fill(silence.begin(), silence.end(), Uint8{0x80});
  // Mid-scale for unsigned 16-bit is 0x8000, so only the high byte of each sample is set: the odd
  // bytes in little-endian data, the even ones in big-endian. Zero bytes would be full negative
  // swing and end the sound with a click.
  if (format == AUDIO_U16LSB || format == AUDIO_U16MSB)
    for (size_t i = format == AUDIO_U16LSB ? 1 : 0; i < silence.size(); i += 2) silence[i] = 0x80;
  ok = ok && SDL_AudioStreamPut(stream, silence.data(), static_cast<int>(silence.size())) == 0 && drain();
  // Flushing comes after the silence, because it marks the end of input and pushes out what the
  // stream still buffers.
  ok = ok && SDL_AudioStreamFlush(stream) == 0 && drain();
  SDL_FreeAudioStream(stream);
  if (!ok) {
    SetError(error, std::string("sample conversion failed: ") + SDL_GetError());
    return false;
  }
  // Cuts off the converted silence, or pads with zeros if the stream gave a little less than the
  // computed length.
  out.resize(want, 0.f);
  return true;
}

// The size test runs before memcmp, so a short buffer is never read past its end. Bytes 4 to 7
// hold the RIFF chunk size and are not compared.
bool IsWave(const Uint8* d, size_t n) { return n >= 12 && !memcmp(d, "RIFF", 4) && !memcmp(d + 8, "WAVE", 4); }
bool IsOgg(const Uint8* d, size_t n) { return n >= 4 && !memcmp(d, "OggS", 4); }

bool DecodeWav(const void* data, size_t size, std::vector<float>& out, std::string* error) {
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  SDL_AudioSpec spec{};
  Uint8* buf = nullptr;
  Uint32 len = 0;
  // The 1 makes SDL close rw itself, on failure too, so no path here frees it. The sample buffer
  // is SDL's and must go back through SDL_FreeWAV.
  if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) {
    SetError(error, std::string("not a readable WAV: ") + SDL_GetError());
    return false;
  }
  size_t frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
  // A zero frame size stops the && before the division. The length is checked before conversion,
  // so an overlong file costs no output buffer.
  bool ok = frameBytes > 0 && !TooLong(len / frameBytes, spec.freq);
  if (!ok) SetError(error, "WAV is too long or has a broken header");
  ok = ok && ConvertToClipFormat(spec.format, spec.channels, spec.freq, buf, len, out, error);
  SDL_FreeWAV(buf);
  return ok;
}

// libvorbisfile reads from memory through these callbacks.
struct MemoryReader {
  const Uint8* data;
  size_t size;
  // Stays between 0 and size: SeekMem refuses targets outside that range and ReadMem advances by
  // no more than what is left. ReadMem's subtraction would wrap around otherwise.
  size_t at = 0;
};

size_t ReadMem(void* dst, size_t size, size_t count, void* src) {
  auto* r = static_cast<MemoryReader*>(src);
  size_t n = std::min(size * count, r->size - r->at);
  memcpy(dst, r->data + r->at, n);
  r->at += n;
  // Returns whole items, as fread does, and 0 at the end of the data, which the library takes as
  // end of file.
  return size ? n / size : 0;
}
int SeekMem(void* src, ogg_int64_t offset, int whence) {
  auto* r = static_cast<MemoryReader*>(src);
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(r->at)
                                                                 : static_cast<ogg_int64_t>(r->size);
  ogg_int64_t to = base + offset;
  // Seeking exactly to size is allowed; the library does that to learn the length of the stream.
  if (to < 0 || to > static_cast<ogg_int64_t>(r->size)) return -1;
  r->at = static_cast<size_t>(to);
  return 0;
}
long TellMem(void* src) { return static_cast<long>(static_cast<MemoryReader*>(src)->at); }

bool DecodeOgg(const void* data, size_t size, std::vector<float>& out, std::string* error) {
  MemoryReader reader{static_cast<const Uint8*>(data), size};
  OggVorbis_File vf;
  // The close callback is null because the bytes belong to the caller and there is nothing to
  // close.
  ov_callbacks cb{ReadMem, SeekMem, nullptr, TellMem};
  if (ov_open_callbacks(&reader, &vf, nullptr, 0, cb) != 0) {
    SetError(error, "not a readable Ogg Vorbis stream");
    return false;
  }
  vorbis_info* info = ov_info(&vf, -1);
  int channels = info ? info->channels : 0;
  int rate = info ? static_cast<int>(info->rate) : 0;
  bool ok = channels == 1 || channels == 2;
  if (!ok) SetError(error, "only mono and stereo Ogg Vorbis is supported");
  std::vector<float> interleaved;
  for (int section = 0; ok;) {
    float** pcm = nullptr;
    long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n == OV_HOLE) continue;  // a gap in the stream is skipped, as players do
    if (n < 0) {
      SetError(error, "corrupt Ogg Vorbis data");
      ok = false;
      break;
    }
    if (n == 0) break;
    // The library hands back one array per channel, valid only until the next read, so the samples
    // are copied out at once and woven into L R L R order.
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c) interleaved.push_back(pcm[c][i]);
    // Tested after each block, so a stream that never seems to end is dropped shortly after
    // passing the limit instead of filling memory.
    if (TooLong(interleaved.size() / channels, rate)) {
      SetError(error, "Ogg Vorbis stream is too long");
      ok = false;
    }
  }
  ov_clear(&vf);
  return ok && ConvertToClipFormat(AUDIO_F32SYS, channels, rate, interleaved.data(),
                                   interleaved.size() * sizeof(float), out, error);
}

// Other formats (FLAC, MP3, ...) decode through SDL_mixer, which needs its device open.
bool DecodeWithMixer(const void* data, size_t size, std::vector<float>& out, std::string* error) {
  int freq = 0, channels = 0;
  Uint16 format = 0;
  // Zero means the SDL_mixer device is not open, and without it these formats cannot be decoded.
  if (!Mix_QuerySpec(&freq, &format, &channels)) {
    SetError(error, "unknown audio format");
    return false;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  if (!chunk) {
    SetError(error, std::string("unknown audio format: ") + Mix_GetError());
    return false;
  }
  // SDL_mixer has already converted the chunk to the device's format, so the layout to convert
  // from is the queried one, not that of the source file.
  bool ok = ConvertToClipFormat(format, channels, freq, chunk->abuf, chunk->alen, out, error);
  Mix_FreeChunk(chunk);
  return ok;
}

bool ReadFile(const std::filesystem::path& path, std::vector<char>& bytes, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetError(error, "cannot open " + path.string());
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// A null check accepts any content. Otherwise the signature is tested before decoding, so LoadWav
// refuses an Ogg file even though LoadFromMemory could decode it.
std::shared_ptr<AudioClip> LoadPath(const std::filesystem::path& path, std::string* error,
                                    bool (*check)(const Uint8*, size_t), const char* kind) {
  std::vector<char> bytes;
  if (!ReadFile(path, bytes, error)) return nullptr;
  if (check && !check(reinterpret_cast<const Uint8*>(bytes.data()), bytes.size())) {
    SetError(error, path.string() + " is not " + kind);
    return nullptr;
  }
  auto clip = AudioClip::LoadFromMemory(path.stem().string(), bytes.data(), bytes.size(), error);
  if (!clip && error) *error = path.string() + ": " + *error;
  return clip;
}

}  // namespace

// _frames is computed from _data, not from the parameter, which has been moved from by then. This
// relies on _data being declared before _frames, since members are initialised in declaration
// order.
AudioClip::AudioClip(std::string name, std::vector<float> interleavedStereo)
    : _name(std::move(name)), _data(std::move(interleavedStereo)), _frames(_data.size() / kChannels) {}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& path, std::string* error) {
  return LoadPath(path, error, nullptr, nullptr);
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& path, std::string* error) {
  return LoadPath(path, error, IsWave, "a WAV file");
}

std::shared_ptr<AudioClip> AudioClip::LoadOgg(const std::filesystem::path& path, std::string* error) {
  return LoadPath(path, error, IsOgg, "an Ogg file");
}

std::shared_ptr<AudioClip> AudioClip::LoadFromMemory(std::string name, const void* data, size_t size,
                                                     std::string* error) {
  // The upper limit exists because SDL takes the size as an int; a larger value would turn
  // negative in the casts.
  if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX)) {
    SetError(error, "empty or oversized audio data");
    return nullptr;
  }
  const auto* d = static_cast<const Uint8*>(data);
  std::vector<float> out;
  bool ok = IsWave(d, size)  ? DecodeWav(data, size, out, error)
            : IsOgg(d, size) ? DecodeOgg(data, size, out, error)
                             : DecodeWithMixer(data, size, out, error);
  if (!ok) return nullptr;
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(out)));
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, const float* samples, size_t frames,
                                                  int channels, int sampleRate, std::string* error) {
  if ((channels != 1 && channels != 2) || TooLong(frames, sampleRate) || (frames && !samples)) {
    SetError(error, "bad sample layout");
    return nullptr;
  }
  std::vector<float> out;
  // Samples already in clip format are copied as they are. With zero frames the conversion is
  // skipped too and the result is an empty clip, which the mixer declines to play.
  if (channels == kChannels && sampleRate == kSampleRate) {
    out.assign(samples, samples + frames * kChannels);
  } else if (frames && !ConvertToClipFormat(AUDIO_F32SYS, channels, sampleRate, samples,
                                            frames * channels * sizeof(float), out, error)) {
    return nullptr;
  }
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(out)));
}

}  // namespace tt
