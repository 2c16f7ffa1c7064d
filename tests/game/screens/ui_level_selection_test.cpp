/*
 * Covers the pickers for drag levels, premium stories and ordinary levels, each created on the
 * fixture's canvas. A test sets the user's progress, calls Show and FillData, lets the animation
 * run and taps buttons by their path. The outcome is read from the game state, the user's selected
 * fields, the toast and, for drag and ordinary levels, the numbers posted with the select event. A
 * selected level of -1 means no replay, so the frontier is played. One more class draws the
 * pickers in two languages.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/render/screenshot_recorder.h"
#include "engine/ui/image.h"
#include "game/ui/localization/localized_manager.h"
#include "game/data/level_catalogs.h"
#include "game/screens/ui_dop_level_selection.h"
#include "game/screens/ui_level_selection.h"
#include "game/screens/ui_special_level_selection.h"
#include "game/ui/ui_toast.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/kept_shot.h"

namespace tt {
namespace {

class DopSelectionTest : public test::ScreensTest {
 protected:
  // The display is off unless a derived test asks for it, since these tests only read objects and
  // text.
  explicit DopSelectionTest(bool withDisplay = false) : ScreensTest(withDisplay) {
    selection = UIDOPLevelSelection::Create(*canvas->transform());
    EventDispatcher::Instance()->RegisterListener(
        EventID::OnSelectDOPLevel, Callback::Bind(nullptr, [this](const EventParam& p) { selected.push_back(p.ValueOr<int>(-1)); }));
  }
  void Open() {
    // A successful tap leaves the game in LoadGame. Going back to Idle lets the next tap be judged
    // by whether the state changes.
    GameStateManager::Idle();
    selection->Show();
    selection->FillData();
    Run(1);
  }
  static std::string Button(int i) { return "Canvas/DOPLevelSelection/Card/Stages/DOPLevel_" + std::to_string(i); }
  size_t Levels() const { return DataManager::DOPLevelAsset()->allDopLevels.size(); }

  UIDOPLevelSelection* selection = nullptr;
  std::vector<int> selected;  // -1: posted without a level
};

TEST_F(DopSelectionTest, TheGridShowsEveryDragLevelWithTheLockedOnesDimmed) {
  // The checks below use index 5 directly, so at least six levels are needed.
  ASSERT_GE(Levels(), 6u);
  user().dopLevel = 3;
  Open();
  ASSERT_EQ(selection->selectLevelButtons.size(), Levels());
  EXPECT_EQ(TextAt(Button(0)), "Level 1");
  EXPECT_EQ(TextAt(Button(5)), "Level 6");
  for (size_t i = 0; i < Levels(); ++i) {
    Image* avatar = selection->selectLevelButtons[i]->imgAvatar.get();
    ASSERT_NE(avatar, nullptr);
    // Level 3 is the frontier and still open, so the dimming starts at index 4.
    EXPECT_EQ(avatar->color, i > 3 ? DOPLevelButton::kLockedTint : Color::White()) << i;
  }
  // Opened again, the same buttons are set up again rather than spawned anew.
  std::vector<DOPLevelButton*> before;
  for (auto& b : selection->selectLevelButtons) before.push_back(b.get());
  user().dopLevel = 5;
  selection->FillData();
  ASSERT_EQ(selection->selectLevelButtons.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(selection->selectLevelButtons[i].get(), before[i]);
  // A reused button must also lose its old tint: index 5 was locked before and is the frontier
  // now.
  EXPECT_EQ(selection->selectLevelButtons[5]->imgAvatar->color, Color::White());
}

TEST_F(DopSelectionTest, ATapReplaysPlaysTheFrontierOrSaysItIsLocked) {
  user().dopLevel = 3;
  user().selectedDopLevel = 1;  // left over from an earlier replay
  Open();
  // At the frontier: the leftover replay does not stand in for it.
  Tap(Button(3));
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::LoadGame);
  EXPECT_EQ(DataManager::flags().playMode, PlayMode::DOP);
  // The leftover 1 must be cleared, or the game would load the replay instead of level 3.
  EXPECT_EQ(user().selectedDopLevel, -1);
  // The frontier is announced without a number, which the listener records as -1; a replay below
  // is announced with its index.
  EXPECT_EQ(selected, (std::vector<int>{-1}));
  Run(1);
  EXPECT_EQ(selection->Status(), UIAnimStatus::IsHide);

  DataManager::flags().playMode = PlayMode::ABChoice;
  Open();
  Tap(Button(2));
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::LoadGame);
  EXPECT_EQ(user().selectedDopLevel, 2);
  EXPECT_EQ(selected, (std::vector<int>{-1, 2}));

  Open();
  // Index 4 lies past the frontier 3, so nothing starts: the state stays Idle, the selection keeps
  // the 2 of the earlier tap, no event is added and an error toast shows.
  Tap(Button(4));
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle);
  EXPECT_EQ(user().selectedDopLevel, 2);
  EXPECT_EQ(selected.size(), 2u);
  EXPECT_EQ(UIToast::toastType(), ToastType::Error);
}

}  // namespace
}  // namespace tt

namespace tt {
namespace {

class SpecialSelectionTest : public test::ScreensTest {
 protected:
  // The screen is opened and filled before each test body, so a test that changes progress
  // afterwards has to call FillData again to see it.
  SpecialSelectionTest() {
    selection = UISpecialLevelSelection::Create(*canvas->transform());
    GameStateManager::Idle();
    selection->Show();
    selection->FillData();
    Run(1);
  }
  static std::string Story(int i) { return "Canvas/PremiumStories/Card/Stories/Story_" + std::to_string(i); }
  // Level buttons carry their story's name, here that of story 1; another story's buttons need a
  // path of their own.
  std::string Level(int i) const {
    return "Canvas/PremiumStories/Levels/Card/Stages/" + Catalog()[1]->storyName + " button " + std::to_string(i);
  }
  static const std::vector<std::shared_ptr<PremiumStory>>& Catalog() { return DataManager::PremiumAsset()->allStories; }

  UISpecialLevelSelection* selection = nullptr;
};

TEST_F(SpecialSelectionTest, ALockedStoryOpensOnlyAfterItsVideo) {
  ASSERT_GE(Catalog().size(), 2u);
  // The whole test rests on story 1 starting out locked.
  ASSERT_FALSE(user().isStoryUnlocked[1]);
  EXPECT_TRUE(Shown(Story(1) + "/AdsIcon"));
  // With no video to show, the tap only gives a notice: the story stays locked and is not
  // selected.
  ads.videoOutcome = ScreenAds::kShowNotAvailable;
  Tap(Story(1));
  ASSERT_EQ(ads.videos.size(), 1u);
  EXPECT_EQ(ads.videos[0].placement, "unlock_premium_story_" + Catalog()[1]->storyName);
  EXPECT_EQ(ads.videos[0].item, "default");
  EXPECT_EQ(ads.notices, (std::vector<int>{ScreenAds::kShowNotAvailable}));
  EXPECT_FALSE(user().isStoryUnlocked[1]);
  EXPECT_EQ(user().selectedStory, -1);

  ads.videoOutcome = ScreenAds::kShowSuccess;
  Tap(Story(1));
  Run(1);
  EXPECT_TRUE(user().isStoryUnlocked[1]);
  EXPECT_EQ(user().selectedStory, 1);
  EXPECT_EQ(user().currentStory, 1);
  EXPECT_FALSE(Shown(Story(1) + "/AdsIcon"));
  ASSERT_EQ(selection->levelButtons.size(), Catalog()[1]->premiumLevels.size());
  EXPECT_EQ(selection->storyTitle->text, Catalog()[1]->storyName);
  EXPECT_TRUE(Shown(Level(0)));
  // Opened again: no second video.
  selection->HideListLevel();
  Run(1);
  EXPECT_EQ(user().selectedStory, -1);
  EXPECT_TRUE(selection->levelButtons.empty());
  Tap(Story(1));
  // Still two, the failed one and the watched one: an unlocked story opens without asking again.
  EXPECT_EQ(ads.videos.size(), 2u);
  EXPECT_EQ(user().selectedStory, 1);

  // The developer's unlock-all opens the rest without videos.
  selection->UnlockAllStory();
  EXPECT_FALSE(Shown(Story(2) + "/AdsIcon"));
  EXPECT_TRUE(user().isStoryUnlocked[2]);
  // Progress is set to the number of levels, one past the last index, which marks the story as
  // finished.
  EXPECT_EQ(user().premiumLevels[2], static_cast<int>(Catalog()[2]->premiumLevels.size()));
}

TEST_F(SpecialSelectionTest, StoryLevelsOpenUpToTheStorysProgress) {
  // The share is shown in whole percent, so 1 of 3 reads 33. Progress outside the range is held to
  // it: 7 of 3 gives 100 and -2 of 3 gives 0.
  EXPECT_EQ(SelectPremiumStoryButton::ProgressText(3, 6), "50 %");
  EXPECT_EQ(SelectPremiumStoryButton::ProgressText(1, 3), "33 %");
  EXPECT_EQ(SelectPremiumStoryButton::ProgressText(7, 3), "100 %");
  EXPECT_EQ(SelectPremiumStoryButton::ProgressText(-2, 3), "0 %");
  user().isStoryUnlocked[1] = true;
  // Progress 1 opens the levels with index 0 and 1 and leaves index 2 locked.
  user().premiumLevels[1] = 1;
  user().currentStory = 1;
  selection->FillData();
  const int n = static_cast<int>(Catalog()[1]->premiumLevels.size());
  EXPECT_EQ(TextAt(Story(1) + "/Progress/Text"), SelectPremiumStoryButton::ProgressText(1, n));
  Tap(Story(1));
  Run(1);
  // Index 2 has to exist to serve as the locked level.
  ASSERT_GE(n, 3);
  EXPECT_EQ(TextAt(Level(0)), "1");
  EXPECT_EQ(TextAt(Level(1)), "2");
  // A locked level has no number on its button.
  EXPECT_EQ(TextAt(Level(2)), "");
  Tap(Level(2));  // past the progress: a notice, nothing starts
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle);
  EXPECT_EQ(UIToast::toastType(), ToastType::Notification);
  // Set to the wrong mode on purpose, so the check for ABChoice below proves that starting a story
  // level switches it.
  DataManager::flags().playMode = PlayMode::DOP;
  Tap(Level(1));
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::LoadGame);
  EXPECT_EQ(user().selectedPremiumLevel, 1);
  EXPECT_TRUE(user().isInPremiumProgress);
  EXPECT_TRUE(DataManager::flags().startPremiumFromLevelSelect);
  EXPECT_EQ(DataManager::flags().playMode, PlayMode::ABChoice);
  Run(1);
  EXPECT_EQ(selection->Status(), UIAnimStatus::IsHide);

  // Back from that level with another story: the buttons left in the level list are that story's
  // now, with its own progress, not the last one's.
  GameStateManager::Idle();
  user().isStoryUnlocked[0] = true;
  // Progress 2 opens index 2, which was locked under the other story's progress of 1. A button
  // still holding the old progress would refuse the tap below.
  user().premiumLevels[0] = 2;
  selection->Show();
  selection->FillData();
  Run(1);
  Tap(Story(0));
  Run(1);
  // The paths are built from story 0's name, so finding them also shows that the buttons were
  // renamed.
  const std::string first = "Canvas/PremiumStories/Levels/Card/Stages/" + Catalog()[0]->storyName + " button ";
  EXPECT_EQ(selection->levelButtons.size(), Catalog()[0]->premiumLevels.size());
  EXPECT_EQ(selection->storyTitle->text, Catalog()[0]->storyName);
  EXPECT_EQ(TextAt(first + "2"), "3");
  Tap(first + "2");
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::LoadGame);
  EXPECT_EQ(user().selectedStory, 0);
  EXPECT_EQ(user().selectedPremiumLevel, 2);
}

}  // namespace
}  // namespace tt

namespace tt {
namespace {

// The selection screens drawn, in two languages; the pictures are kept in $TT_SHOT_DIR when it is
// set, for a look by eye.
class SelectionPictures : public test::ScreensTest {
 protected:
  // These tests take screenshots, so the fixture is started with a display.
  SelectionPictures() : ScreensTest(true) {
    dop = UIDOPLevelSelection::Create(*canvas->transform());
    special = UISpecialLevelSelection::Create(*canvas->transform());
    levels = UILevelSelection::Create(*canvas->transform());
  }
  std::string Shot(const std::string& name) {
    return tt::test::KeptShot(app, dir, name);
  }
  UIDOPLevelSelection* dop = nullptr;
  UISpecialLevelSelection* special = nullptr;
  UILevelSelection* levels = nullptr;
};

TEST_F(SelectionPictures, TheDragListTheStoriesAndAStorysLevels) {
  user().dopLevel = 3;
  user().isStoryUnlocked[0] = true;
  user().premiumLevels[0] = 1;
  user().currentStory = 0;
  for (const char* lang : {"en-UK", "de-DE"}) {
    // The language is changed before the screens are shown and filled, so their texts are made in
    // it.
    LocalizedManager::SetOverrideLanguage(lang);
    GameStateManager::Idle();
    Run(0.2);
    user().level = 5;
    levels->Show();
    levels->FillData();
    Run(1);
    EXPECT_FALSE(Shot(std::string("level_selection_") + lang).empty());
    levels->Hide();
    dop->Show();
    dop->FillData();
    Run(1);
    const std::string a = Shot(std::string("dop_selection_") + lang);
    dop->Hide();
    special->Show();
    special->FillData();
    Run(1);
    const std::string b = Shot(std::string("story_selection_") + lang);
    // Story 0 was unlocked above, so the tap opens its levels without a video.
    driver->TapAndStep("Canvas/PremiumStories/Card/Stories/Story_0");
    Run(1);
    const std::string c = Shot(std::string("story_levels_") + lang);
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    // The level list is closed before the screen itself, so the next language starts again from
    // the list of stories.
    special->HideListLevel();
    special->Hide();
    Run(1);
  }
}

}  // namespace
}  // namespace tt

namespace tt {
namespace {

class LevelSelectionTest : public test::ScreensTest {
 protected:
  LevelSelectionTest() {
    selection = UILevelSelection::Create(*canvas->transform());
    EventDispatcher::Instance()->RegisterListener(
        EventID::OnSelectLevel, Callback::Bind(nullptr, [this](const EventParam& p) { selected.push_back(p.ValueOr<int>(-1)); }));
  }
  void Open() {
    GameStateManager::Idle();
    selection->Show();
    // FillData comes with every opening, so the buttons follow the progress set just before.
    selection->FillData();
    Run(1);
  }
  static std::string Button(int i) { return "Canvas/LevelSelection/Card/Stages/Level_" + std::to_string(i); }

  UILevelSelection* selection = nullptr;
  std::vector<int> selected;
};

// With frontier 5: level 3 is a replay, level 5 the frontier, level 6 is locked.
TEST_F(LevelSelectionTest, ReplayFrontierAndLocked) {
  user().level = 5;
  user().selectedLevel = 2;  // left over from an earlier replay
  Open();
  // There is a button for every level, the locked ones included.
  EXPECT_EQ(selection->selectLevelButtons.size(), static_cast<size_t>(DataManager::GameConfig()->maximumLevel));
  EXPECT_EQ(TextAt(Button(5)), "6");
  // A locked level has no number on its button, while the frontier at index 5 shows 6.
  EXPECT_EQ(TextAt(Button(6)), "");
  // The locked level is tapped first, while the state is still Idle, so a wrong start would show.
  Tap(Button(6));
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle);
  EXPECT_EQ(UIToast::toastType(), ToastType::Error);
  Tap(Button(3));
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::LoadGame);
  EXPECT_EQ(user().selectedLevel, 3);
  // The replay left LoadGame behind and 3 as the selection. Opening again and tapping the frontier
  // must put the selection back to -1.
  Open();
  Tap(Button(5));
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::LoadGame);
  EXPECT_EQ(user().selectedLevel, -1);
  // Two entries for three taps: the locked level posts nothing, and the frontier is posted without
  // a number.
  EXPECT_EQ(selected, (std::vector<int>{3, -1}));
  // Choosing a level, replay or frontier, leaves the progress alone.
  EXPECT_EQ(user().level, 5);
}

TEST_F(LevelSelectionTest, UnlockAllOpensEveryModeToItsEnd) {
  Open();
  selection->UnlockAllLevels();
  // Ordinary and drag progress hold the index of the last level, one less than the count, while a
  // story's progress below is set to the full count.
  EXPECT_EQ(user().level, DataManager::GameConfig()->maximumLevel - 1);
  EXPECT_EQ(user().dopLevel, static_cast<int>(DataManager::DOPLevelAsset()->allDopLevels.size()) - 1);
  for (const auto& s : DataManager::PremiumAsset()->allStories) {
    // Unlocks and progress are looked up by the story's own index, not by its place in the list.
    EXPECT_TRUE(user().isStoryUnlocked[s->index]);
    EXPECT_EQ(user().premiumLevels[s->index], static_cast<int>(s->premiumLevels.size()));
  }
  // FillData is not called again here, so the unlock has to refresh the buttons itself. The last
  // one, locked and blank before, now shows its number.
  EXPECT_EQ(TextAt(Button(DataManager::GameConfig()->maximumLevel - 1)),
            std::to_string(DataManager::GameConfig()->maximumLevel));
}

}  // namespace
}  // namespace tt
