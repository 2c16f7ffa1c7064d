#pragma once
// The skeleton viewer (taletap --view KEY): plays a skeleton, level or prefab asset, one of its
// animations at a time, looping; the arrow keys step through them, Space restarts, Escape quits.
// Headless with a screenshot folder it writes the first, middle and last frame of each animation.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace tt {

class App;
class SkeletonAnimation;

struct SkeletonViewerOptions {
  std::string key;
  bool headless = false;
  std::filesystem::path screenshotDir;  // empty: no pictures
  std::optional<int64_t> frames;        // a windowed run stops after this many frames
  int width = 540;
  int height = 960;
};

class SkeletonViewer : public Component {
 public:
  WeakRef<SkeletonAnimation> target;
  std::vector<std::string> animationNames;  // in the skeleton's order
  int current = -1;

  // Plays animation i (wrapped into range) on track 0; false when there is none.
  bool Play(int i, bool loop = true);
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Update() override;
};

// Instantiates the asset under a new viewer object with a camera framing the setup pose; pumps
// frames until it is made. Null, with the reason in *error, when it fails or has no skeleton.
SkeletonViewer* BuildSkeletonViewer(App& app, const std::string& key, std::string* error);

// The file name of one picture: "<animation>_<which>.png", with spaces and odd characters as '_'.
std::string ViewerPictureName(const std::string& animation, const std::string& which);

// Poses and draws each animation at its first, middle and last moment and saves the screen.
// Returns the files written; a failed save is logged and skipped.
std::vector<std::filesystem::path> CaptureAnimations(App& app, SkeletonViewer& viewer, const std::filesystem::path& dir);

// Adds a display and input when the App has none, then views or captures. Returns the exit code.
int RunSkeletonViewer(App& app, const SkeletonViewerOptions& options);

}  // namespace tt
