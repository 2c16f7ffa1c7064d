#pragma once
// The running game's benchmarks start it headless on a data folder of their own, quiet, with a
// fixed seed, and usually past the first launch's consent question.
#include <filesystem>

#include "engine/core/app.h"
#include "engine/render/sdl_runtime.h"
#include "game/data/data_manager.h"
#include "game/data/game_data.h"
#include "game/util/file_extend.h"

namespace tt::bench {

inline AppConfig HeadlessConfig(const std::filesystem::path& dataDir) {
  SdlRuntime::UseHeadlessDrivers();
  AppConfig config;
  config.logToStderr = false;
  config.logToFile = false;
  config.logLevel = LogLevel::Warning;
  config.dataDir = dataDir;
  config.seed = 3;
  return config;
}

// A fresh data folder holding a save from an earlier launch: the consent question answered.
inline void WriteAnsweredSave(const std::filesystem::path& dataDir) {
  std::filesystem::remove_all(dataDir);
  std::filesystem::create_directories(dataDir);
  App app(HeadlessConfig(dataDir));
  GameData data;
  data.user->didShownGDPRConsent = true;
  data.user->totalTimePlay = 10;
  FileExtend::SaveData(DataManager::kFileName, data);
}

}  // namespace tt::bench
