// The drag mode as a player takes it, headless: from the main screen's drag button to the list,
// the first drag level with its hint, a drag onto the target with a finger, the win and the next
// drag level, without the hint.
#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/levels/dop_drag_level.h"
#include "game/levels/level_manager.h"
#include "game/screens/ui_main_screen.h"
#include "tests/game/flow/flow_fixture.h"

namespace tt {
namespace {

class DragRoadTest : public test::FlowTest {};

TEST_F(DragRoadTest, MainScreenToTheFirstDragLevelWonAndTheNextOne) {
  test::GameLaunch& g = Launch();
  ASSERT_TRUE(g.Tap(test::GameLaunch::kConsentAllow));
  ASSERT_TRUE(g.StepUntilState(GameState::Idle));
  ASSERT_TRUE(g.StepUntilTappable(test::GameLaunch::kMainPlay));
  DataManager::UserData()->level = 8;  // past the drag mode's unlock level
  UIMainScreen::Instance()->Refresh();
  ASSERT_TRUE(g.Tap("GameCanvas/MainScreen/Modes/BtnNewAdventure"));
  ASSERT_TRUE(g.Tap("GameCanvas/DOPLevelSelection/Card/Stages/DOPLevel_0"));
  ASSERT_TRUE(g.StepUntilState(GameState::Play, 30));

  DOPDragLevel* level = nullptr;
  ASSERT_TRUE(g.StepUntil([&] {
    GameObject* obj = LevelManager::instance() ? LevelManager::instance()->currentLevelObject.get() : nullptr;
    level = obj ? obj->GetComponent<DOPDragLevel>() : nullptr;
    return level && level->isReadyToInteract;
  }, 30, "the drag level to be ready"));
  Transform* hand = level->transform()->Find("DragTutHolder/DragTut");
  ASSERT_NE(hand, nullptr);
  EXPECT_TRUE(hand->gameObject()->activeInHierarchy());

  // A finger takes the ball by its middle and carries it onto the target.
  const Camera* cam = LevelManager::GameCam();
  ASSERT_NE(cam, nullptr);
  Transform* ball = level->Draggable()->transform();
  const float scale = level->transform()->localScale().x;
  const Vec3 grip = ball->position() + Vec3(0, 48 * scale, 0);
  const Vec3 onTarget = level->targetTf->position() + Vec3(0, 48 * scale, 0);
  const Vec2 a = cam->WorldToScreenPoint(grip).xy(), b = cam->WorldToScreenPoint(onTarget).xy();
  g.input->InjectTouch(0, TouchPhase::Began, a);
  for (int i = 1; i <= 10; ++i) g.input->InjectTouch(0, TouchPhase::Moved, Vec2::Lerp(a, b, i / 10.f), i);
  g.input->InjectTouch(0, TouchPhase::Ended, b, 11);
  g.Run(0.5);
  EXPECT_FALSE(level->isReadyToInteract);
  EXPECT_TRUE(DataManager::UserData()->isDopDragTutShowed);
  ASSERT_TRUE(g.StepUntilState(GameState::Complete, 30));
  EXPECT_EQ(DataManager::UserData()->dopLevel, 1);
  EXPECT_EQ(DataManager::UserData()->level, 8) << "the story frontier stays where it was";

  // On to the next drag level, this time without the hint.
  // Held as a live reference: the next level's component may take the old one's address.
  WeakRef<DOPDragLevel> first(level);
  ASSERT_TRUE(g.Tap("GameCanvas/GameOver/Win/Card/BtnContinue", 20));
  ASSERT_TRUE(g.StepUntil([&] {
    GameObject* obj = LevelManager::instance() ? LevelManager::instance()->currentLevelObject.get() : nullptr;
    DOPDragLevel* next = obj ? obj->GetComponent<DOPDragLevel>() : nullptr;
    return next && !first && next->isReadyToInteract;
  }, 30, "the next drag level to be ready"));
  GameObject* next = LevelManager::instance()->currentLevelObject.get();
  EXPECT_EQ(next->name().find("Level_1"), 0u) << next->name();
  Transform* nextHand = next->transform()->Find("DragTutHolder/DragTut");
  ASSERT_NE(nextHand, nullptr);
  EXPECT_FALSE(nextHand->gameObject()->activeInHierarchy());
}

}  // namespace
}  // namespace tt
