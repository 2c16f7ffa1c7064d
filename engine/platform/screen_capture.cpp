/*
 * Passes both calls on to the renderer, which reads the pixels and writes the PNG itself.
 */
#include "engine/platform/screen_capture.h"

#include "engine/render/renderer.h"

namespace tt {

PixelImage CaptureScreen(const Renderer& renderer) { return renderer.ReadPixels(); }

bool SaveScreenshot(const Renderer& renderer, const std::string& path, std::string* error) {
  return renderer.SavePng(path, error);
}

}  // namespace tt
