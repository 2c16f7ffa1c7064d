#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "game/bus/event_dispatcher.h"
#include "tests/game/levels/level_test_app.h"

namespace tt {
namespace {

using test::LevelTest;

class StoryLevelTest : public LevelTest {
 protected:
  // The main level at index, entered from the loading screen.
  LevelBase* Enter(int index) {
    user().level = index;
    Preload("levels/story/level_" + std::to_string(index));
    BuildScene();
    LevelBase* level = EnterLevel();
    EXPECT_NE(level, nullptr);
    return level;
  }
  void WaitForOptions() {
    const int before = Count(EventID::OnPrologueDone);
    StepUntil([&] { return Count(EventID::OnPrologueDone) > before; }, 60 * 30);
  }
  static void Post(EventID id) { EventDispatcher::Instance()->PostEvent(id); }
};

TEST_F(StoryLevelTest, ARightAnswerOnAOneStepLevelWinsIt) {
  LevelBase* level = Enter(0);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(Playing(level), "prologue_0");
  ASSERT_EQ(Count(EventID::OnLevelLoaded), 1);
  EXPECT_EQ(Last(EventID::OnLevelReady)->param.As<int>(), 1);
  WaitForOptions();
  EXPECT_EQ(Playing(level), "prologue_idle_0");
  Post(EventID::OnSelectTrueEnding);
  EXPECT_EQ(Playing(level), "dap an_0");
  StepUntil([&] { return Playing(level) == "dap an_idle_0"; }, 60 * 30);
  const double idleAt = Time::time();
  StepUntil([&] { return Count(EventID::OnPassLevel) == 1; }, 60 * 5);
  EXPECT_NEAR(Time::time() - idleAt, LevelBase::kPassLevelDelay, 0.05);
  EXPECT_TRUE(Reached(GameState::Complete));
  EXPECT_EQ(user().level, 1);
}

}  // namespace
}  // namespace tt
