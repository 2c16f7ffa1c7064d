#pragma once
// The widget gallery (taletap --gallery): one screen with every widget of the UI library, which
// plays a short script over and over: the screen slides in and its cards follow, a toast of each
// type comes and goes, a two-button popup opens and is answered, and the screen slides out again.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/sequence.h"

namespace tt {

class App;
class Button;
class UIAnimation;
class UIPerfectToast;
class UITextNumber;

struct GalleryOptions {
  bool headless = false;
  std::optional<int64_t> frames;  // stop after this many frames (a headless run stops anyway)
  int width = 540;
  int height = 960;
  std::string lang;  // a language code or locale for this run; empty: the device's
};

// Plays the gallery's script on the built screen.
class GalleryDirector : public Component {
 public:
  WeakRef<UIAnimation> screen;
  WeakRef<UITextNumber> counter;
  WeakRef<UIPerfectToast> perfect;
  WeakRef<Button> popupButton;
  // Seconds of one round of the script.
  static constexpr double kRound = 14.0;

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Start() override;

 private:
  Sequence Script();
};

// Builds the gallery (and the UI root) in the running App's active scene.
GalleryDirector* BuildGallery();

// Adds a display and the UI if the App has none, builds the gallery and runs it.
int RunGallery(App& app, const GalleryOptions& options);

}  // namespace tt
