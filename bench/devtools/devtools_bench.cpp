// Store screenshots of the running game's main screen (540 × 960 headless): the frame drawn again
// at 1× and at 4× (2160 × 3840), and a whole 4× shot with its PNG written; and the debug panel's
// log taking one developer-log line.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/render/display.h"
#include "engine/render/sdl_runtime.h"
#include "engine/sdk/ads/ad_sdk.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/bus/game_state_manager.h"
#include "game/data/data_manager.h"
#include "game/data/game_data.h"
#include "game/data/game_data_codec.h"
#include "game/devtools/camera_take_screen_shot1.h"
#include "game/devtools/debug_mode.h"
#include "game/devtools/dev_tools.h"
#include "game/flow/first_scene.h"
#include "game/util/file_extend.h"
#include "bench/support/game_bench.h"

namespace tt {
namespace {

std::filesystem::path Folder() { return std::filesystem::temp_directory_path() / "taletap-devtools-bench"; }

AppConfig Config() { return bench::HeadlessConfig(Folder()); }

// The main screen with the developer tools, the consent question answered on an earlier launch.
std::unique_ptr<App> MainScreen() {
  bench::WriteAnsweredSave(Folder());
  auto app = std::make_unique<App>(Config());
  sdk::AdSdk::Current().testConfig().fillRate = 0;
  auto& d = app->AddModule<Display>(DisplayOptions{.headless = true, .width = 540, .height = 960});
  app->AddModule<UISystem>(*app);
  SetUIFonts(&d.fonts());
  RegisterGameScenes(*app);
  RegisterDevTools(*app);
  app->scenes().LoadScene(0);
  for (int i = 0; i < 3000 && GameStateManager::CurrentState() != GameState::Idle; ++i) app->Step();
  app->RunFrames(120);
  return app;
}

CameraTakeScreenShot1* Shot() {
  GameObject* go = GameObject::Find("ScreenShot");
  return go ? go->GetComponent<CameraTakeScreenShot1>() : nullptr;
}

void Capture(benchmark::State& state) {
  auto app = MainScreen();
  CameraTakeScreenShot1* shot = Shot();
  if (!shot) {
    state.SkipWithError("no screenshot tool in the first scene");
    return;
  }
  shot->UpScale = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(shot->Capture());
  state.counters["pixels"] = static_cast<double>(540 * 960) * shot->UpScale * shot->UpScale;
}

void BM_StoreShotCapture(benchmark::State& state) { Capture(state); }
BENCHMARK(BM_StoreShotCapture)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// Capture, PNG encoding and the confined write of one 4× picture.
void BM_StoreShotSaved(benchmark::State& state) {
  auto app = MainScreen();
  CameraTakeScreenShot1* shot = Shot();
  if (!shot) {
    state.SkipWithError("no screenshot tool in the first scene");
    return;
  }
  shot->folder = Folder() / "shots";
  for (auto _ : state) benchmark::DoNotOptimize(shot->SaveScreenshot("bench.png"));
}
BENCHMARK(BM_StoreShotSaved)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// A developer-log line taken into a full panel log (what every line of the game costs it).
void BM_PanelLogLine(benchmark::State& state) {
  auto app = MainScreen();
  for (int i = 0; i < 40; ++i) DebugMode::Log("warming line " + std::to_string(i));
  for (auto _ : state) DebugMode::Log("[Bench] a line of the developer log");
}
BENCHMARK(BM_PanelLogLine)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tt

BENCHMARK_MAIN();
