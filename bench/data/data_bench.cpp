// The player's save end to end: the record to bytes and back (straight and through the object
// graph), a full save against Mono's BinaryFormatter on the same file, and the whole save and load
// through the file service (atomic write with fsync, read, strict decode).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "engine/core/app.h"
#include "game/data/game_data_codec.h"
#include "game/data/game_data_json.h"
#include "game/util/file_extend.h"
#include "tests/engine/serial/save_schema.h"
#include "bench/support/ns_per_op.h"

namespace {

using namespace tt;

// A player deep into the game: every catalog half owned.
GameData TypicalSave() {
  GameData g;
  g.user->coin = 12345;
  g.user->level = 30;
  g.user->abTesting = "B";
  int n = 0;
  // Each list gets four items, of which the first is selected. The list number n goes into the id,
  // so item_0_1 and item_1_1 differ and no id repeats across lists.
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
  // Declared outside the loop so that its memory can be reused from one pass to the next.
  std::vector<uint8_t> bytes;
  std::string error;
  for (auto _ : state) {
    GameDataCodec::Encode(g, bytes, error);
    benchmark::DoNotOptimize(bytes.data());
  }
  // The size comes from the last pass; every pass encodes the same record.
  state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_EncodeSave);

void BM_DecodeSave(benchmark::State& state) {
  std::vector<uint8_t> bytes;
  std::string error;
  GameDataCodec::Encode(TypicalSave(), bytes, error);
  // The bytes are made once above. The decoded result is dropped within the statement, so freeing
  // it is part of the measured time.
  for (auto _ : state) benchmark::DoNotOptimize(GameDataCodec::Decode(bytes, error));
}
BENCHMARK(BM_DecodeSave);

void BM_EncodeSaveViaGraph(benchmark::State& state) {
  // The same record as in BM_EncodeSave, so the two timings differ only by the way of encoding.
  const GameData g = TypicalSave();
  std::vector<uint8_t> bytes;
  std::string error;
  for (auto _ : state) {
    GameDataCodec::EncodeViaGraph(g, bytes, error);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_EncodeSaveViaGraph);

void BM_DecodeSaveViaGraph(benchmark::State& state) {
  std::vector<uint8_t> bytes;
  std::string error;
  // The input comes from the straight encoder, not the graph one, so both decoding benchmarks read
  // the same bytes.
  GameDataCodec::Encode(TypicalSave(), bytes, error);
  for (auto _ : state) benchmark::DoNotOptimize(GameDataCodec::DecodeViaGraph(bytes, error));
}
BENCHMARK(BM_DecodeSaveViaGraph);

// A full save: every member set and 20 items in each of the eight lists.
const nlohmann::json& FullSaveJson() {
  // Built on the first call and kept, so later callers pay nothing for it.
  static const nlohmann::json j = savetest::FilledSave(20);
  return j;
}

const GameData& FullSave() {
  // Converted once from the JSON above, which makes our side and Mono's start from the same
  // values. A failed conversion ends the program, because every later use dereferences the
  // pointer.
  static const std::unique_ptr<GameData> g = [] {
    std::string error;
    auto d = GameDataJson::FromJson(FullSaveJson(), error);
    if (!d) {
      std::fprintf(stderr, "the full save does not map to a GameData: %s\n", error.c_str());
      std::abort();
    }
    return d;
  }();
  return *g;
}

using tt::bench::NsPerOp;

// One iteration: Mono's BinaryFormatter saves and loads the same GameData N times in its own
// process, then we do, straight and through the graph; each side times its own loop per operation.
void BM_CompareWithMono(benchmark::State& state) {
  const std::string mono = TALETAP_MONO;
  const std::string peer = TALETAP_NRBF_PEER;
  // CMake leaves a value ending in NOTFOUND when a program search fails, so that counts as missing
  // just as an empty path does.
  if (mono.empty() || mono.find("NOTFOUND") != std::string::npos || peer.empty()) {
    state.SkipWithError("mono is not installed");
    return;
  }
  // The number of operations in each timed loop, on both sides: 2000 as registered below.
  const int n = int(state.range(0));
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("taletap_data_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path in = dir / "save.json";
  const fs::path out = dir / "mono.json";
  // The temporary stream closes at the end of this statement, so the peer finds a complete file
  // when it starts.
  std::ofstream(in) << GameDataJson::ToJson(FullSave()).dump();
  const GameData& g = FullSave();
  std::vector<uint8_t> bytes;
  std::string error;
  // Encoded before the loop, as the two load timings need finished bytes to decode.
  GameDataCodec::Encode(g, bytes, error);
  for (auto _ : state) {
    // The paths are quoted for the shell because they may hold spaces. The peer's standard output
    // goes to mono.json, which is read back below.
    const std::string cmd = "'" + mono + "' '" + peer + "' bench '" + in.string() + "' " + std::to_string(n) + " > '" + out.string() + "'";
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("the peer's bench mode failed");
      return;
    }
    std::ifstream result(out);
    const nlohmann::json m = nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(result), {}));
    // A separate buffer for the save timings, so that they don't overwrite the bytes the load
    // timings decode.
    std::vector<uint8_t> scratch;
    const double save = NsPerOp(n, [&] { GameDataCodec::Encode(g, scratch, error); benchmark::DoNotOptimize(scratch.data()); });
    const double load = NsPerOp(n, [&] { benchmark::DoNotOptimize(GameDataCodec::Decode(bytes, error)); });
    const double graphSave = NsPerOp(n, [&] { GameDataCodec::EncodeViaGraph(g, scratch, error); benchmark::DoNotOptimize(scratch.data()); });
    const double graphLoad = NsPerOp(n, [&] { benchmark::DoNotOptimize(GameDataCodec::DecodeViaGraph(bytes, error)); });
    const double monoSave = m["serialize_ns"].get<double>(), monoLoad = m["deserialize_ns"].get<double>();
    state.counters["ours_save_ns"] = save;
    state.counters["ours_load_ns"] = load;
    state.counters["graph_save_ns"] = graphSave;
    state.counters["graph_load_ns"] = graphLoad;
    state.counters["mono_save_ns"] = monoSave;
    state.counters["mono_load_ns"] = monoLoad;
    // Save and load are added before dividing, so the slower of the two weighs more. If Mono took
    // 30 + 50 and we took 3 + 5, the result is 80 / 8 = 10; above 1 means we are faster.
    state.counters["speedup"] = (monoSave + monoLoad) / (save + load);
    state.counters["graph_speedup"] = (monoSave + monoLoad) / (graphSave + graphLoad);
    state.counters["bytes"] = double(bytes.size());
    state.counters["mono_bytes"] = m["bytes"].get<double>();
  }
  // With an error code the removal doesn't throw, so a failed cleanup can't spoil a finished
  // measurement.
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}
// One iteration is enough, since it already repeats each operation 2000 times; more would start
// the Mono process again.
BENCHMARK(BM_CompareWithMono)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

// An app with its own data folder for the two disk benchmarks, removed with everything in it at
// the end.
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
    // The path is copied first because it can't be asked for once the app is gone, and the app is
    // destroyed before its folder is deleted.
    const auto dir = app->dataDir();
    app.reset();
    std::filesystem::remove_all(dir);
  }
  std::unique_ptr<App> app;
};

void BM_SaveToDisk(benchmark::State& state) {
  BenchApp b;
  const GameData g = TypicalSave();
  // Every pass saves under the same name, so all but the first replace an existing file.
  for (auto _ : state) FileExtend::SaveData("GameData", g);
}
BENCHMARK(BM_SaveToDisk)->Unit(benchmark::kMicrosecond);

void BM_LoadFromDisk(benchmark::State& state) {
  BenchApp b;
  // Puts the file in place before timing, as the folder is removed after each benchmark and no
  // earlier save can be relied on.
  FileExtend::SaveData("GameData", TypicalSave());
  for (auto _ : state) benchmark::DoNotOptimize(FileExtend::LoadData<GameData>("GameData"));
}
BENCHMARK(BM_LoadFromDisk)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
