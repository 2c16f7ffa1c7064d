/*
 * Captures the display's picture as a PNG, on request or as a module that saves at a frame
 * interval and again when the app quits. The recorder's saves pass through one helper that makes
 * the folder, writes the file and lists its path after success.
 */
#include "engine/render/screenshot_recorder.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/render/display.h"

namespace tt {

bool SaveScreenshot(App& app, const std::string& path) {
  Display* d = Display::Find(app);
  if (!d || !d->ok()) {
    Log::Warning("[Screenshot] No display to capture: " + path);
    return false;
  }
  d->DrawNow(app);  // a frame the display skipped is drawn for its picture
  std::string err;
  if (!d->renderer()->SavePng(path, &err)) {
    Log::Warning("[Screenshot] Could not save " + path + ": " + err);
    return false;
  }
  return true;
}

ScreenshotRecorder::ScreenshotRecorder(std::filesystem::path dir, int every)
    : _dir(std::move(dir)), _every(every > 0 ? every : 30) {}

bool ScreenshotRecorder::Save(App& app, const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::create_directories(_dir, ec);
  if (!SaveScreenshot(app, path.string())) return false;
  _saved.push_back(path);
  return true;
}

void ScreenshotRecorder::EndFrame(App& app) {
  int64_t frame = app.time().frameCount;
  // Frame 0 is skipped although 0 divides evenly; with an interval of 30, frames 30, 60 and 90 are
  // written.
  if (frame > 0 && frame % _every == 0) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
    Save(app, _dir / name);
  }
  if (app.quitRequested()) Finish(app);
}

bool ScreenshotRecorder::Finish(App& app) {
  int64_t frame = app.time().frameCount;
  // The frame is marked below after a successful write, so a failed last.png can be tried again in
  // the same frame.
  if (frame == _lastSavedFrame) return true;
  if (!Save(app, _dir / "last.png")) return false;
  _lastSavedFrame = frame;
  return true;
}

}  // namespace tt
