// The running game at 540 × 960 headless: a frame on the main screen and in a story level, the
// update side (logic, animation, layout, input, tweens) and the drawing apart; start-up from a new
// App to the first drawn frame; and the start-up's own work (loadGameIn) without the splash's
// one-second wait. The consent question was answered on an earlier launch.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "engine/core/app.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/render/sdl_runtime.h"
#include "engine/sdk/ads/ad_sdk.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/bus/game_state_manager.h"
#include "game/data/data_manager.h"
#include "game/data/game_data.h"
#include "game/data/game_data_codec.h"
#include "game/flow/first_scene.h"
#include "game/flow/game_ui_manager.h"
#include "game/util/file_extend.h"
#include "bench/support/game_bench.h"

namespace tt {
namespace {

std::filesystem::path Folder() { return std::filesystem::temp_directory_path() / "taletap-flow-bench"; }

AppConfig Config() { return bench::HeadlessConfig(Folder()); }

void WriteAnsweredSave() { bench::WriteAnsweredSave(Folder()); }

std::unique_ptr<App> StartGame(bool display, bool drawEveryFrame) {
  auto app = std::make_unique<App>(Config());
  sdk::AdSdk::Current().testConfig().fillRate = 0;  // no ad covers the screens measured
  if (display) {
    auto& d = app->AddModule<Display>(DisplayOptions{.headless = true, .width = 540, .height = 960});
    d.drawFrames = drawEveryFrame;
    app->AddModule<UISystem>(*app);
    SetUIFonts(&d.fonts());
  } else {
    app->AddModule<UISystem>(*app);
    app->GetModule<InputSystem>()->SetScreenSize(540, 960);
  }
  RegisterGameScenes(*app);
  app->scenes().LoadScene(0);
  return app;
}

bool StepUntil(App& app, GameState s, int maxFrames = 3000) {
  for (int i = 0; i < maxFrames && GameStateManager::CurrentState() != s; ++i) app.Step();
  return GameStateManager::CurrentState() == s;
}

// On the main screen, its entry animations over.
std::unique_ptr<App> MainScreen(bool display) {
  WriteAnsweredSave();
  auto app = StartGame(display, false);
  StepUntil(*app, GameState::Idle);
  app->RunFrames(120);
  return app;
}

// In the first story level, past its loading screen, while its prologue and idle loop play.
std::unique_ptr<App> StoryLevel(bool display) {
  auto app = MainScreen(display);
  GameStateManager::LoadGame();
  StepUntil(*app, GameState::Play);
  for (int i = 0; i < 600 && !DataManager::flags().isLevelLoaded; ++i) app->Step();
  app->RunFrames(90);
  return app;
}

void Update(benchmark::State& state, std::unique_ptr<App> (*make)(bool)) {
  auto app = make(false);
  for (auto _ : state) app->Step();
  state.counters["state"] = static_cast<double>(GameStateManager::CurrentState());
}

// The whole frame as a window draws it: the update, then the drawing of what changed.
void Frame(benchmark::State& state, std::unique_ptr<App> (*make)(bool)) {
  auto app = make(true);
  Display::Find(*app)->drawFrames = true;
  for (auto _ : state) app->Step();
}

// The drawing alone, of a frame already drawn once (what an unchanged screen costs).
void Draw(benchmark::State& state, std::unique_ptr<App> (*make)(bool)) {
  auto app = make(true);
  Display* display = Display::Find(*app);
  for (auto _ : state) {
    display->renderSystem()->DrawFrame(*app);
    display->renderer()->Present();
  }
}

void BM_MainScreenUpdate(benchmark::State& state) { Update(state, MainScreen); }
void BM_MainScreenFrame(benchmark::State& state) { Frame(state, MainScreen); }
void BM_StoryLevelFrame(benchmark::State& state) { Frame(state, StoryLevel); }
void BM_MainScreenDraw(benchmark::State& state) { Draw(state, MainScreen); }
void BM_StoryLevelUpdate(benchmark::State& state) { Update(state, StoryLevel); }
void BM_StoryLevelDraw(benchmark::State& state) { Draw(state, StoryLevel); }
BENCHMARK(BM_MainScreenUpdate)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_MainScreenFrame)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_StoryLevelFrame)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_MainScreenDraw)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_StoryLevelUpdate)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_StoryLevelDraw)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// From a new App to the first frame on screen (the splash), as the executable starts.
void BM_StartupToFirstFrame(benchmark::State& state) {
  WriteAnsweredSave();
  for (auto _ : state) {
    auto app = StartGame(true, true);
    app->Step();
    state.PauseTiming();
    app.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

// The start-up's own work: data, sounds, ads, services, remote settings, to the main screen's
// state, with the splash's one-second wait taken out (frames stepped as fast as they go).
void BM_LoadGameInWithoutSplashWait(benchmark::State& state) {
  WriteAnsweredSave();
  for (auto _ : state) {
    auto app = StartGame(false, false);
    if (GameUIManager* ui = GameUIManager::instance()) ui->waitTimeForLoadAd = 0;
    StepUntil(*app, GameState::Idle);
    state.PauseTiming();
    if (GameStateManager::CurrentState() != GameState::Idle) state.SkipWithError("the start-up did not reach idle");
    app.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadGameInWithoutSplashWait)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tt

BENCHMARK_MAIN();
