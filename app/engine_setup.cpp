#include "app/engine_setup.h"

#include <chrono>
#include <thread>

#include "app/options.h"
#include "engine/assets/asset_system.h"
#include "engine/audio/audio_system.h"
#include "engine/core/app.h"
#include "engine/render/display.h"
#include "engine/render/screenshot_recorder.h"
#include "engine/render/sdl_runtime.h"
#include "engine/sdk/remote_config.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"

namespace tt {

void PrepareEngine(const Options& options) {
  if (options.headless) SdlRuntime::UseHeadlessDrivers();
}

void AttachEngineModules(App& app, const Options& options) {
  // The display pumps the window's events, so it comes first: input then sees this frame's.
  auto& display = app.AddModule<Display>(DisplayOptions{.headless = options.headless});
  // Headless, nobody sees a frame: only the screenshots are drawn, each when it is taken.
  display.drawFrames = !options.headless;
  app.AddModule<AudioSystem>(options.headless ? AudioOutput::Silent : AudioOutput::Auto);
  app.AddModule<UISystem>(app);  // brings the input module with it
  // Glyph runs name faces by their place in one font library: the UI lays out with the display's.
  if (display.renderer()) SetUIFonts(&display.fonts());
  if (!options.screenshotDir.empty()) app.AddModule<ScreenshotRecorder>(options.screenshotDir, options.screenshotEvery);
}

void StepPaced(App& app) {
  const auto start = std::chrono::steady_clock::now();
  app.Step();
  double least = app.config().fixedStep;
  if (least > 0) {
    if (AssetSystem::Current().pendingJobs() == 0 && !RemoteConfig::FetchInFlight()) return;
  } else {
    const TimeState& t = app.time();
    if (t.vSyncCount != 0 || t.targetFrameRate <= 0) return;
    least = 1.0 / t.targetFrameRate;
  }
  std::this_thread::sleep_until(start + std::chrono::duration<double>(least));
}

void FinishEngineModules(App& app) {
  if (auto* recorder = app.GetModule<ScreenshotRecorder>()) recorder->Finish(app);
}

}  // namespace tt
