#pragma once
// A small content folder written per test, with its own catalog, and an App that pumps frames
// until a handle is done (loads finish on the worker and complete on the main thread).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_system.h"
#include "engine/core/app.h"
#include "tests/support/wait_for_worker.h"
#include "tests/support/removed_at_exit.h"

namespace tt::test {

inline std::filesystem::path AssetTempFolder(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("taletap-assets-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  RemoveAtExit(dir);
  return dir;
}

// A one-bone skeleton with the given animations, each half a second long.
inline nlohmann::json TinySkeleton(const std::vector<std::string>& animations) {
  nlohmann::json anims = nlohmann::json::object();
  for (auto& a : animations)
    anims[a] = {{"bones", {{"root", {{"rotate", {{0, 0}, {0.5, 10}}}}}}}};
  return {{"skeleton", {{"name", "tiny"}, {"width", 100}, {"height", 100}}},
          {"bones", {{{"name", "root"}}}},
          {"slots", {{{"name", "body"}, {"bone", "root"}, {"attachment", "body"}}}},
          {"attachments", {{"body", {{"body", {{"type", "rect"}, {"width", 10}, {"height", 10}, {"fill", "#ff0000"}}}}}}},
          {"animations", anims}};
}

class AssetTest : public ::testing::Test {
 protected:
  AssetTest() {
    app.logger().AddListener([this](const LogLine& l) { log.push_back(l.text); });
  }

  // Writes a file under the content folder and adds it to the catalog.
  void AddFile(const std::string& key, const std::string& type, const std::string& path, const std::string& text,
               std::vector<std::string> labels = {}) {
    auto file = dir / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    entries.push_back({{"key", key}, {"type", type}, {"path", path}, {"labels", labels}, {"root", "content"}});
  }
  void AddJson(const std::string& key, const std::string& type, const nlohmann::json& doc,
               std::vector<std::string> labels = {}) {
    AddFile(key, type, key + "." + type + ".json", doc.dump(), std::move(labels));
  }
  // Writes catalog.json and opens it.
  void Publish() {
    nlohmann::json cat = {{"version", 1}, {"roots", {{"content", "."}}}, {"assets", entries}};
    std::ofstream(dir / "catalog.json") << cat.dump(2);
    std::string error;
    ASSERT_TRUE(assets().OpenCatalog(dir / "catalog.json", &error)) << error;
  }

  AssetSystem& assets() { return AssetSystem::Current(); }

  // Steps frames until the handle is done; a handle that never finishes fails the test.
  bool Pump(const AssetHandle& h) {
    return WaitForWorker([&] { return h.isDone(); }, [&] { app.Step(); }, "an asset handle stayed loading");
  }
  // Waits until the worker is idle, then steps once so its results are delivered.
  void Settle() {
    WaitForWorker([&] { return assets().pendingJobs() == 0; }, [] {}, "the asset worker kept jobs pending");
    app.Step();
  }
  bool LogHas(const std::string& part) const {
    for (auto& l : log)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> log;
  std::filesystem::path dir = AssetTempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
  App app{[this] {
    AppConfig c;
    c.dataDir = dir / "data";
    c.logToStderr = false;
    return c;
  }()};
  nlohmann::json entries = nlohmann::json::array();
};

}  // namespace tt::test
