#pragma once
// A whole file read into memory, refused past a size limit so a stray huge file is never loaded.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tt {

// False with a readable reason in `error` when the file is missing, larger than `limit` bytes or
// cannot be read; `out` then holds nothing useful.
bool ReadWholeFile(const std::filesystem::path& path, uint64_t limit, std::vector<uint8_t>& out, std::string& error);

}  // namespace tt
