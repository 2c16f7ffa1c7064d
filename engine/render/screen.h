#pragma once
// The screen as game code sees it: size in pixels, orientation from the window's shape, safe area,
// sleep and auto-rotation wishes. The display updates it every frame; without a display (logic
// tests) it keeps the portrait default. State lives in the running App.
#include "engine/render/render_types.h"

namespace tt {

// The phone's device orientations; a desktop window reports by its shape.
enum class DeviceOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp, FaceDown };
const char* DeviceOrientationName(DeviceOrientation o);
// Taller than wide (or square) is portrait, wider is landscape.
DeviceOrientation OrientationForSize(int width, int height);

struct ScreenState {
  int width = 540;
  int height = 960;
  float dpi = 96.f;
  bool neverSleep = false;
  bool autorotateToPortrait = true;
  bool autorotateToPortraitUpsideDown = false;
  bool autorotateToLandscapeLeft = true;
  bool autorotateToLandscapeRight = true;
  // Insets of the safe area from each edge, in pixels (none on a desktop; tests set them).
  float safeLeft = 0, safeTop = 0, safeRight = 0, safeBottom = 0;
};

struct Screen {
  static int width();
  static int height();
  static float dpi();
  static DeviceOrientation orientation();
  // Pixels, origin at the bottom-left as the game's layout code expects.
  static RectF safeArea();
  static bool neverSleep();
  // Keeps the desktop's screensaver away while the game runs (the phone's "never sleep").
  static void SetNeverSleep(bool on);
  static void SetAutorotation(bool portrait, bool portraitUpsideDown, bool landscapeLeft, bool landscapeRight);
  static ScreenState& state();

  // For the display: the window's current size.
  static void SetSize(int width, int height);
  static void SetSafeAreaInsets(float left, float top, float right, float bottom);
};

}  // namespace tt
