/*
 * Holds an exclusive flock through an open descriptor: _fd is the lock's only state, and -1 means
 * none is held.
 */
#include "engine/platform/data_folder_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "engine/core/data_folder.h"

namespace tt {

DataFolderLock::~DataFolderLock() { Release(); }

DataFolderLock::Result DataFolderLock::Acquire(const std::filesystem::path& folder, std::string* error) {
  // A lock this object already holds is dropped first, or its own open descriptor would make the
  // new attempt look busy.
  Release();
  if (!EnsureFolder(folder)) {
    if (error) *error = "cannot create " + folder.string() + ": " + std::strerror(errno);
    return Result::Failed;
  }
  const std::filesystem::path file = folder / kFileName;
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    if (error) *error = "cannot open " + file.string() + ": " + std::strerror(errno);
    return Result::Failed;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // With LOCK_NB a lock held elsewhere fails at once with EWOULDBLOCK.
    const bool busy = errno == EWOULDBLOCK;
    if (error) *error = busy ? "another copy of the game uses " + folder.string() : "cannot lock " + file.string() + ": " + std::strerror(errno);
    ::close(fd);
    return busy ? Result::HeldElsewhere : Result::Failed;
  }
  _fd = fd;
  return Result::Acquired;
}

// The file stays on disk: deleting it could let two processes lock two different files of the same
// name.
void DataFolderLock::Release() {
  if (_fd < 0) return;
  ::flock(_fd, LOCK_UN);
  ::close(_fd);
  _fd = -1;
}

}  // namespace tt
