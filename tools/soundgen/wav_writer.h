#pragma once
// 16-bit PCM stereo WAV at 44.1 kHz: the plainest file every decoder reads.
#include <filesystem>

#include "tools/soundgen/synth.h"

namespace tt::soundgen {

// Writes atomically (a temporary file renamed over the old one); false on an I/O error.
// Samples past full scale are clipped, and counted in *clipped when given.
bool WriteWav(const std::filesystem::path& path, const Buffer& buf, size_t* clipped = nullptr);

}  // namespace tt::soundgen
