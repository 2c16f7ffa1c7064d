#pragma once
// Files the developer tools write (screenshots, the shared log): one plain name in one folder,
// written beside itself and renamed into place, so a name from outside never leaves the folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tt {

// A single file name: no folder parts, no "." or "..", no control characters.
bool IsPlainFileName(const std::string& name);
// Writes folder/name (making the folder); false with the reason on a bad name or a failed write.
bool WriteDevFile(const std::filesystem::path& folder, const std::string& name, const void* data, size_t size,
                  std::string* why = nullptr);

}  // namespace tt
