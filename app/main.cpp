// taletap: starts the game in a window, or headless for tests, bots and screenshots.
#include <chrono>
#include <filesystem>
#include <map>
#include <cstdio>
#include <string>
#include <vector>

#include "app/engine_setup.h"
#include "app/options.h"
#include "app/session_recording.h"
#include "engine/assets/asset_listing.h"
#include "engine/core/app.h"
#include "engine/core/data_folder.h"
#include "engine/platform/data_folder_lock.h"
#include "engine/sdk/ads/ad_sdk.h"
#include "engine/sdk/crash_reporter.h"
#include "engine/sdk/network_reachability.h"
#include "engine/sdk/local_notifications.h"
#include "engine/sdk/service_settings.h"
#include "game/autoplay/autoplay_bot.h"
#include "game/devtools/dev_tools.h"
#include "game/devtools/gallery.h"
#include "game/devtools/skeleton_viewer.h"
#include "game/flow/first_scene.h"
#include "game/game_info.h"
#include "game/ui/localization/localized_manager.h"

#ifdef __EMSCRIPTEN__
#include "app/web_page.h"
#include "engine/platform/browser_main_loop.h"
#endif

namespace {
// Service settings from the command line go on top of services.json of the data folder.
void ApplyServiceOptions(const tt::ServiceOptions& s) {
  std::map<std::string, std::string> overrides(s.settings.begin(), s.settings.end());
  if (!s.remoteConfigFile.empty()) overrides["remote_config_file"] = std::filesystem::absolute(s.remoteConfigFile).string();
  tt::ServiceSettings::SetProcessOverrides(std::move(overrides));
  tt::LocalNotifications::SetLaunchNotificationId(s.fromNotification);
}
}  // namespace

