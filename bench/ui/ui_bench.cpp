// Cost of the widget gallery at 540 × 960 headless: a whole frame (input, updates, layout,
// tweens, drawing), the update side alone (no display) and the drawing alone. The gallery's script
// keeps toasts, the popup and the screen's slides going, so the frames differ as in play.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/app.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/render/sdl_runtime.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/devtools/gallery.h"

namespace tt {
namespace {

std::unique_ptr<App> MakeGallery(bool withDisplay) {
  SdlRuntime::UseHeadlessDrivers();
  AppConfig config;
  config.logToStderr = false;
  config.logToFile = false;
  config.logLevel = LogLevel::Warning;
  config.dataDir = std::filesystem::temp_directory_path() / "taletap-ui-bench";
  auto app = std::make_unique<App>(config);
  if (withDisplay) {
    auto& display = app->AddModule<Display>(DisplayOptions{.headless = true, .width = 540, .height = 960});
    app->AddModule<UISystem>(*app);
    SetUIFonts(&display.fonts());
  } else {
    app->AddModule<UISystem>(*app);
    app->GetModule<InputSystem>()->SetScreenSize(540, 960);
  }
  app->scenes().AddToBuildList("Gallery", [](Scene&) { BuildGallery(); });
  app->scenes().LoadScene(0);
  app->RunFrames(120);  // past the first slide-in, glyphs cached
  return app;
}

void BM_GalleryFrame(benchmark::State& state) {
  auto app = MakeGallery(true);
  for (auto _ : state) app->Step();
}
BENCHMARK(BM_GalleryFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_GalleryUpdate(benchmark::State& state) {
  auto app = MakeGallery(false);
  for (auto _ : state) app->Step();
}
BENCHMARK(BM_GalleryUpdate)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_GalleryRender(benchmark::State& state) {
  auto app = MakeGallery(true);
  Display* display = Display::Find(*app);
  for (auto _ : state) display->Render(*app);
}
BENCHMARK(BM_GalleryRender)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tt

BENCHMARK_MAIN();
