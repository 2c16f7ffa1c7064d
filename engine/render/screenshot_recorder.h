#pragma once
// Saves frames as PNG files while the game runs: every `every` frames as frame-NNNNNN.png, and
// the last frame drawn as last.png (when the App quits, or on Finish()). Add it after the Display:
//   app.AddModule<Display>(DisplayOptions{.headless = true});
//   auto& rec = app.AddModule<ScreenshotRecorder>(dir, every);
//   app.Run();  // or RunFrames(n); then rec.Finish(app)
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/app.h"

namespace tt {

class Renderer;

// Writes the display's current frame; false (with a log line) when there is no display.
bool SaveScreenshot(App& app, const std::string& path);

class ScreenshotRecorder : public AppModule {
 public:
  explicit ScreenshotRecorder(std::filesystem::path dir, int every = 30);

  void EndFrame(App& app) override;
  // Saves last.png from the frame now on screen; once per frame however often it is called.
  bool Finish(App& app);

  const std::vector<std::filesystem::path>& saved() const { return _saved; }
  const std::filesystem::path& dir() const { return _dir; }

 private:
  bool Save(App& app, const std::filesystem::path& path);

  std::filesystem::path _dir;
  int _every;
  int64_t _lastSavedFrame = -1;
  std::vector<std::filesystem::path> _saved;
};

}  // namespace tt
