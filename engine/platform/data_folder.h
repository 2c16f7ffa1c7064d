#pragma once
// The persistent data folder: $XDG_DATA_HOME/taletap, else ~/.local/share/taletap, unless the
// command line names another (--data-dir).
#include <filesystem>
#include <string>

namespace tt {

std::filesystem::path DefaultDataFolder();
// Creates the folder if needed; false when it cannot be made.
bool EnsureFolder(const std::filesystem::path& folder);
// Writes bytes to path through a temporary file that is flushed to disk and renamed over the
// old file, so a crash mid-write leaves either the old or the new file, never a torn one.
bool WriteFileAtomically(const std::filesystem::path& path, const void* data, size_t size, std::string* error = nullptr);

}  // namespace tt
