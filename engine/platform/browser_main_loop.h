#pragma once
// The browser build's frame loop: the page's animation frames drive the game, one frame each.
#include <functional>

namespace tt {

// Runs `frame` on every animation frame until it returns false, and hands each frame's own time
// to the page (Module.taletapFrameTimes, milliseconds) for its timing figures. Never returns: the
// program's state lives on between animation frames.
[[noreturn]] void RunOnAnimationFrames(std::function<bool()> frame);

}  // namespace tt