int main(int argc, char** argv) {
  using namespace tt;
  std::vector<std::string> args(argv + 1, argv + argc);
  ParseResult parsed = ParseOptions(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "taletap: %s\nTry 'taletap --help'.\n", parsed.error.c_str());
    return 2;
  }
  Options o = parsed.options;
  if (o.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("%s %s\n", GameTitle().c_str(), GameVersion().c_str());
    return 0;
  }
  if (o.listAssets) return ListAssets();
  InputRecording replay;
  if (!o.replayFile.empty() && !PrepareReplay(o, replay)) return 2;

  // One game per data folder, taken before anything in it is read or written.
  DataFolderLock dataLock;
  std::string lockError;
  const auto dataFolder = o.dataDir.empty() ? DefaultDataFolder() : o.dataDir;
  const auto locked = dataLock.Acquire(dataFolder, &lockError);
  if (locked == DataFolderLock::Result::HeldElsewhere) {
    std::fprintf(stderr, "taletap: the game is already running (data folder %s)\n", dataFolder.string().c_str());
    return 2;
  }
  if (locked == DataFolderLock::Result::Failed) std::fprintf(stderr, "taletap: %s; playing without the lock\n", lockError.c_str());

  PrepareEngine(o);
  ApplyServiceOptions(o.services);
  AppConfig config;
  config.headless = o.headless;
  config.dataDir = o.dataDir;
  config.seed = o.seedGiven ? o.seed : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  config.fixedStep = o.fixedStep.value_or(o.headless) ? o.step : 0.0;
  config.lockstepWorkers = !o.recordFile.empty() || !o.replayFile.empty();
  App app(config);
  if (!o.viewKey.empty())  // the viewer brings its own display and writes only its own pictures
    return RunSkeletonViewer(app, {.key = o.viewKey, .headless = o.headless, .screenshotDir = o.screenshotDir, .frames = o.frames});
  // Ahead of the engine's modules: the session's clock is set before a frame reads it.
  SessionRecorder* recorder = o.recordFile.empty() ? nullptr : &app.AddModule<SessionRecorder>(app, o.recordFile, PlayAffectingArgs(args));
  SessionReplayer* replayer = o.replayFile.empty() ? nullptr : &app.AddModule<SessionReplayer>(app, std::move(replay), !o.headless);
  auto keepRecording = [&] {
    std::string why;
    if (!recorder || recorder->Finish(app, &why)) return true;
    std::fprintf(stderr, "taletap: the recording was not kept: %s\n", why.c_str());
    return false;
  };
  AttachEngineModules(app, o);
  {
    // The built-in ad network's behaviour; --offline takes the whole device off line.
    sdk::TestNetworkConfig& ads = sdk::AdSdk::Current().testConfig();
    if (o.adsFill) ads.fillRate = *o.adsFill;
    if (o.adsLatency) ads.latencySeconds = *o.adsLatency;
    ads.failCode = o.adsFail;
    ads.offline = o.offline;
    ads.skipRewarded = o.adsSkip;
    if (o.offline) NetworkReachability::SetOverride(false);
  }
  Log::Info("[Boot] " + GameTitle() + " " + GameVersion() + (o.headless ? " (headless)" : "") +
            ", data folder " + app.dataDir().string());

  if (!o.lang.empty()) LocalizedManager::SetOverrideLanguage(o.lang);
  if (o.gallery) {
    int rc = RunGallery(app, GalleryOptions{.headless = o.headless, .frames = o.frames, .lang = o.lang});
    FinishEngineModules(app);
    return rc;
  }

  CrashReporter::Install();
  RegisterGameScenes(app);
  RegisterDevTools(app);
  if (replayer) return RunReplay(app, *replayer, !o.headless);
  if (o.autoplay) {
    AutoplayOptions bot{.levels = *o.autoplay,
                        .policy = *ParseAutoplayPolicy(o.policy),
                        .seed = config.seed,
                        .mode = *ParseAutoplayMode(o.mode),
                        .spend = o.spend,
                        .reportEvery = o.reportEvery};
    // Watched (in a window or in pictures), the bot plays at a pace a person can follow.
    if (!o.headless || !o.screenshotDir.empty()) bot.tapGap = 45;
    auto& player = app.AddModule<AutoplayBot>(app, bot);
    app.scenes().LoadScene(0);
#ifdef __EMSCRIPTEN__
    // The page's animation frames drive the bot; its summary goes to the page when it is done.
    RunOnAnimationFrames([&app, &o, &player] {
      if (!app.quitRequested() && (!o.frames || app.time().frameCount < *o.frames)) {
        app.Step();
        return true;
      }
      app.SendQuit();
      FinishEngineModules(app);
      const std::string summary = AutoplayBot::ResultJson(player.Result(app));
      std::printf("%s\n", summary.c_str());
      std::fflush(stdout);
      TellPageAutoplayDone(summary, player.finished() && app.exitCode() == 0);
      return false;
    });
#else
    while (!app.quitRequested() && (!o.frames || app.time().frameCount < *o.frames)) StepPaced(app);
    app.SendQuit();  // the save is written before the bot reads it back
    FinishEngineModules(app);
    if (!keepRecording()) return 1;
    std::printf("%s\n", AutoplayBot::ResultJson(player.Result(app)).c_str());
    std::fflush(stdout);
    return player.finished() && app.exitCode() == 0 ? 0 : 1;
#endif
  }
  app.scenes().LoadScene(0);

  if (o.frames || o.headless) {
    const int64_t frames = o.frames.value_or(600);  // a headless run without --frames still ends
    while (!app.quitRequested() && app.time().frameCount < frames) StepPaced(app);
  }
  else {
#ifdef __EMSCRIPTEN__
    RunOnAnimationFrames([&app] {
      app.Step();
      return !app.quitRequested();
    });
#else
    app.Run();
#endif
  }
  FinishEngineModules(app);
  if (!keepRecording()) return 1;
  Log::Info("[Boot] quit after " + std::to_string(app.time().frameCount) + " frames");
  return app.exitCode();
}
