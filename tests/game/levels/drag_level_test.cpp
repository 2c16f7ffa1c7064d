#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/stored_settings.h"
#include "engine/core/time.h"
#include "game/data/game_data.h"
#include "game/data/game_data_codec.h"
#include "game/util/file_extend.h"
#include "engine/core/transform.h"
#include "engine/input/gestures.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/render/screenshot_recorder.h"
#include "engine/render/sprite_renderer.h"
#include "game/levels/dop_drag_level.h"
#include "game/levels/dop_drag_tut.h"
#include "tests/game/levels/level_test_app.h"

namespace tt {
namespace {

using test::LevelTest;

// The shipped drag levels: level 0 is dragged onto its target and carries the hint, level 2 is
// dragged anywhere far enough.
constexpr int kToTarget = 0;
constexpr int kAnywhere = 2;

class DragLevelTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    input.SetScreenSize(540, 960);
    for (EventID id : {EventID::OnDOPDragTutStart, EventID::OnDOPDragTutDone})
      EventDispatcher::Instance()->RegisterListener(
          id, Callback::Bind(nullptr, [this, id](const EventParam& p) { posted.push_back({id, p}); }));
  }

  DOPDragLevel* Enter(int index) {
    DataManager::flags().playMode = PlayMode::DOP;
    user().dopLevel = index;
    user().selectedDopLevel = -1;
    Preload("levels/dop/level_" + std::to_string(index));
    BuildScene();
    GameStateManager::Init();
    GameStateManager::Ready();
    StepUntil([] { return DataManager::flags().isLevelLoaded; }, 30);
    GameStateManager::Play();
    GameObject* obj = manager->currentLevelObject.get();
    DOPDragLevel* level = obj ? obj->GetComponent<DOPDragLevel>() : nullptr;
    EXPECT_NE(level, nullptr);
    return level;
  }
  void WaitUntilInteractive(DOPDragLevel* level) {
    StepUntil([&] { return level->isReadyToInteract; }, 60 * 30);
  }

  Vec2 Local(DOPDragLevel* level) { return level->Draggable()->transform()->localPosition().xy(); }
  Vec2 TargetLocal(DOPDragLevel* level) { return level->targetTf->localPosition().xy(); }
  // The screen point of a level-local point, through the level camera as it is now.
  Vec2 Screen(DOPDragLevel* level, Vec2 local) {
    Transform* t = level->transform();
    const float s = t->localScale().x;
    Vec3 world = t->position() + Vec3(local.x * s, local.y * s, 0);
    return LevelManager::GameCam()->WorldToScreenPoint(world).xy();
  }
  // The middle of the ball: its collider stands on its root.
  static constexpr float kGrip = 48;

  // A finger presses at local point from, moves in steps by delta (level-local units) and lifts.
  void Drag(DOPDragLevel* level, int finger, Vec2 from, Vec2 delta, bool release = true) {
    const Vec2 a = Screen(level, from);
    const Vec2 b = Screen(level, from + delta);
    input.InjectTouch(finger, TouchPhase::Began, a);
    app.Step();
    for (int i = 1; i <= 8; ++i) {
      input.InjectTouch(finger, TouchPhase::Moved, Vec2::Lerp(a, b, i / 8.f));
      app.Step();
    }
    if (!release) return;
    input.InjectTouch(finger, TouchPhase::Ended, b);
    app.Step();
  }
  Vec2 Grip(DOPDragLevel* level) { return Local(level) + Vec2{0, kGrip}; }

  InputSystem& input = app.AddModule<InputSystem>();
};

TEST_F(DragLevelTest, TheReleaseIsJudgedByTheDistanceRules) {
  DOPDragLevel level;
  level.rootObjectToDragPos = {0, 0};
  struct Case {
    DragType type;
    Vec2 release;
    bool passes;
  } cases[] = {
      {DragType::ToAnyWhere, {1.9f, 0}, false},  {DragType::ToAnyWhere, {2.0f, 0}, true},
      {DragType::ToAnyWhere, {0, -2.5f}, true},  {DragType::ToIdentifyPos, {12.0f, 10}, true},
      {DragType::ToIdentifyPos, {12.1f, 10}, false}, {DragType::ToIdentifyPos, {10, 8.1f}, true},
  };
  auto* target = GameObject::Create("Target");
  target->transform()->SetLocalPosition({10, 10, 5});  // z plays no part
  level.targetTf = target->transform();
  for (const Case& c : cases) {
    level.dragType = c.type;
    EXPECT_EQ(level.Passes(c.release), c.passes) << static_cast<int>(c.type) << " at " << c.release.x << "," << c.release.y;
  }
}

