#pragma once
// One game per data folder: an advisory lock on "taletap.lock" inside it, held for the run. The
// kernel drops it when the process ends, however it ends, so a crash never leaves the folder locked.
#include <filesystem>
#include <string>

namespace tt {

class DataFolderLock {
 public:
  static constexpr const char* kFileName = "taletap.lock";

  DataFolderLock() = default;
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  enum class Result { Acquired, HeldElsewhere, Failed };
  // Creates the folder if needed and takes the lock without waiting. HeldElsewhere: another
  // process (or another lock in this one) has it. Failed: the lock file cannot be made (a
  // read-only folder); the reason is in error.
  Result Acquire(const std::filesystem::path& folder, std::string* error = nullptr);
  void Release();
  bool held() const { return _fd >= 0; }

 private:
  int _fd = -1;
};

}  // namespace tt
