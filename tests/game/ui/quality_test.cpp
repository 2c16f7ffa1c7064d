/*
 * Checks how a quality level is chosen and what follows from it. A stored choice comes first;
 * without one the device's memory decides, and the level then sets the resolution factor, the
 * slider and the label and raises the change event. The fixture builds the manager with its
 * widgets and steps one frame, so a test sets the memory figures or the stored value before
 * calling Start.
 */
#include "game/ui/quality/quality_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/stored_settings.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/ui/localization/localized_manager.h"
#include "game/ui/localization/ui_localized_text.h"
#include "game/ui/widgets/ui_slider.h"
#include "tests/engine/core/test_app.h"

namespace tt {
namespace {

TEST(QualityTable, MemoryDecidesTheLevel) {
  // Most rows sit on a limit or one below it. Both amounts must reach a level's limits: on Android
  // 3072 and 1024 give Ultra, 3072 and 1023 only High, and 1023 of system memory gives Low in
  // spite of 4096 for graphics. The limits differ by platform, so 2048 and 512 mean Normal on
  // Android but Ultra elsewhere.
  const struct {
    DevicePlatform platform;
    int system, graphics;
    Quality expected;
  } cases[] = {
      {DevicePlatform::Android, 3072, 1024, Quality::Ultra},
      {DevicePlatform::Android, 3072, 1023, Quality::High},
      {DevicePlatform::Android, 2048, 768, Quality::High},
      {DevicePlatform::Android, 2048, 512, Quality::Normal},
      {DevicePlatform::Android, 1024, 512, Quality::Normal},
      {DevicePlatform::Android, 1023, 4096, Quality::Low},
      {DevicePlatform::Other, 2048, 512, Quality::Ultra},
      {DevicePlatform::Other, 16000, 511, Quality::High},
      {DevicePlatform::Other, 1024, 256, Quality::High},
      {DevicePlatform::Other, 512, 128, Quality::Normal},
      {DevicePlatform::Other, 511, 128, Quality::Low},
      {DevicePlatform::Other, 0, 0, Quality::Low},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QualityManager::QualityFor(c.platform, c.system, c.graphics), c.expected)
        << c.system << " MB / " << c.graphics << " MB";
  EXPECT_FLOAT_EQ(QualityManager::FactorFor(Quality::Low), 0.85f);
  // Unknown shares its factor with High, so there is a usable value before a level is chosen.
  EXPECT_FLOAT_EQ(QualityManager::FactorFor(Quality::Unknown), 0.95f);
}

class QualityTest : public test::AppTest {
 protected:
  QualityTest() {
    app.logger().AddListener([this](const LogLine& l) { log.push_back(l.text); });
    // Subscribed before any manager exists, so the level chosen at the start is recorded too.
    QualityManager::OnQualityChanged().Subscribe([this](int v) { raised.push_back(v); });
  }
  int Logged(const std::string& text) const {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  // The manager with the settings screen's slider and label, set before it wakes.
  QualityManager* Start(bool withSlider = true) {
    {
      // Holds back waking until the block closes, so the manager finds its slider and label
      // already assigned. The step after the block then runs its first frame.
      ActivationBatch batch(app);
      auto* obj = GameObject::Create("QualityManager");
      manager = obj->AddComponent<QualityManager>();
      if (withSlider) {
        auto* sliderObj = GameObject::CreateWith<RectTransform>("SliderGraphic");
        slider = sliderObj->AddComponent<Slider>();
        // Whole steps from 0 to 3 make the slider's value the level's number, Low being 0 and
        // Ultra 3.
        slider->SetMaxValue(3);
        slider->SetWholeNumbers(true);
        auto* w = sliderObj->AddComponent<UISlider>();
        w->autoSaveLoad = false;
        auto* labelObj = GameObject::CreateWith<RectTransform>("QualityLabel");
        labelText = labelObj->AddComponent<Text>();
        manager->graphicSlider = w;
        manager->label = labelObj->AddComponent<UILocalizedText>();
      }
    }
    app.Step();
    return manager;
  }

  QualityManager* manager = nullptr;
  Slider* slider = nullptr;
  Text* labelText = nullptr;
  std::vector<int> raised;
};

TEST_F(QualityTest, FirstStartOnARoomyPhoneSelectsUltra) {
  QualityManager::SetDeviceMemory(DevicePlatform::Android, 3072, 1024);
  Start();
  EXPECT_EQ(QualityManager::quality(), Quality::Ultra);
  EXPECT_FLOAT_EQ(QualityManager::ResolutionScalingFixedDPIFactor(), 1.0f);
  // Two separate lines are expected. Neither search text is contained in the other, so each count
  // stands for its own line.
  EXPECT_EQ(Logged("ResolutionScalingFixedDPIFactor Default: 1"), 1);
  EXPECT_EQ(Logged("ResolutionScalingFixedDPIFactor: 1"), 1);
  EXPECT_FLOAT_EQ(slider->value(), 3);
  EXPECT_EQ(labelText->text, "Ultra");  // no language loaded: the level's own name
}

TEST_F(QualityTest, SmallerPhoneSelectsNormal) {
  QualityManager::SetDeviceMemory(DevicePlatform::Android, 2048, 512);
  Start();
  EXPECT_EQ(QualityManager::quality(), Quality::Normal);
  EXPECT_FLOAT_EQ(QualityManager::ResolutionScalingFixedDPIFactor(), 0.9f);
  // One event only, carrying the level as a number.
  EXPECT_EQ(raised, std::vector<int>{1});
}

TEST_F(QualityTest, StoredChoiceIsClampedAndBeatsTheMemoryCheck) {
  // 7 is beyond the last level and is brought down to 3. The small memory set next would give Low,
  // so Ultra can only come from the stored value.
  PlayerPrefs::SetInt("GraphicManager", 7);
  QualityManager::SetDeviceMemory(DevicePlatform::Android, 512, 64);
  Start();
  EXPECT_EQ(QualityManager::quality(), Quality::Ultra);
  EXPECT_EQ(QualityManager::QualityInt(), 3);
}

TEST_F(QualityTest, TheSameLevelAgainDoesNothing) {
  QualityManager::SetQuality(Quality::High);
  // Forgets what the first call logged and raised; the second call must then add nothing.
  log.clear();
  raised.clear();
  QualityManager::SetQuality(Quality::High);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(raised.empty());
}

TEST_F(QualityTest, PlayerChoiceOnTheSliderIsStoredAndLabelled) {
  QualityManager::SetDeviceMemory(DevicePlatform::Other, 8192, 2048);
  // Loads its table by hand, and before Start, so that the quality label finds its texts. The
  // loader below ignores the code it is asked for.
  auto* lm = GameObject::Create("LocalizedManager")->AddComponent<LocalizedManager>();
  lm->loadAtStart = false;
  LocalizedManager::SetFileLoader([](const std::string&) -> std::optional<nlohmann::json> {
    return nlohmann::json{{"items", {{{"key", "base_Quality_0"}, {"value", "Niedrig"}}, {{"key", "base_Quality_3"}, {"value", "Ultra"}}}}};
  });
  lm->LoadLocalized("de-DE");
  Start();
  // Moves the slider as a player would; the level, the label and the stored value must all follow
  // from this one change.
  slider->SetValue(0);
  EXPECT_EQ(QualityManager::quality(), Quality::Low);
  EXPECT_EQ(manager->label->Key(), "base_Quality_0");
  EXPECT_EQ(labelText->text, "Niedrig");
  // Opens the settings file afresh, which shows that the choice is on disk and not just in memory.
  // The default of -1 tells a missing entry from Low, which is 0.
  EXPECT_EQ(StoredSettings(app.settings().file()).GetInt("GraphicManager", -1), 0);
  EXPECT_FLOAT_EQ(QualityManager::ResolutionScalingFixedDPIFactor(), 0.85f);
}

TEST_F(QualityTest, MissingSliderIsReportedAndTheLevelStillApplies) {
  QualityManager::SetDeviceMemory(DevicePlatform::Other, 1024, 256);
  float applied = 0;
  // Subscribed before Start, because the factor is applied while the manager starts.
  QualityManager::OnResolutionScaleChanged().Subscribe([&](float f) { applied = f; });
  Start(/*withSlider=*/false);
  EXPECT_EQ(Logged("[QualityManager] graphicSlider NULL"), 1);
  EXPECT_EQ(QualityManager::quality(), Quality::High);
  EXPECT_FLOAT_EQ(applied, 0.95f);
}

TEST_F(QualityTest, ResetPreparesTheSlider) {
  // 600 and 150 lie between the limits of Normal (512 and 128) and High (1024 and 256), so the
  // level is Normal and the slider belongs at 1.
  QualityManager::SetDeviceMemory(DevicePlatform::Other, 600, 150);
  Start();
  // Upsets the slider after the start, so the checks can only pass through what Reset does.
  slider->SetMaxValue(10);
  slider->SetWholeNumbers(false);
  manager->Reset();
  EXPECT_TRUE(slider->wholeNumbers());
  EXPECT_FLOAT_EQ(slider->maxValue(), 3);
  EXPECT_FLOAT_EQ(slider->value(), 1);
}

// Without a replacement the manager reads this machine's memory.
TEST_F(QualityTest, TheMachineItselfGetsALevel) {
  Start(/*withSlider=*/false);
  EXPECT_NE(QualityManager::quality(), Quality::Unknown);
  // The expected line is built from the same reading the manager makes, so the test holds on any
  // machine whatever its memory.
  EXPECT_EQ(Logged("[QualityManager] AutoCheckQuality: system " + std::to_string(ReadSystemMemoryMb()) + " MB"), 1);
}

}  // namespace
}  // namespace tt
