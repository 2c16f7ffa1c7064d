#pragma once
// A fresh App per test, in its own temporary data folder, stepping exactly 1/60 s per frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/app.h"

namespace tt::test {

inline std::filesystem::path TempFolder(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("taletap-test-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline AppConfig TestConfig(const std::string& name) {
  AppConfig c;
  c.dataDir = TempFolder(name);
  c.logToStderr = false;
  c.fixedStep = 1.0 / 60.0;
  return c;
}

class AppTest : public ::testing::Test {
 protected:
  // Declared before the App so components may still write to it while the App tears down.
  std::vector<std::string> log;
  App app{TestConfig(::testing::UnitTest::GetInstance()->current_test_info()->name())};
};

}  // namespace tt::test
