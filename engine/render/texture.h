#pragma once
// A picture with its pixel size. The pixels stay in memory, so a texture can be loaded before any
// renderer exists (and read back for hit tests); it is uploaded to a renderer when first drawn.
#include <SDL.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/pixel_image.h"

namespace tt {

class Renderer;

enum class FilterMode { Point, Bilinear };

class Texture {
 public:
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Null (with a reason) when the file is missing or not a picture SDL_image reads.
  // Pictures are PNG, JPEG or BMP of at most kMaxSide pixels a side: the size is read from the
  // header first, so a small file claiming a huge picture is refused before anything is decoded.
  static constexpr int kMaxSide = 4096;
  static std::shared_ptr<Texture> FromFile(const std::string& path, std::string* error = nullptr);
  static std::shared_ptr<Texture> FromMemory(const void* data, size_t size, std::string* error = nullptr);
  // Width and height from a PNG, JPEG or BMP header; false for anything else or a broken header.
  static bool ReadPictureSize(const void* data, size_t size, int& width, int& height);
  // Copies the surface; the caller keeps ownership of it.
  static std::shared_ptr<Texture> FromSurface(SDL_Surface* surface, std::string* error = nullptr);
  static std::shared_ptr<Texture> FromImage(const PixelImage& image);
  // A 1 × 1 white picture: the plain-colour sprite of the UI.
  static std::shared_ptr<Texture> White();

  int width() const { return _surface->w; }
  int height() const { return _surface->h; }
  const std::string& path() const { return _path; }
  const std::string& name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  FilterMode filterMode() const { return _filter; }
  void SetFilterMode(FilterMode mode);

  PixelImage ReadPixels() const { return PixelImage::FromSurface(_surface); }
  // Replaces the pixels (same or new size); the next draw uploads them again.
  void SetPixels(const PixelImage& image);

  // The uploaded copy for this renderer, made on first use. Null when the upload fails.
  SDL_Texture* GetSdlTexture(const Renderer& renderer);

 private:
  explicit Texture(SDL_Surface* rgbaSurface);
  void DropUpload();

  SDL_Surface* _surface;  // always SDL_PIXELFORMAT_RGBA32
  std::string _path;
  std::string _name;
  FilterMode _filter = FilterMode::Bilinear;
  SDL_Texture* _uploaded = nullptr;
  uint64_t _uploadedFor = 0;  // the renderer serial of _uploaded
};

// Loads each file once and hands out the same texture while anyone holds it.
class TextureCache {
 public:
  std::shared_ptr<Texture> Load(const std::string& path, std::string* error = nullptr);
  // Drops the entries nobody holds any more.
  void Prune();
  size_t size() const { return _entries.size(); }

 private:
  std::unordered_map<std::string, std::weak_ptr<Texture>> _entries;
};

}  // namespace tt
