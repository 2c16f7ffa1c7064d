#include "engine/render/texture.h"

#include <SDL_image.h>

#include "engine/render/renderer.h"

namespace tt {

Texture::Texture(SDL_Surface* rgbaSurface) : _surface(rgbaSurface) {}

Texture::~Texture() {
  DropUpload();
  SDL_FreeSurface(_surface);
}

void Texture::DropUpload() {
  // A renderer frees its textures when it goes, so only a live one's upload may be destroyed.
  if (_uploaded && Renderer::IsAlive(_uploadedFor)) SDL_DestroyTexture(_uploaded);
  _uploaded = nullptr;
  _uploadedFor = 0;
}

std::shared_ptr<Texture> Texture::FromSurface(SDL_Surface* surface, std::string* error) {
  if (!surface) {
    if (error) *error = "no surface";
    return nullptr;
  }
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!conv) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  return std::shared_ptr<Texture>(new Texture(conv));
}

std::shared_ptr<Texture> Texture::FromFile(const std::string& path, std::string* error) {
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) {
    if (error) *error = std::string("cannot load ") + path + ": " + IMG_GetError();
    return nullptr;
  }
  auto t = FromSurface(s, error);
  SDL_FreeSurface(s);
  if (t) t->_path = path;
  return t;
}

std::shared_ptr<Texture> Texture::FromMemory(const void* data, size_t size, std::string* error) {
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!s) {
    if (error) *error = std::string("cannot decode picture: ") + IMG_GetError();
    return nullptr;
  }
  auto t = FromSurface(s, error);
  SDL_FreeSurface(s);
  return t;
}

std::shared_ptr<Texture> Texture::FromImage(const PixelImage& image) {
  SDL_Surface* s = image.WrapAsSurface();
  if (!s) return nullptr;
  auto t = FromSurface(s);
  SDL_FreeSurface(s);
  return t;
}

std::shared_ptr<Texture> Texture::White() {
  PixelImage img{1, 1, {255, 255, 255, 255}};
  auto t = FromImage(img);
  t->SetName("White");
  return t;
}

void Texture::SetFilterMode(FilterMode mode) {
  _filter = mode;
  if (_uploaded) SDL_SetTextureScaleMode(_uploaded, mode == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
}

void Texture::SetPixels(const PixelImage& image) {
  SDL_Surface* s = image.WrapAsSurface();
  if (!s) return;
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!conv) return;
  SDL_FreeSurface(_surface);
  _surface = conv;
  DropUpload();
}

SDL_Texture* Texture::GetSdlTexture(const Renderer& renderer) {
  if (_uploaded && _uploadedFor == renderer.serial()) return _uploaded;
  DropUpload();
  _uploaded = SDL_CreateTextureFromSurface(renderer.sdl(), _surface);
  if (!_uploaded) return nullptr;
  _uploadedFor = renderer.serial();
  SDL_SetTextureBlendMode(_uploaded, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(_uploaded, _filter == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  return _uploaded;
}

std::shared_ptr<Texture> TextureCache::Load(const std::string& path, std::string* error) {
  auto it = _entries.find(path);
  if (it != _entries.end()) {
    if (auto t = it->second.lock()) return t;
  }
  auto t = Texture::FromFile(path, error);
  if (t) _entries[path] = t;
  return t;
}

void TextureCache::Prune() {
  for (auto it = _entries.begin(); it != _entries.end();) {
    if (it->second.expired()) it = _entries.erase(it);
    else ++it;
  }
}

}  // namespace tt