TEST_F(DragLevelTest, DraggingOntoTheTargetWinsThroughTheUsualFlow) {
  DOPDragLevel* level = Enter(kToTarget);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->dragType, DragType::ToIdentifyPos);
  EXPECT_EQ(Count(EventID::OnLevelReady), 1);
  EXPECT_EQ(Last(EventID::OnLevelReady)->param.As<int>(), 1);
  // Nothing counts before the prologue is over.
  const Vec2 start = Local(level);
  Drag(level, 0, Grip(level), TargetLocal(level) - start);
  EXPECT_EQ(Local(level), start);
  WaitUntilInteractive(level);
  EXPECT_EQ(Count(EventID::OnDOPDragTutStart), 1);

  // Released outside the distance: back to the start.
  Drag(level, 0, Grip(level), TargetLocal(level) - start + Vec2{level->distanceToTargetToPassLevel + 60, 0});
  EXPECT_LT(Vec2::Distance(Local(level), start), 0.01f);
  EXPECT_TRUE(level->isReadyToInteract);
  EXPECT_EQ(Count(EventID::OnDOPDragTutDone), 0);
  // A press beside the ball moves nothing, whatever the finger does.
  Drag(level, 0, Grip(level) + Vec2{300, 0}, TargetLocal(level) - start);
  EXPECT_LT(Vec2::Distance(Local(level), start), 0.01f);
  EXPECT_TRUE(level->isReadyToInteract);

  // Inside the distance: won, and the hint is over for good.
  Drag(level, 0, Grip(level), TargetLocal(level) - start + Vec2{level->distanceToTargetToPassLevel - 60, 0});
  EXPECT_FALSE(level->isReadyToInteract);
  EXPECT_FALSE(level->Draggable()->activeSelf());
  EXPECT_EQ(Count(EventID::OnDOPDragTutDone), 1);
  EXPECT_TRUE(user().isDopDragTutShowed);
  StepUntil([&] { return Reached(GameState::Complete); }, 60 * 30);
  EXPECT_EQ(Count(EventID::OnPassLevel), 1);
  EXPECT_FALSE(Reached(GameState::GameOver));
  EXPECT_EQ(user().dopLevel, kToTarget + 1);
  EXPECT_EQ(ContentProblems(), "");
  // The flag was saved with the drag: a game started again reads it from the file.
  auto saved = FileExtend::LoadData<GameData>(DataManager::kFileName);
  ASSERT_TRUE(saved && saved->user);
  EXPECT_TRUE(saved->user->isDopDragTutShowed);
}

TEST_F(DragLevelTest, DraggingAnywhereCountsTheDistanceFromTheStart) {
  user().isDopDragTutShowed = true;
  DOPDragLevel* level = Enter(kAnywhere);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->dragType, DragType::ToAnyWhere);
  WaitUntilInteractive(level);
  EXPECT_EQ(Count(EventID::OnDOPDragTutStart), 0);
  const Vec2 start = Local(level);
  Drag(level, 0, Grip(level), {level->distanceFromRootToPassLevel - 50, 0});
  EXPECT_LT(Vec2::Distance(Local(level), start), 0.01f);
  EXPECT_TRUE(level->isReadyToInteract);
  Drag(level, 0, Grip(level), {0, level->distanceFromRootToPassLevel + 50});
  EXPECT_FALSE(level->isReadyToInteract);
  StepUntil([&] { return Reached(GameState::Complete); }, 60 * 30);
  EXPECT_EQ(Count(EventID::OnPassLevel), 1);
  // The tutorial had been done: nothing more about it.
  EXPECT_EQ(Count(EventID::OnDOPDragTutDone), 0);
}

