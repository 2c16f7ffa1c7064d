/*
 * Finds the per-user data folder, makes folders, and replaces files as a whole. New content goes
 * to a sibling ".tmp" file, is synced, and only then renamed over the target, so a reader finds
 * the old file or the new one, not a half-written one.
 */
#include "engine/platform/data_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tt {

std::filesystem::path DefaultDataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "taletap";
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".local/share/taletap";
  return std::filesystem::temp_directory_path() / "taletap";
}

// The answer comes from is_directory, not from create_directories: a folder that already exists
// counts as success, a plain file of that name does not.
bool EnsureFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return std::filesystem::is_directory(folder, ec);
}

bool WriteFileAtomically(const std::filesystem::path& path, const void* data, size_t size, std::string* error) {
  auto fail = [error](const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
  };
  std::filesystem::path tmp = path;
  // Rename works only within one file system, so the temporary sits beside its target.
  tmp += ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("open " + tmp.string());
  const char* p = static_cast<const char*>(data);
  size_t left = size;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(tmp.c_str());
      return fail("write " + tmp.string());
    }
    // A write may take only part: of 10000 bytes with 4096 taken, 5904 are left.
    p += n;
    left -= static_cast<size_t>(n);
  }
  // The content must be on disk before the rename gives it the real name.
  if (::fsync(fd) != 0) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail("fsync " + tmp.string());
  }
  ::close(fd);
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return fail("rename to " + path.string());
  }
  // The rename itself must reach the disk too, or a power cut could bring back the old name.
  int dir = ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace tt
