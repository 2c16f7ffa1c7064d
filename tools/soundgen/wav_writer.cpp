/*
 * Converts a float stereo buffer to 16-bit samples behind a 44-byte header, builds the whole file
 * in memory, then writes it under a temporary name and renames it into place.
 */
#include "tools/soundgen/wav_writer.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <system_error>
#include <vector>

namespace tt::soundgen {
namespace {
// Low byte first whatever the host's byte order: 44100, 0xAC44, is stored as 44 AC.
void Put16(std::vector<uint8_t>& b, uint16_t v) { b.push_back(static_cast<uint8_t>(v & 0xff)), b.push_back(static_cast<uint8_t>(v >> 8)); }
void Put32(std::vector<uint8_t>& b, uint32_t v) { Put16(b, static_cast<uint16_t>(v & 0xffff)), Put16(b, static_cast<uint16_t>(v >> 16)); }
void Tag(std::vector<uint8_t>& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
}
}  // namespace

bool WriteWav(const std::filesystem::path& path, const Buffer& buf, size_t* clipped) {
  constexpr uint16_t kChannels = 2, kBits = 16;
  const uint32_t dataBytes = static_cast<uint32_t>(buf.size() * kChannels * (kBits / 8));
  std::vector<uint8_t> b;
  b.reserve(44 + dataBytes);
  // 36 is the header size without the 8 bytes of the RIFF tag and this size field.
  Tag(b, "RIFF"), Put32(b, 36 + dataBytes), Tag(b, "WAVE");
  Tag(b, "fmt "), Put32(b, 16), Put16(b, 1), Put16(b, kChannels), Put32(b, kRate);
  Put32(b, kRate * kChannels * (kBits / 8)), Put16(b, kChannels * (kBits / 8)), Put16(b, kBits);
  Tag(b, "data"), Put32(b, dataBytes);
  size_t over = 0;
  for (size_t i = 0; i < buf.size(); ++i)
    for (float v : {buf.l[i], buf.r[i]}) {
      // Left and right count separately, and exactly full scale is not counted.
      if (std::fabs(v) > 1.f) ++over;
      long s = std::lround(std::clamp(v, -1.f, 1.f) * 32767.f);
      Put16(b, static_cast<uint16_t>(static_cast<int16_t>(s)));
    }
  if (clipped) *clipped = over;
  auto tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    // Also catches a failed open. Leaving the block closes the stream before the rename.
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

}  // namespace tt::soundgen
