/*
 * Moves pictures between SDL surfaces, PNG files and one tightly packed RGBA array. Loading copies
 * the pixels out of a surface, while saving lends the array to a temporary surface that is freed
 * before the call returns.
 */
#include "engine/render/pixel_image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace tt {

Rgba8 PixelImage::At(int x, int y) const {
  // Outside the picture the answer is all zeros, so callers need no bounds check.
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

PixelImage PixelImage::FromSurface(SDL_Surface* surface) {
  PixelImage img;
  if (!surface) return img;
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!conv) return img;
  img.width = conv->w;
  img.height = conv->h;
  img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
  SDL_LockSurface(conv);
  for (int y = 0; y < img.height; ++y) {
    // Copied row by row because a surface's pitch may be larger than width * 4, while rgba has no
    // padding.
    std::memcpy(&img.rgba[static_cast<size_t>(y) * img.width * 4],
                static_cast<const uint8_t*>(conv->pixels) + static_cast<size_t>(y) * conv->pitch,
                static_cast<size_t>(img.width) * 4);
  }
  SDL_UnlockSurface(conv);
  SDL_FreeSurface(conv);
  return img;
}

SDL_Surface* PixelImage::WrapAsSurface() const {
  if (empty()) return nullptr;
  // SDL takes a non-const pointer, hence the cast. Freeing this surface does not free the bytes.
  return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32,
                                            width * 4, SDL_PIXELFORMAT_RGBA32);
}

bool PixelImage::SavePng(const std::string& path, std::string* error) const {
  SDL_Surface* s = WrapAsSurface();
  if (!s) {
    if (error) *error = "empty image";
    return false;
  }
  bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok && error) *error = IMG_GetError();
  SDL_FreeSurface(s);
  return ok;
}

// A file that cannot be loaded leaves out as it was; a failed conversion leaves it empty.
bool PixelImage::LoadPng(const std::string& path, PixelImage* out, std::string* error) {
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) {
    if (error) *error = IMG_GetError();
    return false;
  }
  *out = FromSurface(s);
  SDL_FreeSurface(s);
  return !out->empty();
}

}  // namespace tt
