#pragma once
// Test folders go when the test's process ends, whoever made them and however the test ended, so
// runs leave nothing behind in the temporary folder. A forked child leaves its parent's alone.
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <vector>

namespace tt::test {

inline void RemoveAtExit(const std::filesystem::path& dir) {
  struct Registry {
    std::mutex mutex;
    pid_t owner = ::getpid();
    std::vector<std::filesystem::path> dirs;
    ~Registry() {
      if (::getpid() != owner) return;
      std::error_code ignored;
      for (const auto& d : dirs) std::filesystem::remove_all(d, ignored);
    }
  };
  static Registry registry;
  std::lock_guard lock(registry.mutex);
  registry.dirs.push_back(dir);
}

}  // namespace tt::test
