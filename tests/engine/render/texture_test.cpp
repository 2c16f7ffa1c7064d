// Pictures are sized from their header before anything is decoded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/render/pixel_image.h"
#include "engine/render/texture.h"

namespace tt {
namespace {

// SavePng writes to a path, so the bytes go through a temporary file. The process id in its name
// keeps test processes running side by side from overwriting each other's file, and removing it
// lets the next call reuse the name.
std::string PngOf(int width, int height) {
  PixelImage image;
  image.width = width;
  image.height = height;
  image.rgba.assign(size_t(width) * size_t(height) * 4, 90);
  const auto path = std::filesystem::temp_directory_path() / ("taletap-texture-" + std::to_string(::getpid()) + ".png");
  EXPECT_TRUE(image.SavePng(path.string()));
  std::ifstream in(path, std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove(path);
  return bytes;
}

// A 24-bit BMP with a BITMAPINFOHEADER.
std::string BmpOf(int width, int height) {
  auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16. A
  // negative height means rows stored top down, so the pixel count uses its absolute value while
  // the header keeps the sign.
  const uint32_t row = uint32_t((width * 3 + 3) & ~3), pixels = row * uint32_t(height < 0 ? -height : height);
  // The pixels start at byte 54, after a 14-byte file header and a 40-byte info header. The braced
  // string holds one plane and 24 bits, and keeps its zero bytes, which a string literal would end
  // at.
  std::string b = "BM" + le32(54 + pixels) + le32(0) + le32(54) + le32(40) + le32(uint32_t(width)) + le32(uint32_t(height)) +
                  std::string{1, 0, 24, 0} + le32(0) + le32(pixels) + le32(2835) + le32(2835) + le32(0) + le32(0);
  b.append(pixels, '\x40');
  return b;
}

TEST(Texture, PicturesPastTheSizeLimitAreRefusedBeforeDecoding) {
  struct Case {
    const char* name;
    std::string bytes;
    bool loads;
  };
  // The limit is inclusive and applies to width and height separately. The truncated PNG keeps 20
  // bytes: 8 of signature, 8 of chunk length and type, and 4 of width, so it ends just before the
  // height.
  const Case cases[] = {
      {"png at the limit", PngOf(Texture::kMaxSide, 1), true},
      {"png one pixel wider", PngOf(Texture::kMaxSide + 1, 1), false},
      {"png one pixel taller", PngOf(1, Texture::kMaxSide + 1), false},
      {"bmp", BmpOf(16, 16), true},
      {"bmp stored top down", BmpOf(16, -16), true},
      {"bmp too wide", BmpOf(Texture::kMaxSide + 1, 1), false},
      {"not a picture", "GIF89a not supported here", false},
      {"truncated png", PngOf(8, 8).substr(0, 20), false},
  };
  for (const Case& c : cases) {
    std::string error;
    auto t = Texture::FromMemory(c.bytes.data(), c.bytes.size(), &error);
    EXPECT_EQ(t != nullptr, c.loads) << c.name << ": " << error;
    if (!c.loads) {
      EXPECT_FALSE(error.empty()) << c.name;
    }
  }
  int w = 0, h = 0;
  // The sides differ so that swapped width and height would show.
  const std::string png = PngOf(7, 3);
  ASSERT_TRUE(Texture::ReadPictureSize(png.data(), png.size(), w, h));
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 3);
  // A JPEG is sized from its frame header, after any other segments.
  const unsigned char jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC0, 0x00, 0x0B, 0x08,
                                0x30, 0x00, 0x50, 0x00, 0x01, 0x01, 0x11, 0x00};
  // The reader must skip the first segment by its length of 4 and go on to the frame header at FF
  // C0. There the height comes before the width, so 30 00 is the height and 50 00 the width.
  ASSERT_TRUE(Texture::ReadPictureSize(jpeg, sizeof jpeg, w, h));
  EXPECT_EQ(w, 0x5000);
  EXPECT_EQ(h, 0x3000);
  std::string error;
  EXPECT_FALSE(Texture::FromMemory(jpeg, sizeof jpeg, &error));
  // These bytes hold no image data and could not be decoded anyway. The wording of the error shows
  // that the size check refused them first.
  EXPECT_NE(error.find("past the limit"), std::string::npos) << error;
}

}  // namespace
}  // namespace tt
