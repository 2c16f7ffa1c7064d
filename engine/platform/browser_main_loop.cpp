#ifdef __EMSCRIPTEN__  // the browser build only
#include "engine/platform/browser_main_loop.h"

#include <emscripten.h>

#include <utility>

namespace tt {

namespace {
std::function<bool()>& Frame() {
  static std::function<bool()> frame;
  return frame;
}

void OnAnimationFrame() {
  const double start = emscripten_get_now();
  const bool more = Frame()();
  const double spent = emscripten_get_now() - start;
  EM_ASM({
    // Milliseconds from the navigation to the end of the first frame, for the page's figures.
    if (Module.taletapFirstFrame === undefined) Module.taletapFirstFrame = performance.now();
    var times = Module.taletapFrameTimes || (Module.taletapFrameTimes = []);
    times.push($0);
    if (times.length > 4000) times.splice(0, times.length - 2000);
  }, spent);
  if (!more) emscripten_cancel_main_loop();
}
}  // namespace

void RunOnAnimationFrames(std::function<bool()> frame) {
  Frame() = std::move(frame);
  // 0 frames per second: follow requestAnimationFrame. The last argument unwinds the stack
  // without running destructors, so main's objects stay alive for the frames to come.
  emscripten_set_main_loop(OnAnimationFrame, 0, 1);
  __builtin_unreachable();
}

}  // namespace tt

#endif  // __EMSCRIPTEN__
