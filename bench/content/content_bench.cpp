// The content steps of the build: levelgen over every level source (read, expand, write) and the
// content check over what the build made. The build's whole generation must stay under a minute
// on two cores; these show how much of it the levels take.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "tools/contentcheck/content_check.h"
#include "tools/levelgen/generate_all.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Sources() {
  std::vector<fs::path> out;
  for (auto& e : fs::recursive_directory_iterator(fs::path(TALETAP_SOURCE_DIR) / "content/levels/src"))
    if (e.path().extension() == ".json") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// A fresh output folder each time, so every file is written as on a clean build.
void BM_GenerateAllLevels(benchmark::State& state) {
  const fs::path src = TALETAP_SOURCE_DIR;
  const auto sources = Sources();
  const fs::path out = fs::temp_directory_path() / ("taletap-content-bench-" + std::to_string(::getpid()));
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(out);
    state.ResumeTiming();
    auto r = tt::GenerateAll(src / "content/rigs", out, {}, sources, src / "content/art");
    if (!r.ok) state.SkipWithError(r.error.c_str());
  }
  fs::remove_all(out);
  state.counters["levels"] = static_cast<double>(sources.size());
}
BENCHMARK(BM_GenerateAllLevels)->Unit(benchmark::kMillisecond);

void BM_ContentCheck(benchmark::State& state) {
  if (!fs::exists(TALETAP_CATALOG_FILE)) {
    state.SkipWithError("build the asset catalog first");
    return;
  }
  for (auto _ : state) {
    tt::ContentCheck check(TALETAP_SOURCE_DIR, TALETAP_CATALOG_FILE);
    benchmark::DoNotOptimize(check.Run());
  }
}
BENCHMARK(BM_ContentCheck)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
