// Save and load of a full GameData graph (eight lists of 20 items) with our codec, and the same
// graph through Mono's BinaryFormatter in the same run for comparison.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "engine/serial/nrbf_reader.h"
#include "engine/serial/nrbf_writer.h"
#include "tests/engine/serial/save_schema.h"
#include "bench/support/ns_per_op.h"

namespace {

// Save, Graph and Bytes form a chain, each built from the one before on its first call and then
// kept. Function statics settle the order of construction, and all benchmarks work on the same
// data.
const nlohmann::json& Save() {
  static const nlohmann::json save = tt::savetest::FilledSave(20);
  return save;
}

const tt::NrbfGraph& Graph() {
  static const tt::NrbfGraph graph = tt::savetest::GraphFromJson(Save());
  return graph;
}

const std::vector<uint8_t>& Bytes() {
  static const std::vector<uint8_t> bytes = tt::WriteNrbf(Graph()).value();
  return bytes;
}

void BM_SaveGameData(benchmark::State& state) {
  for (auto _ : state) {
    auto bytes = tt::WriteNrbf(Graph());
    benchmark::DoNotOptimize(bytes);
  }
  // Throughput is counted in bytes of the written stream, the same measure for saving and loading,
  // so the two rates can be compared directly.
  state.SetBytesProcessed(int64_t(state.iterations() * Bytes().size()));
}
BENCHMARK(BM_SaveGameData);

void BM_LoadGameData(benchmark::State& state) {
  for (auto _ : state) {
    auto graph = tt::ReadNrbf(Bytes());
    benchmark::DoNotOptimize(graph);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * Bytes().size()));
}
BENCHMARK(BM_LoadGameData);

// Loading as the game does it: bytes to graph to the model's values.
void BM_LoadAndMapGameData(benchmark::State& state) {
  for (auto _ : state) {
    auto graph = tt::ReadNrbf(Bytes());
    // A new object on each iteration, so the mapping fills an empty one every time.
    nlohmann::json out;
    std::string error;
    benchmark::DoNotOptimize(tt::savetest::JsonFromGraph(graph.value(), out, error));
  }
}
BENCHMARK(BM_LoadAndMapGameData);

using tt::bench::NsPerOp;

// One iteration: times N loops of each side back to back and reports both with their ratio.
void BM_CompareWithMono(benchmark::State& state) {
  const std::string mono = TALETAP_MONO;
  const std::string peer = TALETAP_NRBF_PEER;
  // CMake leaves a value ending in NOTFOUND when it can't find a program, so that counts as
  // missing just like an empty path.
  if (mono.empty() || mono.find("NOTFOUND") != std::string::npos || peer.empty()) {
    state.SkipWithError("mono is not installed");
    return;
  }
  const int n = int(state.range(0));
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("taletap_serial_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path in = dir / "save.json";
  const fs::path out = dir / "mono.json";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // peer reads it.
  std::ofstream(in) << Save().dump();
  for (auto _ : state) {
    // The quotes keep paths with spaces whole in the shell. The peer gets the same loop count and
    // prints its figures as JSON.
    const std::string cmd = "'" + mono + "' '" + peer + "' bench '" + in.string() + "' " + std::to_string(n) + " > '" + out.string() + "'";
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("the peer's bench mode failed");
      return;
    }
    std::ifstream result(out);
    const nlohmann::json m = nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(result), {}));
    const double oursSave = NsPerOp(n, [] { benchmark::DoNotOptimize(tt::WriteNrbf(Graph())); });
    const double oursLoad = NsPerOp(n, [] { benchmark::DoNotOptimize(tt::ReadNrbf(Bytes())); });
    state.counters["ours_save_ns"] = oursSave;
    state.counters["ours_load_ns"] = oursLoad;
    state.counters["mono_save_ns"] = m["serialize_ns"].get<double>();
    state.counters["mono_load_ns"] = m["deserialize_ns"].get<double>();
    // Mono's time over ours: 30,000 ns against 10,000 gives 3, and a value above 1 means our codec
    // is faster.
    state.counters["save_speedup"] = m["serialize_ns"].get<double>() / oursSave;
    state.counters["load_speedup"] = m["deserialize_ns"].get<double>() / oursLoad;
    state.counters["bytes"] = double(Bytes().size());
    state.counters["mono_bytes"] = m["bytes"].get<double>();
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}
// A single iteration already runs each side 2000 times; more iterations would start the Mono
// process again for each one.
BENCHMARK(BM_CompareWithMono)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
