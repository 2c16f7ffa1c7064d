/*
 * Answers questions about the display from a plain record of size, density, insets and flags, kept
 * by the running App or, without one, by the process. The setters write to that same record, so a
 * value set under one App is not seen through another. Orientation and safe area are worked out on
 * each call and follow the latest size.
 */
#include "engine/render/screen.h"

#include <SDL.h>

#include "engine/core/app.h"

namespace tt {

const char* DeviceOrientationName(DeviceOrientation o) {
  switch (o) {
    case DeviceOrientation::Portrait: return "Portrait";
    case DeviceOrientation::PortraitUpsideDown: return "PortraitUpsideDown";
    case DeviceOrientation::LandscapeLeft: return "LandscapeLeft";
    case DeviceOrientation::LandscapeRight: return "LandscapeRight";
    case DeviceOrientation::FaceUp: return "FaceUp";
    case DeviceOrientation::FaceDown: return "FaceDown";
    case DeviceOrientation::Unknown: break;
  }
  return "Unknown";
}

// A square counts as portrait, and a size that is not positive gives Unknown.
DeviceOrientation OrientationForSize(int width, int height) {
  if (width <= 0 || height <= 0) return DeviceOrientation::Unknown;
  return width > height ? DeviceOrientation::LandscapeLeft : DeviceOrientation::Portrait;
}


ScreenState& Screen::state() {
  if (App* app = App::TryCurrent()) return app->Statics<ScreenState>();
  // No App (a plain unit test of drawing code): one process-wide default.
  static ScreenState fallback;
  return fallback;
}

int Screen::width() { return state().width; }
int Screen::height() { return state().height; }
float Screen::dpi() { return state().dpi; }
DeviceOrientation Screen::orientation() { return OrientationForSize(width(), height()); }
bool Screen::neverSleep() { return state().neverSleep; }

// The rectangle starts at the left and bottom insets, so y runs upwards. A 1080 by 1920 screen
// with insets of 90 at the top and 30 at the bottom gives {0, 30, 1080, 1800}.
RectF Screen::safeArea() {
  const ScreenState& s = state();
  return {s.safeLeft, s.safeBottom, static_cast<float>(s.width) - s.safeLeft - s.safeRight,
          static_cast<float>(s.height) - s.safeTop - s.safeBottom};
}

void Screen::SetNeverSleep(bool on) {
  state().neverSleep = on;
  // The flag is stored either way, but SDL is told only once its video part is up.
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    if (on) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
  }
}

void Screen::SetAutorotation(bool portrait, bool portraitUpsideDown, bool landscapeLeft, bool landscapeRight) {
  ScreenState& s = state();
  s.autorotateToPortrait = portrait;
  s.autorotateToPortraitUpsideDown = portraitUpsideDown;
  s.autorotateToLandscapeLeft = landscapeLeft;
  s.autorotateToLandscapeRight = landscapeRight;
}

void Screen::SetSize(int width, int height) {
  // A size that is not positive is ignored and the previous one stays.
  if (width <= 0 || height <= 0) return;
  state().width = width;
  state().height = height;
}

void Screen::SetSafeAreaInsets(float left, float top, float right, float bottom) {
  ScreenState& s = state();
  s.safeLeft = left;
  s.safeTop = top;
  s.safeRight = right;
  s.safeBottom = bottom;
}

}  // namespace tt
