// Frame costs of the schedulers: many tweens and many sequences advanced by one frame.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/app.h"
#include "engine/core/game_object.h"

namespace tt {
namespace {

AppConfig BenchConfig() {
  AppConfig c;
  c.dataDir = std::filesystem::temp_directory_path() / "taletap-bench";
  c.logToStderr = false;
  c.logToFile = false;
  return c;
}

// An empty component: it gives sequences an owner to start on and objects something to carry,
// without work of its own.
struct Host : Component {};

void BM_TweensAdvanceOneFrame(benchmark::State& state) {
  App app(BenchConfig());
  std::vector<GameObject*> objs;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    GameObject* o = GameObject::Create("t" + std::to_string(i));
    // Long tweens with infinite loops, so every frame does the full work.
    DOLocalMove(o->transform(), {100, 50, 0}, 10.f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::InOutQuad);
  }
  // Calls the tween scheduler directly, so the rest of a frame stays out of the time. At 1/60 a
  // tick, one 10 second leg of a tween takes 600 ticks.
  for (auto _ : state) app.tweens().Tick(1.f / 60, 1.f / 60);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TweensAdvanceOneFrame)->Arg(1000);

// Never finishes: it counts once, then sleeps until a later frame, so the number of live sequences
// stays at n. The counter is used through a pointer and must outlive the ticking.
Sequence Ticker(int* counter) {
  for (;;) {
    ++*counter;
    co_await WaitFrame{};
  }
}

void BM_SequencesAdvanceOneFrame(benchmark::State& state) {
  App app(BenchConfig());
  const int n = static_cast<int>(state.range(0));
  int counter = 0;
  auto* host = GameObject::Create("host")->AddComponent<Host>();
  for (int i = 0; i < n; ++i) host->StartSequence(Ticker(&counter));
  int64_t frame = 1;
  for (auto _ : state) {
    // The number is raised before each tick, giving 2, 3, 4 and so on. Without a new frame number
    // the sequences waiting for the next frame would have no reason to wake.
    app.time().frameCount = ++frame;  // only the scheduler runs: advance its frame by hand
    app.sequences().Tick();
  }
  state.SetItemsProcessed(state.iterations() * n);
  benchmark::DoNotOptimize(counter);
}
BENCHMARK(BM_SequencesAdvanceOneFrame)->Arg(1000);

// Here the full Step runs, so the result is the cost of a whole frame with n idle objects in it.
void BM_EmptyFrameWithObjects(benchmark::State& state) {
  App app(BenchConfig());
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) GameObject::Create("o" + std::to_string(i))->AddComponent<Host>();
  for (auto _ : state) app.Step();
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EmptyFrameWithObjects)->Arg(1000);

}  // namespace
}  // namespace tt

BENCHMARK_MAIN();
