/*
 * Plays shipped levels from the loading screen to their end and checks the order of animations,
 * events and state changes. Apart from the sound test, a level is found by its content and not by
 * a fixed number. It is then entered, the prologue runs out, an answer is posted on the bus and
 * the ending is followed. Animation names end in the step's index: prologue and prologue_idle,
 * then "dap an" for a right answer or "sai" for a wrong one. Waits step frames up to a limit, so a
 * stuck level fails instead of hanging.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/assets/asset_catalog.h"
#include "engine/audio/audio_source.h"
#include "engine/core/stored_settings.h"
#include "engine/core/time.h"
#include "engine/sdk/crash_reporter.h"
#include "game/bus/event_dispatcher.h"
#include "game/levels/level33.h"
#include "tests/game/levels/level_test_app.h"

namespace tt {
namespace {

using test::LevelTest;
using nlohmann::json;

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
    // Waits for one more OnPrologueDone than there is now, so call it while the prologue still
    // plays. Called after the event, it would run out its 1800 frames and fail.
    const int before = Count(EventID::OnPrologueDone);
    StepUntil([&] { return Count(EventID::OnPrologueDone) > before; }, 60 * 30);
  }
  void WaitFor(LevelBase* level, const std::string& anim) {
    StepUntil([&] { return Playing(level) == anim; }, 60 * 30);
  }
  static void Post(EventID id) { EventDispatcher::Instance()->PostEvent(id); }
  static bool HasAds(const json& step) {
    // The step must hold optionDatas, as operator[] on a const json does not add a missing key. A
    // missing optionAds counts as false.
    for (const auto& o : step["optionDatas"])
      if (o.value("optionAds", false)) return true;
    return false;
  }
  int NonFatals(const std::string& text) const {
    int n = 0;
    for (const auto& e : CrashReporter::Recent()) n += e.nonFatal && e.text.find(text) != std::string::npos;
    return n;
  }
};

TEST_F(StoryLevelTest, ARightAnswerOnAOneStepLevelWinsIt) {
  const int index = FindLevel([](const json& steps, const SkeletonData&) { return steps.size() == 1; });
  ASSERT_GE(index, 0) << "the catalog holds no one-step level";
  LevelBase* level = Enter(index);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(Playing(level), "prologue_0");
  ASSERT_EQ(Count(EventID::OnLevelLoaded), 1);
  // OnLevelReady carries the number of steps in the level.
  EXPECT_EQ(Last(EventID::OnLevelReady)->param.As<int>(), 1);
  EXPECT_EQ(Count(EventID::OnChangeCamSize), 1);
  WaitForOptions();
  EXPECT_EQ(Playing(level), "prologue_idle_0");
  Post(EventID::OnSelectTrueEnding);
  // No frame is stepped between the post and this check, so the ending has to start inside
  // PostEvent.
  EXPECT_EQ(Playing(level), "dap an_0");
  WaitFor(level, "dap an_idle_0");
  // The delay before OnPassLevel is measured from the start of the idle animation, not from the
  // answer.
  const double idleAt = Time::time();
  StepUntil([&] { return Count(EventID::OnPassLevel) == 1; }, 60 * 5);
  EXPECT_NEAR(Time::time() - idleAt, LevelBase::kPassLevelDelay, 0.05);
  EXPECT_TRUE(Reached(GameState::Complete));
  EXPECT_FALSE(Reached(GameState::GameOver));
  EXPECT_EQ(user().level, index + 1);
  EXPECT_EQ(ContentProblems(), "");
}

TEST_F(StoryLevelTest, TwoStepsRightThenWrongLosesOnRealTimeAndLogsTheFailure) {
  // Analytics has to run before the level is entered, or the level_start event would be missing
  // from the journal read at the end.
  StartAnalytics();
  const int index = FindLevel([](const json& steps, const SkeletonData&) { return steps.size() == 2; });
  ASSERT_GE(index, 0) << "the catalog holds no two-step level";
  LevelBase* level = Enter(index);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(Last(EventID::OnLevelReady)->param.As<int>(), 2);
  WaitForOptions();
  Post(EventID::OnSelectTrueEnding);
  EXPECT_EQ(Playing(level), "dap an_0");
  // With a step left, a right answer leads on to the next step's prologue and not to a win.
  WaitFor(level, "prologue_1");
  ASSERT_EQ(Count(EventID::OnNextStep), 1);
  EXPECT_EQ(Last(EventID::OnNextStep)->param.As<Steps>().optionDatas.size(), level->steps[1].optionDatas.size());
  EXPECT_EQ(level->currentStep, 1);
  EXPECT_FALSE(level->tempCheck);
  // Still 1 here, so the wait below is for the second prologue and not satisfied by the first.
  EXPECT_EQ(Count(EventID::OnPrologueDone), 1);
  WaitForOptions();
  EXPECT_EQ(Playing(level), "prologue_idle_1");
  EXPECT_EQ(Count(EventID::OnPrologueDone), 2);

  Post(EventID::OnSelectFalseEnding);
  EXPECT_EQ(Playing(level), "sai_1");
  // The idle has to be reached before the time scale goes to 0, as animation driven by game time
  // would stand still after that.
  WaitFor(level, "sai_idle_1");
  // The loss comes on real time, even with the game clock stopped.
  Time::SetTimeScale(0);
  const double at = Time::realtimeSinceStartup();
  StepUntil([&] { return Reached(GameState::GameOver); }, 120);
  EXPECT_NEAR(Time::realtimeSinceStartup() - at, LevelBase::kFalseEndingDelay, 0.05);
  EXPECT_EQ(LogCount("False ending => Game Over"), 1);
  EXPECT_EQ(Count(EventID::OnPassLevel), 0);
  EXPECT_EQ(user().level, index);
  auto events = AnalyticsEvents();
  EXPECT_NE(std::find(events.begin(), events.end(), "level_start_" + std::to_string(index)), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "level_false_" + std::to_string(index)), events.end());
  EXPECT_EQ(ContentProblems(), "");
}

TEST_F(StoryLevelTest, TheAdOptionPlaysTheAdEndingAndWins) {
  // The step count is tested first, so steps[0] is read when there is a step. An ad option alone
  // is not enough: a level without the matching animation is offered without that option.
  const int index = FindLevel([](const json& steps, const SkeletonData& sk) {
    return steps.size() == 1 && HasAds(steps[0]) && sk.FindAnimation("dap an_ads_0");
  });
  ASSERT_GE(index, 0) << "the catalog holds no one-step level with an ad ending";
  LevelBase* level = Enter(index);
  ASSERT_NE(level, nullptr);
  const Steps& shown = Last(EventID::OnLevelLoaded)->param.As<Steps>();
  EXPECT_EQ(shown.optionDatas.size(), 3u);
  WaitForOptions();
  Post(EventID::OnWatchAds);
  EXPECT_EQ(Playing(level), "dap an_ads_0");
  // A second answer while the ending plays changes nothing.
  Post(EventID::OnSelectFalseEnding);
  EXPECT_EQ(Playing(level), "dap an_ads_0");
  WaitFor(level, "dap an_ads_idle_0");
  StepUntil([&] { return Reached(GameState::Complete); }, 60 * 5);
  EXPECT_EQ(Count(EventID::OnPassLevel), 1);
  EXPECT_FALSE(Reached(GameState::GameOver));
}

// The level that slides sideways during its endings: held still until the delay, then carried
// to x -7 in a second, while its own ending plays from the answer on.
TEST_F(StoryLevelTest, TheSlidingLevelMovesAfterItsEndingsDelay) {
  // FindLevel passes on steps and skeleton but no component types, so the catalog is searched
  // here. The asset is released after the look, and Enter loads the found level again.
  int index = -1;
  const auto& all = DataManager::LevelAsset()->allLevels;
  for (size_t i = 0; i < all.size() && index < 0; ++i) {
    AssetHandle h = AssetSystem::Current().LoadAssetSync(all[i]->levelReference);
    if (auto asset = h.As<ObjectAsset>())
      for (const auto& c : asset->root.components)
        if (c.type == "Level33") index = static_cast<int>(i);
    AssetSystem::Current().Release(h);
  }
  ASSERT_GE(index, 0) << "no main level carries the sideways slide";
  struct Case {
    EventID answer;
    const char* ending;
    float delay;
  };
  // Both endings run in one test. The first round finds no manager and enters the level; the
  // second restarts it, so the scene is not built twice.
  for (const Case& c : {Case{EventID::OnSelectTrueEnding, "dap an_0", Level33::kTrueDelay},
                        Case{EventID::OnSelectFalseEnding, "sai_0", Level33::kFalseDelay}}) {
    SCOPED_TRACE(c.ending);
    LevelBase* level = nullptr;
    if (!manager) {
      level = Enter(index);
    } else {
      // Played again, as a retry does: a fresh level object at its start.
      GameStateManager::Restart();
      StepUntil([] { return DataManager::flags().isLevelLoaded; }, 60 * 10);
      GameStateManager::Play();
      GameObject* obj = manager->currentLevelObject.get();
      level = obj ? obj->GetComponent<LevelBase>() : nullptr;
    }
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->GetComponent<Level33>(), nullptr);
    Transform* t = level->transform();
    // Read again in the second round, because the first one ended with its object at kToX.
    const float startX = t->localPosition().x;
    WaitForOptions();
    Post(c.answer);
    EXPECT_EQ(Playing(level), c.ending) << "the ending is not held back by the slide";
    const double at = Time::time();
    // Three moments are checked: just before the delay ends x is still startX, half way through
    // the move it lies between startX and -7, and just after the move it is kToX.
    StepUntil([&] { return Time::time() - at >= c.delay - 0.05; }, 60 * 10);
    EXPECT_FLOAT_EQ(t->localPosition().x, startX);
    StepUntil([&] { return Time::time() - at >= c.delay + Level33::kMoveSeconds / 2; }, 60 * 10);
    EXPECT_LT(t->localPosition().x, startX);
    EXPECT_GT(t->localPosition().x, Level33::kToX);
    StepUntil([&] { return Time::time() - at >= c.delay + Level33::kMoveSeconds + 0.05; }, 60 * 10);
    EXPECT_FLOAT_EQ(t->localPosition().x, Level33::kToX);
    EXPECT_EQ(ContentProblems(), "");
  }
}

TEST_F(StoryLevelTest, ALevelWithoutTheAdEndingIsOfferedWithoutItsAdOption) {
  // Every shipped level has its ad ending, so the test makes one without: a copy of a three-option
  // level whose skeleton lost its "dap an_ads_*" animations, put in the catalog under the same key.
  const int index = FindLevel([](const json& steps, const SkeletonData& sk) {
    return steps[0]["optionDatas"].size() == 3 && sk.FindAnimation("dap an_ads_0");
  });
  ASSERT_GE(index, 0) << "the catalog holds no three-option level with its ad ending";
  const std::string key = DataManager::LevelAsset()->allLevels[size_t(index)]->levelReference;
  const AssetEntry* entry = AssetSystem::Current().catalog().Find(key);
  ASSERT_NE(entry, nullptr);
  json levelFile = json::parse(std::ifstream(entry->file));
  ASSERT_TRUE(levelFile.contains("skeleton") && levelFile["skeleton"].is_string());
  // The skeleton path in a level file is relative to that file's own folder.
  const std::filesystem::path skeletonPath = entry->file.parent_path() / levelFile["skeleton"].get<std::string>();
  json skeletonFile = json::parse(std::ifstream(skeletonPath));
  // rfind with position 0 matches a prefix. erase already returns the next iterator, so the loop
  // head does not advance.
  for (auto it = skeletonFile["animations"].begin(); it != skeletonFile["animations"].end();)
    it = it.key().rfind("dap an_ads", 0) == 0 ? skeletonFile["animations"].erase(it) : std::next(it);
  const std::filesystem::path fixture = dir / "no_ad_ending";
  std::filesystem::create_directories(fixture);
  // The stream is a temporary that closes at the end of the statement, so the file is written out
  // before the level is loaded from it. The skeleton name is changed first to point at the
  // stripped copy beside it.
  std::ofstream(fixture / "level.json") << [&] { levelFile["skeleton"] = "skeleton.json"; return levelFile.dump(); }();
  std::ofstream(fixture / "skeleton.json") << skeletonFile.dump();
  json catalog = json::parse(std::ifstream(AssetCatalog::DefaultPath()));
  // A further root points at the fixture folder while the entry keeps its key, so Enter asks for
  // the same key and gets the copy.
  catalog["roots"]["fixture"] = fixture.string();
  for (auto& a : catalog["assets"])
    if (a["key"] == key) a["root"] = "fixture", a["path"] = "level.json";
  std::string error;
  auto patched = AssetCatalog::Parse(catalog.dump(), AssetCatalog::DefaultPath().parent_path(), &error);
  ASSERT_TRUE(patched) << error;
  // FindLevel left the shipped level preloaded, and a copy still in memory could be served in
  // place of the fixture. Clearing the list keeps the old handles from being released twice.
  for (const AssetHandle& h : preloaded) AssetSystem::Current().Release(h);
  preloaded.clear();
  AssetSystem::Current().SetCatalog(std::move(*patched));

  LevelBase* level = Enter(index);
  ASSERT_NE(level, nullptr);
  auto* skeleton = level->GetComponent<SkeletonAnimation>();
  ASSERT_NE(skeleton, nullptr);
  ASSERT_EQ(skeleton->SkeletonData()->FindAnimation("dap an_ads_0"), nullptr)
      << "the level was not loaded from the fixture";
  ASSERT_EQ(Count(EventID::OnLevelLoaded), 1);
  const Steps& shown = Last(EventID::OnLevelLoaded)->param.As<Steps>();
  // Three options less the ad one leaves two, and the right answer must still be among them.
  ASSERT_EQ(shown.optionDatas.size(), 2u);
  EXPECT_TRUE(std::none_of(shown.optionDatas.begin(), shown.optionDatas.end(), [](auto& o) { return o.optionAds; }));
  EXPECT_TRUE(std::any_of(shown.optionDatas.begin(), shown.optionDatas.end(), [](auto& o) { return o.optionStage; }));
  EXPECT_EQ(Count(EventID::OnLevelReady), 1);
  // Dropping an option does not drop a step, so the announced count still matches the level's own.
  EXPECT_EQ(Last(EventID::OnLevelReady)->param.As<int>(), static_cast<int>(level->steps.size()));
  EXPECT_EQ(NonFatals("[Check Crash Animation] ads option animation not found in level " + level->name()), 1);
  // Still winnable with the right answer.
  WaitForOptions();
  Post(EventID::OnSelectTrueEnding);
  StepUntil([&] { return Reached(GameState::Complete); }, 60 * 30);
}

// A 1, stored or posted, means muted and 0 means audible. The stored value is set before the level
// is entered, so it holds for the first sound; later changes come by OnSoundChange and take effect
// inside the post.
TEST_F(StoryLevelTest, TheSoundSwitchMutesTheLevelsSources) {
  PlayerPrefs::SetInt("BtnSound", 1);
  LevelBase* level = Enter(0);
  ASSERT_NE(level, nullptr);
  std::vector<float> samples(4410, 0.1f);
  auto clip = AudioClip::FromSamples("beep", samples.data(), samples.size(), 1);
  // The clip is put in before the answer, so the check below can tell that soundSource holds the
  // right-answer clip.
  level->optionTrueClip = clip;
  WaitForOptions();
  Post(EventID::OnSelectTrueEnding);
  AudioSource* sound = level->soundSource.get();
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->clip(), clip);
  EXPECT_TRUE(sound->mute());
  EventDispatcher::Instance()->PostEvent(EventID::OnSoundChange, 0);
  EXPECT_FALSE(sound->mute());
  EXPECT_FALSE(level->loopSource->mute());
  EventDispatcher::Instance()->PostEvent(EventID::OnSoundChange, 1);
  EXPECT_TRUE(sound->mute());
  EXPECT_TRUE(level->loopSource->mute());
}

}  // namespace
}  // namespace tt
