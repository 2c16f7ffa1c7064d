#pragma once
// The playable content: main-mode levels, drag levels and premium stories, looked up by list
// position. Levels are named by their asset keys and loaded on demand.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tt {

struct LevelData {
  int32_t levelIndex = 0;
  std::string levelReference;  // asset key of the level object
};

struct DOPLevelData {
  int32_t levelIndex = 0;       // shown as levelIndex + 1 on its button
  std::string levelAvatar;      // picture key of the button
  std::string levelReference;
};

struct PremiumLevel {
  int32_t index = 0;
  std::string levelReference;
};

struct PremiumStory {
  // The player record keeps five story slots.
  static constexpr int kMaxStories = 5;

  int32_t index = 0;
  std::string storyName;
  std::string storyAvatar;
  std::vector<PremiumLevel> premiumLevels;
};

class LevelAsset {
 public:
  std::vector<std::shared_ptr<LevelData>> allLevels;
};

class DOPLevelAsset {
 public:
  std::vector<std::shared_ptr<DOPLevelData>> allDopLevels;
};

class PremiumStoryAsset {
 public:
  std::vector<std::shared_ptr<PremiumStory>> allStories;
};

}  // namespace tt
