/*
 * Counts the users of SDL video and of SDL_ttf in two process-wide counters, starting a library
 * for the first user and closing it after the last. A video user also holds one font user, so
 * Acquire must be paired with Release and AcquireFonts with ReleaseFonts. The counters are plain
 * ints, so calls from different threads must not overlap.
 */
#include "engine/render/sdl_runtime.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdlib>

namespace tt {

namespace {
int g_videoUsers = 0;
int g_fontUsers = 0;
}  // namespace

void SdlRuntime::UseHeadlessDrivers() {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  // The environment too, for subsystems that read it directly and for child processes.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

bool SdlRuntime::Acquire(std::string* error) {
  if (g_videoUsers == 0) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      if (error) *error = std::string("SDL_Init: ") + SDL_GetError();
      return false;
    }
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
      if (error) *error = std::string("IMG_Init: ") + IMG_GetError();
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      return false;
    }
  }
  if (!AcquireFonts(error)) {
    // With no earlier video user, video and image loading were started just above and are undone
    // here; otherwise other users still need them.
    if (g_videoUsers == 0) {
      IMG_Quit();
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    return false;
  }
  ++g_videoUsers;
  return true;
}

void SdlRuntime::Release() {
  // A Release without a matching Acquire does nothing, which keeps the counter from going below
  // zero.
  if (g_videoUsers <= 0) return;
  ReleaseFonts();
  if (--g_videoUsers == 0) {
    IMG_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
}

bool SdlRuntime::AcquireFonts(std::string* error) {
  if (g_fontUsers == 0 && TTF_Init() != 0) {
    if (error) *error = std::string("TTF_Init: ") + TTF_GetError();
    return false;
  }
  ++g_fontUsers;
  return true;
}

void SdlRuntime::ReleaseFonts() {
  if (g_fontUsers <= 0) return;
  if (--g_fontUsers == 0) TTF_Quit();
}

}  // namespace tt
