// A story level's ad option played through the test network, headless: the rewarded card on the
// screen (captured), the reward, the ad ending and the counters in the save file.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/audio_system.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/sdk/ads/ad_sdk.h"
#include "engine/sdk/ads/test_ad_overlay.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_test_driver.h"
#include "game/ads/ads_manager.h"
#include "game/data/game_data.h"
#include "game/data/game_data_codec.h"
#include "game/levels/option_button.h"
#include "game/util/file_extend.h"
#include "tests/game/levels/level_test_app.h"

namespace tt {
namespace {

class AdOptionEndToEnd : public test::LevelTest {};

TEST_F(AdOptionEndToEnd, TheRewardedCardPaysForTheAdEndingAndTheSaveCountsIt) {
  Display& display = app.AddModule<Display>(DisplayOptions{});
  ASSERT_TRUE(display.ok()) << display.error();
  display.drawFrames = false;  // only the captured frame is drawn
  app.AddModule<InputSystem>();
  app.AddModule<UISystem>(app);
  app.AddModule<AudioSystem>(AudioOutput::Silent);
  auto& net = sdk::AdSdk::Current().testConfig();
  net.latencySeconds = 0.1;
  net.rewardedSeconds = 2;
  DataManager::GameConfig()->SetTimeToWaitOpenAd(0);
  AdsManager* ads = AdsManager::Create();
  ads->StartSequence(AdsManager::DOInit());
  ASSERT_TRUE(StepUntil([] { return AdsManager::RewardIsReady(); }, 600)) << "the test network never filled";

  user().level = 0;
  Preload("levels/story/level_0");
  BuildScene();
  LevelBase* level = EnterLevel();
  ASSERT_NE(level, nullptr);
  const int prologueDone = Count(EventID::OnPrologueDone);
  ASSERT_TRUE(StepUntil([&] { return Count(EventID::OnPrologueDone) > prologueDone; }, 60 * 30));

  // The ad option of the step, as the in-game screen lays it out.
  GameObject* canvas = CreateCanvas("OptionsCanvas", 10);
  auto* option = OptionButton::CreateTemplate(canvas->transform(), "AdOption")->GetComponent<OptionButton>();
  option->gameObject()->SetActive(true);
  OptionData data;
  data.optionAds = true;
  option->Init(data);
  option->OnClick();
  app.RunFrames(30);
  ASSERT_NE(sdk::AdSdk::Current().overlay(), nullptr) << "the rewarded card is not on screen";
  EXPECT_EQ(Time::timeScale(), 0.f) << "the level waits under the card";
  UITestDriver ui(app);
  EXPECT_EQ(ui.GetText("TestAdCanvas/TestAd/Card/Badge/Text"), "Test ad");
  display.DrawNow(app);
  PixelImage shot = display.renderer()->ReadPixels();
  const char* out = std::getenv("TALETAP_AD_SCREENSHOT");
  EXPECT_TRUE(shot.SavePng(out ? out : (dir / "rewarded_card.png").string()));
  // The card is drawn over the level (its light face under the title).
  const Rgba8 face = shot.At(shot.width / 2, shot.height / 7);
  EXPECT_GT(int(face.r) + face.g + face.b, 3 * 230) << "no card over the level";

  ASSERT_TRUE(StepUntil([] { return sdk::AdSdk::Current().overlay()->rewardEarned(); }, 60 * 5));
  ASSERT_TRUE(ui.TapAndStep("TestAdCanvas/TestAd/Card/BtnClose"));
  ASSERT_TRUE(StepUntil([&] { return Count(EventID::OnWatchAds) == 1; }, 60));
  EXPECT_EQ(Playing(level).rfind("dap an_ads", 0), 0u) << Playing(level);
  ASSERT_TRUE(StepUntil([&] { return Reached(GameState::Complete); }, 60 * 30));
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_EQ(user().TotalAdRewarded(), 1);

  std::unique_ptr<GameData> saved = FileExtend::LoadData<GameData>(DataManager::kFileName);
  ASSERT_TRUE(saved && saved->user);
  EXPECT_EQ(saved->user->TotalAdRewarded(), 1) << "the counted video is in the save file";
}

}  // namespace
}  // namespace tt
