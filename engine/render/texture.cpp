/*
 * Loads pictures, keeps their pixels as an RGBA surface and uploads them to a renderer on demand.
 * Files and memory blocks go through FromMemory, which checks the size in the header before
 * decoding, and FromSurface then converts the result. GetSdlTexture makes the upload on first use
 * and remakes it after SetPixels or for another renderer, recognised by its serial. TextureCache
 * shares loaded textures by path without keeping them alive.
 */
#include "engine/render/texture.h"

#include <SDL_image.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/span_rasterizer.h"

namespace tt {

Texture::Texture(SDL_Surface* rgbaSurface) : _surface(rgbaSurface) {}

Texture::~Texture() {
  // The upload goes first because the rasteriser may still have the surface registered for it.
  DropUpload();
  SDL_FreeSurface(_surface);
}

void Texture::DropUpload() {
  // A renderer frees its textures when it goes, so only a live one's upload may be destroyed.
  if (_uploaded) SpanRasterizer::ForgetTexture(_uploaded);
  if (_uploaded && Renderer::IsAlive(_uploadedFor)) SDL_DestroyTexture(_uploaded);
  _uploaded = nullptr;
  _uploadedFor = 0;
}

std::shared_ptr<Texture> Texture::FromSurface(SDL_Surface* surface, std::string* error) {
  if (!surface) {
    if (error) *error = "no surface";
    return nullptr;
  }
  // The conversion makes a new surface, so the caller still owns the one it passed in and must
  // free it.
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!conv) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  return std::shared_ptr<Texture>(new Texture(conv));
}

namespace {

// Widening before the shift matters: a byte of 0x80 or more shifted left by 24 would not fit a
// signed int.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
int32_t Le32(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

// Reads the size from the header alone, without decoding. On false, width and height are left as
// they were.
bool Texture::ReadPictureSize(const void* data, size_t size, int& width, int& height) {
  const auto* d = static_cast<const uint8_t*>(data);
  // PNG has 8 signature bytes, a 4-byte chunk length and the "IHDR" tag at 12, then the width at
  // 16 and the height at 20, so 24 bytes are enough.
  if (size >= 24 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(d + 12, "IHDR", 4) == 0) {
    const uint32_t w = Be32(d + 16), h = Be32(d + 20);
    if (w > INT32_MAX || h > INT32_MAX) return false;
    width = int(w);
    height = int(h);
    return true;
  }
  if (size >= 4 && d[0] == 0xFF && d[1] == 0xD8) {
    // Segments up to the first frame header, which holds the size.
    size_t at = 2;
    while (at + 4 <= size) {
      if (d[at] != 0xFF) return false;
      const uint8_t marker = d[at + 1];
      // A marker may be preceded by extra FF fill bytes, which are skipped one at a time.
      if (marker == 0xFF) {
        ++at;
        continue;
      }
      // These markers stand alone with no length field, so only their two bytes are skipped.
      if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
        at += 2;
        continue;
      }
      const size_t length = Be16(d + at + 2);
      // C4, C8 and CC lie inside the range of frame headers but are not frames, so they are
      // skipped like other segments.
      const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (frame) {
        if (length < 7 || at + 9 > size) return false;
        // After the marker, the length and one precision byte, height comes before width.
        height = Be16(d + at + 5);
        width = Be16(d + at + 7);
        return true;
      }
      if (length < 2 || marker == 0xD9 || marker == 0xDA) return false;  // no frame before the data
      // The length counts its own two bytes but not the marker: a segment at 2 with length 16 puts
      // the next marker at 20.
      at += 2 + length;
    }
    return false;
  }
  if (size >= 26 && d[0] == 'B' && d[1] == 'M') {
    const int32_t header = Le32(d + 14);
    // The 12-byte header stores 16-bit sizes; those of 40 bytes or more store signed 32-bit ones.
    if (header == 12) {
      width = Le16(d + 18);
      height = Le16(d + 20);
      return true;
    }
    if (header < 40) return false;
    const int32_t w = Le32(d + 18), h = Le32(d + 22);
    // This value has no positive counterpart in 32 bits, so negating it below would overflow.
    if (w == INT32_MIN || h == INT32_MIN) return false;
    width = w < 0 ? -w : w;
    height = h < 0 ? -h : h;  // negative: stored top down
    return true;
  }
  return false;
}

std::shared_ptr<Texture> Texture::FromFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot load " + path + ": cannot open it";
    return nullptr;
  }
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string why;
  // Decoding from memory gives files the same checks as memory blocks, and the path is added to
  // the reason on failure.
  auto t = FromMemory(bytes.data(), bytes.size(), &why);
  if (!t) {
    if (error) *error = "cannot load " + path + ": " + why;
    return nullptr;
  }
  t->_path = path;
  return t;
}

std::shared_ptr<Texture> Texture::FromMemory(const void* data, size_t size, std::string* error) {
  int width = 0, height = 0;
  // The upper limit on size is there because SDL takes the length as an int.
  if (!data || size > size_t(INT32_MAX) || !ReadPictureSize(data, size, width, height)) {
    if (error) *error = "not a PNG, JPEG or BMP picture";
    return nullptr;
  }
  // Checked before decoding, so that a small file announcing a huge picture is refused before its
  // pixels are allocated.
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    if (error) *error = "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is past the limit of " +
                        std::to_string(kMaxSide) + " x " + std::to_string(kMaxSide);
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  // The 1 makes SDL_image close the stream itself, on failure as well.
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
  // An existing upload is changed in place; without one, GetSdlTexture applies the stored mode
  // later.
  if (_uploaded) SDL_SetTextureScaleMode(_uploaded, mode == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
}

void Texture::SetPixels(const PixelImage& image) {
  SDL_Surface* s = image.WrapAsSurface();
  if (!s) return;
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  // The old picture is replaced only once the conversion has succeeded, so a failure leaves the
  // texture unchanged.
  if (!conv) return;
  SDL_FreeSurface(_surface);
  _surface = conv;
  DropUpload();
}

SDL_Texture* Texture::GetSdlTexture(const Renderer& renderer) {
  // An upload is valid only for the renderer that made it, so another serial forces a new one.
  if (_uploaded && _uploadedFor == renderer.serial()) return _uploaded;
  DropUpload();
  _uploaded = SDL_CreateTextureFromSurface(renderer.sdl(), _surface);
  if (!_uploaded) return nullptr;
  _uploadedFor = renderer.serial();
  SDL_SetTextureBlendMode(_uploaded, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(_uploaded, _filter == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SpanRasterizer::RegisterTexture(_uploaded, _surface);  // headless, drawn by our own rasteriser
  return _uploaded;
}

std::shared_ptr<Texture> TextureCache::Load(const std::string& path, std::string* error) {
  auto it = _entries.find(path);
  if (it != _entries.end()) {
    // Entries are weak: while someone holds the texture the same object is returned, and after
    // that the file is read again.
    if (auto t = it->second.lock()) return t;
  }
  auto t = Texture::FromFile(path, error);
  // Failures are not stored, so a later call tries the file again.
  if (t) _entries[path] = t;
  return t;
}

// Removes the paths whose textures are gone; until then an expired entry costs only its place in
// the map.
void TextureCache::Prune() {
  for (auto it = _entries.begin(); it != _entries.end();) {
    if (it->second.expired()) it = _entries.erase(it);
    else ++it;
  }
}

}  // namespace tt
