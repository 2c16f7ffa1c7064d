// The player's save end to end: the record to bytes and back, and the whole save and load through
// the file service (atomic write with fsync, read, strict decode).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/app.h"
#include "game/data/game_data_codec.h"
#include "game/util/file_extend.h"

namespace {

using namespace tt;

// A player deep into the game: every catalog half owned.
GameData TypicalSave() {
  GameData g;
  g.user->coin = 12345;
  g.user->level = 30;
  g.user->abTesting = "B";
  int n = 0;
  for (auto* list : g.lists()) {
    for (int i = 0; i < 4; ++i) {
      SaveData s;
      s.id = "item_" + std::to_string(n) + "_" + std::to_string(i);
      s.isUnlocked = true;
      s.isSelected = i == 0;
      list->push_back(s);
    }
    ++n;
  }
  return g;
}

void BM_EncodeSave(benchmark::State& state) {
  const GameData g = TypicalSave();
  std::vector<uint8_t> bytes;
  std::string error;
  for (auto _ : state) {
    GameDataCodec::Encode(g, bytes, error);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_EncodeSave);

void BM_DecodeSave(benchmark::State& state) {
  std::vector<uint8_t> bytes;
  std::string error;
  GameDataCodec::Encode(TypicalSave(), bytes, error);
  for (auto _ : state) benchmark::DoNotOptimize(GameDataCodec::Decode(bytes, error));
}
BENCHMARK(BM_DecodeSave);

struct BenchApp {
  BenchApp() {
    AppConfig c;
    c.dataDir = std::filesystem::temp_directory_path() / "taletap-data-bench";
    c.logToStderr = false;
    c.logToFile = false;
    c.logLevel = LogLevel::Error;
    app = std::make_unique<App>(c);
  }
  ~BenchApp() {
    const auto dir = app->dataDir();
    app.reset();
    std::filesystem::remove_all(dir);
  }
  std::unique_ptr<App> app;
};

void BM_SaveToDisk(benchmark::State& state) {
  BenchApp b;
  const GameData g = TypicalSave();
  for (auto _ : state) FileExtend::SaveData("GameData", g);
}
BENCHMARK(BM_SaveToDisk)->Unit(benchmark::kMicrosecond);

void BM_LoadFromDisk(benchmark::State& state) {
  BenchApp b;
  FileExtend::SaveData("GameData", TypicalSave());
  for (auto _ : state) benchmark::DoNotOptimize(FileExtend::LoadData<GameData>("GameData"));
}
BENCHMARK(BM_LoadFromDisk)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