TEST_F(DragLevelTest, ASecondFingerLiftedMidDragDoesNotEndTheDrag) {
  DOPDragLevel* level = Enter(kToTarget);
  ASSERT_NE(level, nullptr);
  WaitUntilInteractive(level);
  const Vec2 start = Local(level);
  const Vec2 toTarget = TargetLocal(level) - start;
  Drag(level, 0, Grip(level), toTarget * 0.5f, false);
  const Vec2 held = Local(level);
  EXPECT_GT(Vec2::Distance(held, start), 100.f);
  // A tap of another finger beside the ball while the first still holds it.
  const Vec2 tap = Screen(level, held + Vec2{300, 300});
  input.InjectTouch(1, TouchPhase::Began, tap);
  input.InjectTouch(1, TouchPhase::Ended, tap, 1);
  app.RunFrames(2);
  EXPECT_LT(Vec2::Distance(Local(level), held), 0.5f);
  EXPECT_TRUE(level->isReadyToInteract);
  // The first finger carries on to the target and wins.
  const Vec2 to = Screen(level, TargetLocal(level) + Vec2{0, kGrip});
  input.InjectTouch(0, TouchPhase::Moved, to);
  input.InjectTouch(0, TouchPhase::Ended, to, 1);
  app.RunFrames(2);
  EXPECT_FALSE(level->isReadyToInteract);
  StepUntil([&] { return Reached(GameState::Complete); }, 60 * 30);
}

TEST_F(DragLevelTest, AMissingTargetIsReportedAndTheLevelStillEnds) {
  DataManager::flags().playMode = PlayMode::DOP;
  auto* obj = GameObject::Create("Level_Broken");
  obj->SetActive(false);  // enabled once its fields are in, as a level object is
  auto* ball = GameObject::Create("DragObject");
  ball->transform()->SetParent(obj->transform());
  ball->AddComponent<BoxCollider2D>()->size = {1, 1};
  auto* level = obj->AddComponent<DOPDragLevel>();
  level->dragType = DragType::ToIdentifyPos;
  level->objectToDragName = "DragObject";
  level->targetName = "Target";
  obj->SetActive(true);
  EXPECT_EQ(LogCount("drag target 'Target' not found"), 1);
  // No skeleton either: every animation is reported and the level goes on to its end.
  StepUntil([&] { return level->isReadyToInteract; }, 10);
  ball->transform()->SetLocalPosition({3, 0, 0});
  TouchGestures::OnFingerUp().Raise(Finger{});
  EXPECT_FALSE(level->isReadyToInteract);
  StepUntil([&] { return Count(EventID::OnPassLevel) == 1; }, 200);
}

// The hint: shown from the end of the first drag level's prologue, moving 2 -> -2.5 in a second,
// held half a second, then again; gone after the first successful drag, and never shown again.
TEST_F(DragLevelTest, TheHintLoopsUntilTheFirstDragAndNeverComesBack) {
  DOPDragLevel* level = Enter(kToTarget);
  ASSERT_NE(level, nullptr);
  Transform* hand = level->transform()->Find("DragTutHolder/DragTut");
  ASSERT_NE(hand, nullptr);
  auto* sprite = hand->GetComponent<SpriteRenderer>();
  EXPECT_FALSE(sprite->enabled());
  WaitUntilInteractive(level);
  EXPECT_TRUE(sprite->enabled());
  EXPECT_TRUE(hand->gameObject()->activeInHierarchy());
  // One cycle, from a jump back to 2: frames spent moving, holding at the far end, and the next jump.
  // Two seconds of frames hold two jumps back to 2, 1.5 s apart; between them the hand reaches
  // -2.5 within its first second and stays there.
  std::vector<float> xs;
  for (int i = 0; i < 200; ++i) {
    app.Step();
    xs.push_back(hand->localPosition().x);
  }
  std::vector<size_t> jumps;
  for (size_t i = 1; i < xs.size(); ++i)
    if (xs[i] - xs[i - 1] > 3) jumps.push_back(i);
  ASSERT_GE(jumps.size(), 2u);
  EXPECT_NEAR(double(jumps[1] - jumps[0]), 90, 1);
  EXPECT_LE(xs[jumps[0]], DOPDragTut::kFromX);
  EXPECT_GT(xs[jumps[0] + 30], DOPDragTut::kToX + 0.1f);
  for (size_t i = jumps[0] + 61; i < jumps[1]; ++i) EXPECT_NEAR(xs[i], DOPDragTut::kToX, 1e-3f) << i - jumps[0];


  Drag(level, 0, Grip(level), TargetLocal(level) - Local(level));
  EXPECT_FALSE(hand->gameObject()->activeInHierarchy());
  StepUntil([&] { return Reached(GameState::Complete); }, 60 * 30);
}

