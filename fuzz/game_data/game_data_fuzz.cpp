// libFuzzer target for the game's own save decoder, with the limits the game reads saves with.
// Whatever decodes must encode again (the writer refuses only what the reader's limits would),
// read back, and encode to the same bytes: a save the game loaded is never one it cannot write.
// The direct path and the graph path must agree: a file the direct reader takes gives the graph
// reader's record, and both writers give the same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/core/app.h"
#include "game/data/game_data_codec.h"
#include "game/data/game_data_direct_codec.h"
#include "game/data/game_data_json.h"

namespace {

bool Same(const tt::GameData& a, const tt::GameData& b) {
  return tt::GameDataJson::ToJson(a).dump() == tt::GameDataJson::ToJson(b).dump();
}

}  // namespace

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
  const std::span<const uint8_t> input(data, size);
  std::string error;
  auto first = tt::GameDataCodec::DecodeViaGraph(input, error);
  auto direct = tt::GameDataDirectCodec::Decode(input, tt::GameDataCodec::Limits());
  if (!first) {
    if (error.empty() || direct) std::abort();
    return 0;
  }
  if (direct && !Same(*direct, *first)) std::abort();
  std::vector<uint8_t> bytes;
  // Shared strings are written once per use, so a decoded graph may need more objects than it had.
  if (!tt::GameDataCodec::EncodeViaGraph(*first, bytes, error)) {
    if (error.find("limit") == std::string::npos) std::abort();
    std::vector<uint8_t> ignored;
    if (tt::GameDataCodec::Encode(*first, ignored, error)) std::abort();
    return 0;
  }
  std::vector<uint8_t> straight;
  if (!tt::GameDataDirectCodec::Encode(*first, tt::GameDataCodec::Limits(), straight) || straight != bytes) std::abort();
  auto second = tt::GameDataCodec::Decode(bytes, error);
  if (!second) std::abort();
  // The writer's own layout is always the direct reader's.
  if (!tt::GameDataDirectCodec::Decode(bytes, tt::GameDataCodec::Limits())) std::abort();
  std::vector<uint8_t> again;
  if (!tt::GameDataCodec::Encode(*second, again, error) || again != bytes) std::abort();
  return 0;
}
