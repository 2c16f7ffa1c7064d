#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "game/data/level_catalogs.h"
#include "game/screens/ui_dop_level_selection.h"
#include "game/ui/ui_toast.h"
#include "tests/game/screens/screens_fixture.h"

namespace tt {
namespace {

class DopSelectionTest : public test::ScreensTest {
 protected:
  DopSelectionTest() {
    selection = UIDOPLevelSelection::Create(*canvas->transform());
    EventDispatcher::Instance()->RegisterListener(
        EventID::OnSelectDOPLevel, Callback::Bind(nullptr, [this](const EventParam& p) { selected.push_back(p.ValueOr<int>(-1)); }));
  }
  void Open() {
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
  ASSERT_GE(Levels(), 6u);
  user().dopLevel = 3;
  Open();
  ASSERT_EQ(selection->selectLevelButtons.size(), Levels());
  EXPECT_EQ(TextAt(Button(0)), "Level 1");
  EXPECT_EQ(TextAt(Button(5)), "Level 6");
  for (size_t i = 0; i < Levels(); ++i) {
    Image* avatar = selection->selectLevelButtons[i]->imgAvatar.get();
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->color, i > 3 ? DOPLevelButton::kLockedTint : Color::White()) << i;
  }
  // Opened again, the same buttons are set up again rather than spawned anew.
  std::vector<DOPLevelButton*> before;
  for (auto& b : selection->selectLevelButtons) before.push_back(b.get());
  user().dopLevel = 5;
  selection->FillData();
  ASSERT_EQ(selection->selectLevelButtons.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(selection->selectLevelButtons[i].get(), before[i]);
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
  EXPECT_EQ(user().selectedDopLevel, -1);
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
  Tap(Button(4));
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle);
  EXPECT_EQ(user().selectedDopLevel, 2);
  EXPECT_EQ(selected.size(), 2u);
  EXPECT_EQ(UIToast::toastType(), ToastType::Error);
}

}  // namespace
}  // namespace tt
