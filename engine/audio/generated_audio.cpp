/*
 * Looks the folder up on each call; an empty environment value counts as unset.
 */
#include "engine/audio/generated_audio.h"

#include <cstdlib>

namespace tt {

std::filesystem::path GeneratedAudioFolder() {
  if (const char* dir = std::getenv("TALETAP_AUDIO_DIR"); dir && *dir) return dir;
  return TALETAP_GENERATED_AUDIO_DIR;
}

}  // namespace tt
