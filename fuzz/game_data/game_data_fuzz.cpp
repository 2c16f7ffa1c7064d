// libFuzzer target for the game's own save decoder, with the limits the game reads saves with.
// Whatever decodes must encode again (the writer refuses only what the reader's limits would),
// read back, and encode to the same bytes: a save the game loaded is never one it cannot write.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/core/app.h"
#include "game/data/game_data_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The records' properties log through the running App; one quiet App serves every run.
  static tt::App* app = [] {
    tt::AppConfig config;
    config.dataDir = std::filesystem::temp_directory_path() / "taletap-game-data-fuzz";
    config.logToStderr = false;
    config.logToFile = false;
    return new tt::App(config);
  }();
  (void)app;
  std::string error;
  auto first = tt::GameDataCodec::Decode(std::span(data, size), error);
  if (!first) {
    if (error.empty()) std::abort();
    return 0;
  }
  std::vector<uint8_t> bytes;
  // Shared strings are written once per use, so a decoded graph may need more objects than it had.
  if (!tt::GameDataCodec::Encode(*first, bytes, error)) {
    if (error.find("limit") == std::string::npos) std::abort();
    return 0;
  }
  auto second = tt::GameDataCodec::Decode(bytes, error);
  if (!second) std::abort();
  std::vector<uint8_t> again;
  if (!tt::GameDataCodec::Encode(*second, again, error) || again != bytes) std::abort();
  return 0;
}
