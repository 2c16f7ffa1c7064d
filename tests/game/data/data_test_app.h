#pragma once
// A fresh App per test in its own empty data folder, with the log lines kept for checks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "tests/support/removed_at_exit.h"

namespace tt::test {

inline std::filesystem::path DataTestFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  auto dir = std::filesystem::temp_directory_path() /
             ("taletap-data-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  RemoveAtExit(dir);
  return dir;
}

inline AppConfig DataTestConfig() {
  AppConfig c;
  c.dataDir = DataTestFolder();
  c.logToStderr = false;
  c.logToFile = false;
  c.fixedStep = 1.0 / 60.0;
  return c;
}

// A running game in its own folder, with the log lines kept for checks. It stops the game (which
// saves on quit) before it removes the folder, so no run leaves files behind.
class TestGame {
 public:
  TestGame() : _app(std::make_unique<App>(DataTestConfig())), app(*_app), dir(app.dataDir()) {
    // Workers log too, so lines come in under a lock.
    app.logger().AddListener([this](const LogLine& l) {
      std::lock_guard lock(logMutex);
      log.push_back(l);
    });
  }
  ~TestGame() {
    _app.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  TestGame(const TestGame&) = delete;
  TestGame& operator=(const TestGame&) = delete;

  std::vector<LogLine> log;  // declared before the App, which may log while it tears down
  mutable std::mutex logMutex;

 private:
  std::unique_ptr<App> _app;

 public:
  App& app;
  std::filesystem::path dir;
};

class DataTest : public ::testing::Test {
 protected:
  // Lines containing text, at the given level or any.
  int LogCount(const std::string& text, std::optional<LogLevel> level = std::nullopt) const {
    std::lock_guard lock(game.logMutex);
    int n = 0;
    for (const LogLine& l : log)
      if (l.text.find(text) != std::string::npos && (!level || l.level == *level)) ++n;
    return n;
  }
  std::string LogText() const {
    std::lock_guard lock(game.logMutex);
    std::string all;
    for (const LogLine& l : log) all += l.text + "\n";
    return all;
  }

  TestGame game;
  std::vector<LogLine>& log = game.log;
  App& app = game.app;
  std::filesystem::path dir = game.dir;
};

}  // namespace tt::test
