#pragma once
// A fresh App per test, in its own temporary data folder, stepping exactly 1/60 s per frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "tests/support/removed_at_exit.h"

namespace tt::test {

inline std::filesystem::path TempFolder(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("taletap-test-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  RemoveAtExit(dir);
  return dir;
}

inline AppConfig TestConfigIn(const std::filesystem::path& dir) {
  AppConfig c;
  c.dataDir = dir;
  c.logToStderr = false;
  c.fixedStep = 1.0 / 60.0;
  return c;
}

inline AppConfig TestConfig(const std::string& name) { return TestConfigIn(TempFolder(name)); }

// Removes a test's data folder once everything declared after it (the App, which saves on quit)
// has gone, so no run leaves folders behind.
struct RemovedFolder {
  std::filesystem::path path;
  ~RemovedFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

class AppTest : public ::testing::Test {
 protected:
  // Declared before the App so components may still write to it while the App tears down.
  std::vector<std::string> log;
  RemovedFolder folder{TempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name())};
  App app{TestConfigIn(folder.path)};
};

}  // namespace tt::test
