// What analytics costs the frame: LogEvent normalises and queues; the journal file and any upload
// are the worker's.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/sdk/analytics.h"
#include "game/services/firebase_manager.h"

namespace tt {
namespace {

AppConfig BenchConfig() {
  AppConfig c;
  c.dataDir = std::filesystem::temp_directory_path() / "taletap-bench-services";
  std::filesystem::remove_all(c.dataDir);
  c.logToStderr = false;
  c.logToFile = false;
  return c;
}

void BM_LogEventOnTheFrameThread(benchmark::State& state) {
  App app(BenchConfig());
  {
    ActivationBatch batch(app);
    auto* f = GameObject::Create("FirebaseManager")->AddComponent<FirebaseManager>();
    f->initAtStart = false;
    f->catchCrashes = false;
  }
  auto h = FirebaseManager::instance()->StartSequence(FirebaseManager::DoCheckStatus({}, 5));
  for (int i = 0; i < 100 && h.IsRunning(); ++i) app.Step();
  if (FirebaseManager::AnalyticStatus() != FirebaseStatus::Initialized) {
    state.SkipWithError("analytics did not initialise");
    return;
  }
  const EventParams params{{"placement", std::string("ResultScreen")}, {"item", std::string("coin_x2")}, {"level", 12}};
  int64_t n = 0;
  for (auto _ : state) {
    FirebaseManager::LogEvent("ad_reward_showsuccess", params);
    // The worker keeps up in a game; here the queue is emptied outside the timing now and then.
    if (++n % 4096 == 0) {
      state.PauseTiming();
      Analytics::Flush();
      state.ResumeTiming();
    }
  }
  Analytics::Flush();
}
BENCHMARK(BM_LogEventOnTheFrameThread);

void BM_NormaliseText(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FirebaseManager::NormaliseText("InterstitialResultScreen"));
}
BENCHMARK(BM_NormaliseText);

}  // namespace
}  // namespace tt

BENCHMARK_MAIN();
