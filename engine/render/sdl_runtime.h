#pragma once
// SDL, SDL_image and SDL_ttf are process-wide libraries: the first user brings them up and the last
// one takes them down, so tests can make and drop renderers freely.
#include <string>

namespace tt {

class SdlRuntime {
 public:
  // Chooses SDL's dummy video and audio drivers; must run before the first Acquire to take effect.
  static void UseHeadlessDrivers();
  // Video + events, PNG loading and fonts. False (with a reason) when SDL cannot start.
  static bool Acquire(std::string* error = nullptr);
  static void Release();
  // Fonts only: text measurement works without a window or renderer.
  static bool AcquireFonts(std::string* error = nullptr);
  static void ReleaseFonts();
};

}  // namespace tt
