#pragma once
// A picture in memory as straight RGBA bytes, row after row: what ReadPixels gives and what PNG
// files are written from.
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Surface;

namespace tt {

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Rgba8&) const = default;
};

struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  bool empty() const { return width <= 0 || height <= 0; }
  Rgba8 At(int x, int y) const;
  bool operator==(const PixelImage&) const = default;

  // Copies any surface, converting its format.
  static PixelImage FromSurface(SDL_Surface* surface);
  // A surface that shares this image's bytes; free it before the image changes.
  SDL_Surface* WrapAsSurface() const;

  bool SavePng(const std::string& path, std::string* error = nullptr) const;
  static bool LoadPng(const std::string& path, PixelImage* out, std::string* error = nullptr);
};

}  // namespace tt
