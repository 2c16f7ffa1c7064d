// The sound index the boot builds (the whole "Sounds" folder, read and decoded), on the main
// thread and with the decoding on the asset worker, and one effect played on a new object.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "engine/assets/resources.h"
#include "engine/audio/audio_system.h"
#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "game/audio/sound_manager.h"

namespace {

using namespace tt;

struct BenchApp {
  BenchApp() {
    AppConfig c;
    c.dataDir = std::filesystem::temp_directory_path() / "taletap-sound-bench";
    c.logToStderr = false;
    c.logToFile = false;
    c.fixedStep = 1.0 / 60.0;
    app = std::make_unique<App>(c);
    app->AddModule<AudioSystem>(AudioOutput::Silent);
    auto* go = GameObject::Create("Sound");
    sound = go->AddComponent<SoundManager>();
    sound->loadAllSoundsAtStart = false;
    sound->soundIntro = "";
    app->Step();
  }
  std::unique_ptr<App> app;
  SoundManager* sound = nullptr;
};

// A fresh App each round, so every file is read and decoded again.
void BM_BootIndexOnMainThread(benchmark::State& state) {
  size_t count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BenchApp b;
    state.ResumeTiming();
    SoundManager::LoadAllSounds("");
    count = SoundManager::allSounds().size();
  }
  state.counters["sounds"] = double(count);
}
BENCHMARK(BM_BootIndexOnMainThread)->Unit(benchmark::kMillisecond);

// The sequence the start-up runs: the whole time until the index is in, stepping frames as fast as
// they go, and the longest single frame on the way (what the player could notice).
void BM_BootIndexSequence(benchmark::State& state) {
  double longest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BenchApp b;
    bool done = false;
    auto seq = [](bool* flag) -> Sequence {
      Sequence load = SoundManager::DOLoadAllSounds("");
      co_await std::move(load);
      *flag = true;
    };
    state.ResumeTiming();
    b.sound->StartSequence(seq(&done));
    longest = 0;
    while (!done) {
      auto t0 = std::chrono::steady_clock::now();
      b.app->Step();
      longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
  }
  state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_BootIndexSequence)->Unit(benchmark::kMillisecond);

void BM_PlayEffect(benchmark::State& state) {
  BenchApp b;
  SoundManager::LoadAllSounds("");
  if (!SoundManager::allSounds().count("sfx_click")) state.SkipWithError("no sfx_click in the build's sounds");
  int n = 0;
  for (auto _ : state) {
    SoundManager::Play("sfx_click");
    // Let the short click end and its object go now and then, as in play.
    if (++n % 32 == 0) {
      state.PauseTiming();
      b.app->RunFrames(10);
      state.ResumeTiming();
    }
  }
  state.counters["objects_left"] = double(b.sound->transform()->childCount());
}
BENCHMARK(BM_PlayEffect)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
