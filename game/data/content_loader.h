#pragma once
// Reads the configured catalogs and the configuration record from content/ (JSON). A missing or
// malformed file is reported with its name and replaced by built-in defaults; nothing throws.
#include <filesystem>
#include <memory>
#include <string>

#include "game/data/game_config.h"
#include "game/data/item_catalogs.h"
#include "game/data/level_catalogs.h"

namespace tt {

// What the data manager is configured with in the boot scene.
struct DataContent {
  std::shared_ptr<SkinsAsset> skinsAsset;
  std::shared_ptr<WindowsAsset> windowAsset;
  std::shared_ptr<FloorsAsset> floorAsset;
  std::shared_ptr<CeillingAsset> ceillingAsset;
  std::shared_ptr<CarpetsAsset> carpetsAsset;
  std::shared_ptr<ChairsAsset> chairsAsset;
  std::shared_ptr<TablesAsset> tableAssets;
  std::shared_ptr<LampsAsset> lampsAsset;
  std::shared_ptr<LevelAsset> levelAsset;
  std::shared_ptr<DOPLevelAsset> dopLevelAsset;
  std::shared_ptr<PremiumStoryAsset> premiumAsset;
  std::shared_ptr<ConfigAsset> configAsset;
};

struct ContentLoader {
  // Every catalog and the configuration from contentDir (catalogs/, levels/, config/).
  static DataContent LoadAll(const std::filesystem::path& contentDir);

  // Each reads one file; on any fault it logs "[ContentLoader] <file>: <reason>; using <defaults>"
  // and returns the defaults (a one-item catalog, empty level lists, the record's initial values).
  template <class TCatalog>
  static std::shared_ptr<TCatalog> LoadItemCatalog(const std::filesystem::path& file, const std::string& kind);
  static std::shared_ptr<LevelAsset> LoadLevels(const std::filesystem::path& file);
  static std::shared_ptr<DOPLevelAsset> LoadDopLevels(const std::filesystem::path& file);
  static std::shared_ptr<PremiumStoryAsset> LoadStories(const std::filesystem::path& file);
  static std::shared_ptr<ConfigAsset> LoadConfig(const std::filesystem::path& file);
};

}  // namespace tt
