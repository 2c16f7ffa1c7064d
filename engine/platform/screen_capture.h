#pragma once
// Screenshots: the renderer's current frame as pixels or a PNG file (IMG_SavePNG).
#include <string>

#include "engine/render/pixel_image.h"

namespace tt {

class Renderer;

PixelImage CaptureScreen(const Renderer& renderer);
// Writes the current frame; the folder must exist. False (with a reason) on failure.
bool SaveScreenshot(const Renderer& renderer, const std::string& path, std::string* error = nullptr);

}  // namespace tt
