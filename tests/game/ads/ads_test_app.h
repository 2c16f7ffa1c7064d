#pragma once
// A game with its data loaded and the advertising object running on the built-in test network,
// with short count-downs so a whole ad plays in a few dozen frames.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/sdk/ads/ad_sdk.h"
#include "engine/sdk/ads/test_ad_overlay.h"
#include "game/ads/ads_manager.h"
#include "game/data/data_manager.h"
#include "game/data/game_config.h"
#include "tests/game/data/data_test_app.h"

namespace tt::test {

using Outcome = std::pair<AdEvent, AdType>;

struct StatusRecord {
  AdType type;
  AdEvent event;
  std::string placement, item;
};

class AdsTest : public DataTest {
 protected:
  AdsTest() {
    app.AddModule<AudioSystem>(AudioOutput::Silent);
    auto* dm = GameObject::Create("DataManager")->AddComponent<DataManager>();
    dm->ConfigureFromContent();
    dm->StartSequence(DataManager::DoLoad());
    app.RunFrames(1);
    auto& t = sdk::AdSdk::Current().testConfig();
    t.latencySeconds = 0.1;
    t.interCloseAfter = 0.5;
    t.rewardedSeconds = 1;
    t.rewardedSkipAfter = 0.25;
    t.appOpenCloseAfter = 0.5;
    // App-open ads are their own tests.
    DataManager::GameConfig()->SetTimeToWaitOpenAd(0);
  }

  // Writes the data folder's settings file (before the manager is made).
  void WriteSettings(const std::string& json) {
    std::ofstream(dir / AdsSettings::kOverrideFile) << json;
    AdsSettings::Reload();
  }

  // The advertising object, initialised, with both full-screen ads of the default network loaded.
  AdsManager* Start(bool waitForAds = true) {
    AdsManager* m = AdsManager::Create();
    AdsManager::OnStateChanged().Subscribe([this](AdType t, AdEvent e, std::string p, std::string i) {
      statuses.push_back({t, e, std::move(p), std::move(i)});
    });
    m->StartSequence(AdsManager::DOInit());
    StepUntil([] { return AdsManager::IsInit(); }, "the ads start-up to finish");
    if (waitForAds) StepUntil([] { return AdsManager::InterIsReady() && AdsManager::RewardIsReady(); }, "the test network to fill");
    return m;
  }

  // Steps frames until the condition holds; a condition that never holds fails the test loudly.
  void StepUntil(const std::function<bool()>& condition, const std::string& what, int maxFrames = 6000) {
    for (int i = 0; i < maxFrames && !condition(); ++i) app.Step();
    ASSERT_TRUE(condition()) << "gave up waiting for " << what;
  }

  sdk::TestAdOverlay* Overlay() { return sdk::AdSdk::Current().overlay(); }

  // Waits for the close button and presses it.
  void CloseAd() {
    StepUntil([this] { return Overlay() && Overlay()->canClose(); }, "the close button");
    Overlay()->Close();
  }

  AdsCallback Record() {
    return [this](AdEvent e, AdType t) { outcomes.emplace_back(e, t); };
  }

  int StatusCount(AdType t, AdEvent e) const {
    int n = 0;
    for (auto& s : statuses) n += s.type == t && s.event == e;
    return n;
  }

  std::vector<Outcome> outcomes;
  std::vector<StatusRecord> statuses;
};

}  // namespace tt::test
