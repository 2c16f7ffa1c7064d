// Saved progress and selections that the catalogs cannot hold are put back into range with a log
// line; what still makes sense is kept.
#include <gtest/gtest.h>

#include <functional>

#include "game/data/level_catalogs.h"
#include "game/data/progress_repair.h"
#include "game/data/user_data.h"
#include "tests/game/data/data_test_app.h"

namespace tt {
namespace {

// Holds the catalogs the repair measures against. The progress is not part of the fixture: each
// case fills a fresh UserData, so no case inherits another's values.
class ProgressRepairTest : public test::DataTest {
 protected:
  ProgressRepairTest() {
    // Four drag levels; stories 0 and 1 of three and two levels (the record has five slots).
    for (int i = 0; i < 4; ++i) dops.allDopLevels.push_back(std::make_shared<DOPLevelData>());
    for (int i = 0; i < 2; ++i) {
      auto s = std::make_shared<PremiumStory>();
      s->index = i;
      // Default-made levels are enough, since the limits come from how many there are.
      s->premiumLevels.resize(i == 0 ? 3 : 2);
      stories.allStories.push_back(s);
    }
  }
  DOPLevelAsset dops;
  PremiumStoryAsset stories;
};

// Runs a table of saves: plant values, repair, then compare the result and the number of reported
// repairs.
TEST_F(ProgressRepairTest, ValuesPastTheCatalogsOrLeftFromAQuitAreRepaired) {
  struct Case {
    const char* what;
    std::function<void(UserData&)> save;
    std::function<void(const UserData&)> check;
    // Counts the fields put back, not the cases: a bad selected story that takes its level and its
    // progress flag with it makes 3.
    size_t repairs;
  };
  const Case cases[] = {
      {"a sound save", [](UserData& u) {
         // Values right at their limits: 3 is the last index of four drag levels, and the drag
         // replay at 1 lies below it. The selected story level may equal the story's progress,
         // here 2, whereas a drag replay equal to its frontier is dropped.
         u.level = 6, u.dopLevel = 3, u.selectedDopLevel = 1;
         u.isStoryUnlocked[0] = true, u.premiumLevels[0] = 2, u.currentStory = 0, u.selectedStory = 0;
         u.selectedPremiumLevel = 2, u.isInPremiumProgress = true;
       }, [](const UserData& u) {
         EXPECT_EQ(u.selectedDopLevel, 1);
         EXPECT_EQ(u.selectedStory, 0) << "a story left half-way goes on";
         EXPECT_EQ(u.selectedPremiumLevel, 2);
         EXPECT_TRUE(u.isInPremiumProgress);
       }, 0},
      {"drag frontier past the catalog", [](UserData& u) { u.dopLevel = 40; }, [](const UserData& u) { EXPECT_EQ(u.dopLevel, 3); }, 1},
      {"negative drag frontier", [](UserData& u) { u.dopLevel = -5; }, [](const UserData& u) { EXPECT_EQ(u.dopLevel, 0); }, 1},
      {"drag replay at or past the frontier", [](UserData& u) { u.dopLevel = 2, u.selectedDopLevel = 2; },
       [](const UserData& u) { EXPECT_EQ(u.selectedDopLevel, -1); }, 1},
      {"main replay past the frontier", [](UserData& u) { u.level = 3, u.selectedLevel = 9; },
       [](const UserData& u) { EXPECT_EQ(u.selectedLevel, -1); }, 1},
      {"main replay left from the last run", [](UserData& u) { u.level = 6, u.selectedLevel = 2; },
       [](const UserData& u) { EXPECT_EQ(u.selectedLevel, -1); }, 1},
      {"story progress past its levels and below zero", [](UserData& u) { u.premiumLevels[0] = 99, u.premiumLevels[1] = -4; },
       [](const UserData& u) {
         // Story progress may reach the level count, so 99 becomes 3 for three levels. The drag
         // frontier stops at the last index instead: 40 becomes 3 for four levels.
         EXPECT_EQ(u.premiumLevels[0], 3);
         EXPECT_EQ(u.premiumLevels[1], 0);
       }, 2},
      {"current story outside the catalog", [](UserData& u) { u.currentStory = 4; },
       [](const UserData& u) { EXPECT_EQ(u.currentStory, -1); }, 1},
      {"selected story outside 0-4", [](UserData& u) {
         // 7 is past the record's five slots as well as the two stories. The level and the flag
         // mean nothing without a story, so they are cleared too.
         u.selectedStory = 7, u.selectedPremiumLevel = 1, u.isInPremiumProgress = true;
       }, [](const UserData& u) {
         EXPECT_EQ(u.selectedStory, -1);
         EXPECT_EQ(u.selectedPremiumLevel, -1);
         EXPECT_FALSE(u.isInPremiumProgress);
       }, 3},
      {"selected story still locked", [](UserData& u) { u.selectedStory = 1, u.selectedPremiumLevel = 0; },
       [](const UserData& u) { EXPECT_EQ(u.selectedStory, -1); }, 2},
      {"story level not open yet", [](UserData& u) {
         // The story itself is valid, so the level is lowered to the open one, from 2 to 1, and
         // the selection is kept.
         u.isStoryUnlocked[0] = true, u.selectedStory = 0, u.premiumLevels[0] = 1, u.selectedPremiumLevel = 2;
       }, [](const UserData& u) { EXPECT_EQ(u.selectedPremiumLevel, 1); }, 1},
      {"story level without a story", [](UserData& u) { u.selectedPremiumLevel = 2, u.isInPremiumProgress = true; },
       [](const UserData& u) {
         EXPECT_EQ(u.selectedPremiumLevel, -1);
         EXPECT_FALSE(u.isInPremiumProgress);
       }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UserData u;
    c.save(u);
    const std::vector<std::string> lines = RepairProgress(u, &dops, &stories);
    EXPECT_EQ(lines.size(), c.repairs);
    // At least one, not exactly one: the log is not emptied between cases, and two cases may
    // report the same line.
    for (const std::string& line : lines) EXPECT_GE(LogCount(line), 1) << "not logged: " << line;
    c.check(u);
    // Catches a repair that lands on a value another check would reject.
    EXPECT_TRUE(RepairProgress(u, &dops, &stories).empty()) << "a repaired save needs no second repair";
  }
  // Without catalogs only what needs none is checked.
  UserData u;
  // With no catalog there is no upper limit to compare with, so 40 and the 9 below both stay.
  u.dopLevel = 40;
  u.premiumLevels[2] = 9;
  EXPECT_TRUE(RepairProgress(u, nullptr, nullptr).empty());
  EXPECT_EQ(u.dopLevel, 40);
}

}  // namespace
}  // namespace tt
