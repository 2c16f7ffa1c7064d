/*
 * Feeds deliberately incomplete levels to LevelBase and checks that each fault is reported once as
 * a non-fatal and that play can still go on. Make builds a level from chosen animation names and
 * JSON steps, then the tests step the app and post the player's choices as bus events. Reports are
 * read from CrashReporter, progress from the recorded events and game states.
 */
#include <gtest/gtest.h>

#include "engine/sdk/crash_reporter.h"
#include "engine/skeleton/skeleton_json.h"
#include "game/bus/event_dispatcher.h"
#include "tests/game/levels/level_test_app.h"

namespace tt {
namespace {

using test::LevelTest;
using nlohmann::json;

// Broken levels made in place: a skeleton with only the animations given, steps as written.
class LevelContentFaultsTest : public LevelTest {
 protected:
  // The object stays inactive until skeleton and steps are in place, because enabling it is what
  // sets the level going. An animation left out of the list is simply absent from the skeleton,
  // which is how a test creates a fault.
  LevelBase* Make(const std::vector<std::string>& animations, const json& steps, bool withSkeleton = true) {
    GameObject* obj = GameObject::Create("Level_Broken");
    obj->SetActive(false);
    if (withSkeleton) {
      json sk = {{"skeleton", {{"name", "broken"}}}, {"bones", json::array({{{"name", "root"}}})}};
      // Half a second each keeps the prologues and endings well inside the step limits used below.
      for (const auto& a : animations) sk["animations"][a] = {{"duration", 0.5}};
      auto data = SkeletonJson::ReadString(sk.dump(), "broken.skeleton.json");
      EXPECT_TRUE(data);
      obj->AddComponent<SkeletonAnimation>(data);
    }
    LevelBase* level = AddLevelBase(*obj, {{"steps", steps}}, "broken");
    obj->SetActive(true);
    return level;
  }
  // Option number right is the correct one and number ads the one behind an ad; the default -1
  // matches no option. Step(3, 0, 2) gives a right, a wrong and an ad option, and Step(0) an empty
  // list.
  static json Step(int options, int right = 0, int ads = -1) {
    json list = json::array();
    for (int i = 0; i < options; ++i)
      list.push_back({{"optionIndex", i}, {"optionStage", i == right}, {"optionAds", i == ads}});
    return {{"optionDatas", list}, {"camData", json::array()}};
  }
  // Gives the full set of eight names per step, so a test erases just the one it wants missing.
  // AnimName puts the step last: "dap an" at step 0 becomes "dap an_0".
  static std::vector<std::string> AllNames(int steps) {
    std::vector<std::string> out;
    for (int i = 0; i < steps; ++i)
      for (const char* base : {"prologue", "prologue_idle", "dap an", "dap an_idle", "dap an_ads", "dap an_ads_idle", "sai",
                               "sai_idle"})
        out.push_back(LevelBase::AnimName(base, i));
    return out;
  }
  // Matches by substring, so a test may pass the whole message or only its telling part.
  int NonFatals(const std::string& text) const {
    int n = 0;
    for (const auto& e : CrashReporter::Recent()) n += e.nonFatal && e.text.find(text) != std::string::npos;
    return n;
  }
};

TEST_F(LevelContentFaultsTest, AMissingEndingIsReportedAndTheLevelStillEnds) {
  auto names = AllNames(1);
  std::erase(names, "dap an_0");
  LevelBase* level = Make(names, json::array({Step(2)}));
  StepUntil([&] { return Count(EventID::OnPrologueDone) == 1; }, 120);
  EventDispatcher::Instance()->PostEvent(EventID::OnSelectTrueEnding);
  StepUntil([&] { return Reached(GameState::Complete); }, 300);
  EXPECT_EQ(NonFatals("[Check Crash Animation] animation 'dap an_0' not found in level Level_Broken"), 1);
  // The missing ending is skipped, and its idle, which does exist, is what plays at the end.
  EXPECT_EQ(Playing(level), "dap an_idle_0");
}

TEST_F(LevelContentFaultsTest, AStepWithoutOptionsPlaysOnAsIfAnsweredRight) {
  LevelBase* level = Make(AllNames(2), json::array({Step(0), Step(2)}));
  // The report is already there before any frame has run.
  EXPECT_EQ(NonFatals("[Check Crash Animation] step 0 has no options in level Level_Broken"), 1);
  StepUntil([&] { return level->currentStep == 1; }, 300);
  // The level posts the right answer itself, since the test has sent none so far.
  EXPECT_EQ(Count(EventID::OnSelectTrueEnding), 1);
  EXPECT_EQ(Count(EventID::OnNextStep), 1);
  EXPECT_EQ(Playing(level), "prologue_1");
  StepUntil([&] { return Count(EventID::OnPrologueDone) == 2; }, 120);
  EXPECT_FALSE(Reached(GameState::Complete));  // the step with options waits for the player
  EventDispatcher::Instance()->PostEvent(EventID::OnSelectFalseEnding);
  StepUntil([&] { return Reached(GameState::GameOver); }, 300);
}

TEST_F(LevelContentFaultsTest, ALevelWithoutStepsOrSkeletonIsReportedAndEnds) {
  Make({}, json::array(), false);
  EXPECT_EQ(NonFatals("[Check Crash Animation] no steps in level Level_Broken"), 1);
  // The ready event is still posted, with 0, so its listeners are not left waiting.
  EXPECT_EQ(Last(EventID::OnLevelReady)->param.As<int>(), 0);
  StepUntil([&] { return Reached(GameState::Complete); }, 300);
}

TEST_F(LevelContentFaultsTest, ThreeOptionsWithoutASkeletonAreReported) {
  Make({}, json::array({Step(3, 0, 2)}), false);
  EXPECT_EQ(NonFatals("[Check Crash Animation] skeleton not found in Level_Broken"), 1);
  ASSERT_EQ(Count(EventID::OnLevelLoaded), 1);
  // The step data goes out whole even though no skeleton can play it.
  EXPECT_EQ(Last(EventID::OnLevelLoaded)->param.As<Steps>().optionDatas.size(), 3u);
}

TEST_F(LevelContentFaultsTest, AMissingAdEndingOnALaterStepFallsBackToTheRightEnding) {
  auto names = AllNames(2);
  // Only step 1 loses its ad ending, so step 0 has to be answered first to reach the fault.
  std::erase(names, "dap an_ads_1");
  LevelBase* level = Make(names, json::array({Step(2), Step(3, 0, 2)}));
  StepUntil([&] { return Count(EventID::OnPrologueDone) == 1; }, 120);
  EventDispatcher::Instance()->PostEvent(EventID::OnSelectTrueEnding);
  // The count runs over the whole level, so 2 means the second step's prologue is done.
  StepUntil([&] { return Count(EventID::OnPrologueDone) == 2; }, 300);
  EventDispatcher::Instance()->PostEvent(EventID::OnWatchAds);
  EXPECT_EQ(Playing(level), "dap an_1");
  EXPECT_EQ(NonFatals("animation 'dap an_ads_1' not found"), 1);
  StepUntil([&] { return Reached(GameState::Complete); }, 300);
}

}  // namespace
}  // namespace tt