// On every drag level the hand's sweep starts on the draggable and runs to where a release wins:
// onto the target, or (a drag anywhere) at least the pass distance away.
TEST_F(DragLevelTest, TheHintSweepsFromTheDraggableToWhereItMustGo) {
  const size_t count = DataManager::DOPLevelAsset()->allDopLevels.size();
  ASSERT_GT(count, 0u);
  for (size_t i = 0; i < count; ++i) {
    SCOPED_TRACE("drag level " + std::to_string(i));
    AssetHandle h = AssetSystem::Current().LoadAssetSync(DataManager::DOPLevelAsset()->allDopLevels[i]->levelReference);
    GameObject* obj = AssetSystem::Current().Prototype(h);
    ASSERT_NE(obj, nullptr);
    auto* level = obj->GetComponent<DOPDragLevel>();
    ASSERT_NE(level, nullptr);
    Transform* root = obj->transform();
    Transform* holder = root->Find("DragTutHolder");
    Transform* hand = root->Find("DragTutHolder/DragTut");
    Transform* ball = root->Find(level->objectToDragName);
    Transform* target = root->Find(level->targetName);
    ASSERT_TRUE(holder && hand && ball && target);
    auto local = [&](float x) { return root->InverseTransformPoint(holder->TransformPoint(Vec3(x, 0, 0))).xy(); };
    const Vec2 from = local(DOPDragTut::kFromX), to = local(DOPDragTut::kToX);
    EXPECT_NEAR(hand->localPosition().x, DOPDragTut::kFromX, 1e-4f) << "the first sweep starts where the loop does";
    // The hand stays upright at the size it is drawn at.
    EXPECT_NEAR(hand->position().x - hand->TransformPoint(Vec3(0, 1, 0)).x, 0, 1e-3f);
    EXPECT_NEAR(std::abs(hand->lossyScale().x), std::abs(root->lossyScale().x) * 100, 1e-3f);
    // Within a hand's breadth of the draggable's middle.
    const Vec2 middle = ball->localPosition().xy() + Vec2{0, ball->GetComponent<PolygonCollider2D>()->points[2].y / 2};
    EXPECT_LT(Vec2::Distance(from, middle), 80.f);
    const Vec2 carried = from - ball->localPosition().xy();
    if (level->dragType == DragType::ToIdentifyPos)
      EXPECT_LT(Vec2::Distance(to - carried, target->localPosition().xy()), 1.f);
    else
      EXPECT_GE(Vec2::Distance(to - carried, ball->localPosition().xy()), level->distanceFromRootToPassLevel);
    AssetSystem::Current().Release(h);
  }
}

TEST_F(DragLevelTest, WithTheTutorialDoneTheHintStaysHiddenEvenWhenAsked) {
  user().isDopDragTutShowed = true;
  DOPDragLevel* level = Enter(kToTarget);
  ASSERT_NE(level, nullptr);
  Transform* hand = level->transform()->Find("DragTutHolder/DragTut");
  ASSERT_NE(hand, nullptr);
  EXPECT_FALSE(hand->gameObject()->activeSelf());
  EventDispatcher::Instance()->PostEvent(EventID::OnDOPDragTutStart);
  app.RunFrames(5);
  EXPECT_FALSE(hand->gameObject()->activeSelf());
}

// A drag level drawn mid-drag, kept in $TT_SHOT_DIR when it is set, for a look by eye.
class DragPictures : public DragLevelTest {
 protected:
  Display& display = app.AddModule<Display>(DisplayOptions{});
};

TEST_F(DragPictures, MidDrag) {
  DOPDragLevel* level = Enter(kToTarget);
  ASSERT_NE(level, nullptr);
  WaitUntilInteractive(level);
  app.RunFrames(40);
  const char* keep = std::getenv("TT_SHOT_DIR");
  const std::filesystem::path folder = keep ? std::filesystem::path(keep) : dir;
  EXPECT_TRUE(SaveScreenshot(app, (folder / "drag_hint.png").string()));
  const Vec2 start = Local(level);
  Drag(level, 0, Grip(level), (TargetLocal(level) - start) * 0.6f, false);
  EXPECT_GT(Vec2::Distance(Local(level), start), 100.f);
  EXPECT_TRUE(SaveScreenshot(app, (folder / "drag_mid.png").string()));
}

}  // namespace
}  // namespace tt
