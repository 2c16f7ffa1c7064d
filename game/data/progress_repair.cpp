#include "game/data/progress_repair.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/data/level_catalogs.h"
#include "game/data/user_data.h"

namespace tt {

namespace {

struct Repairs {
  std::vector<std::string> lines;
  void Set(int32_t& value, int32_t to, const std::string& what) {
    if (value == to) return;
    lines.push_back("[DataManager] the saved " + what + " " + std::to_string(value) + " is repaired to " + std::to_string(to));
    Log::Warning(lines.back());
    value = to;
  }
  void Clear(bool& value, const std::string& what) {
    if (!value) return;
    lines.push_back("[DataManager] the saved " + what + " is cleared");
    Log::Warning(lines.back());
    value = false;
  }
};

// The story with this index in the catalog, or none.
const PremiumStory* Story(const PremiumStoryAsset& stories, int32_t index) {
  if (index < 0 || index >= PremiumStory::kMaxStories) return nullptr;
  for (const auto& s : stories.allStories)
    if (s && s->index == index) return s.get();
  return nullptr;
}

}  // namespace

std::vector<std::string> RepairProgress(UserData& u, const DOPLevelAsset* dops, const PremiumStoryAsset* stories) {
  Repairs r;
  // A main-list replay ends when the player leaves the game, as it does when they leave through the
  // pause: the main screen offers the frontier it shows, not a level replayed last time.
  if (u.selectedLevel != -1) r.Set(u.selectedLevel, -1, "replayed level");

  if (dops && !dops->allDopLevels.empty()) {
    const int32_t last = static_cast<int32_t>(dops->allDopLevels.size()) - 1;
    r.Set(u.dopLevel, std::clamp(u.dopLevel, 0, last), "drag level");
    if (u.selectedDopLevel != -1 && (u.selectedDopLevel < 0 || u.selectedDopLevel >= u.dopLevel))
      r.Set(u.selectedDopLevel, -1, "replayed drag level");
  }

  if (!stories) return r.lines;
  for (int32_t i = 0; i < PremiumStory::kMaxStories; ++i) {
    const PremiumStory* s = Story(*stories, i);
    const int32_t count = s ? static_cast<int32_t>(s->premiumLevels.size()) : 0;
    auto& progress = u.premiumLevels[static_cast<size_t>(i)];
    if (s) r.Set(progress, std::clamp(progress, 0, count), "progress of premium story " + std::to_string(i));
    else if (progress < 0) r.Set(progress, 0, "progress of premium story " + std::to_string(i));
  }
  if (u.currentStory != -1 && !Story(*stories, u.currentStory)) r.Set(u.currentStory, -1, "current premium story");
  const PremiumStory* selected = u.selectedStory == -1 ? nullptr : Story(*stories, u.selectedStory);
  // A story being played must be one the catalog has and the player has opened.
  if (u.selectedStory != -1 && (!selected || !u.isStoryUnlocked[static_cast<size_t>(u.selectedStory)])) {
    r.Set(u.selectedStory, -1, "selected premium story");
    selected = nullptr;
  }
  if (!selected) {
    r.Set(u.selectedPremiumLevel, -1, "selected premium level");
    r.Clear(u.isInPremiumProgress, "premium story in progress");
    return r.lines;
  }
  // A level of the open story, and one already open in it.
  const int32_t count = static_cast<int32_t>(selected->premiumLevels.size());
  const int32_t open = std::min(u.premiumLevels[static_cast<size_t>(u.selectedStory)], count - 1);
  if (u.selectedPremiumLevel < 0 || u.selectedPremiumLevel > open)
    r.Set(u.selectedPremiumLevel, std::max(open, 0), "selected premium level");
  return r.lines;
}

}  // namespace tt
