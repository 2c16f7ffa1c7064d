#pragma once
// The folder of the sounds the build synthesises (tools/soundgen): "Sounds/<name>.wav" for the
// effects, "Bgm/..." and "tracks/..." for the music loops, "manifest.tsv" listing them all.
#include <filesystem>

namespace tt {

// The TALETAP_AUDIO_DIR environment variable overrides the build's folder (a moved install).
std::filesystem::path GeneratedAudioFolder();

}  // namespace tt
