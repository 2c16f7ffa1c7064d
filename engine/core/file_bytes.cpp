/*
 * Loads a file into a byte vector, comparing its size with the limit before opening it or
 * allocating memory.
 */
#include "engine/core/file_bytes.h"

#include <fstream>
#include <system_error>

namespace tt {

bool ReadWholeFile(const std::filesystem::path& path, uint64_t limit, std::vector<uint8_t>& out, std::string& error) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  if (size > limit) {
    error = "file too large (" + std::to_string(size) + " bytes)";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path.string();
    return false;
  }
  out.resize(size_t(size));
  // An empty file succeeds without a read. One that shrank after its size was taken fails here, as
  // fewer bytes arrive than asked.
  if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), std::streamsize(size))) {
    error = "cannot read " + path.string();
    return false;
  }
  return true;
}

}  // namespace tt
