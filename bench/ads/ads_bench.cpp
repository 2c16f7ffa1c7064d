// The ads policy and funnel, which every request and every ad event goes through, and a frame with
// the test network's full-screen card on screen.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/render/display.h"
#include "engine/sdk/ads/ad_sdk.h"
#include "engine/ui/ui_system.h"
#include "game/ads/ads_manager.h"
#include "game/data/data_manager.h"

namespace {

using namespace tt;

struct AdsGame {
  AdsGame() : app(Config()) {
    auto* dm = GameObject::Create("DataManager")->AddComponent<DataManager>();
    dm->ConfigureFromContent();
    dm->StartSequence(DataManager::DoLoad());
    app.RunFrames(1);
    AdsManager::Create();
    app.RunFrames(1);
  }
  ~AdsGame() { std::filesystem::remove_all(app.dataDir()); }
  static AppConfig Config() {
    AppConfig c;
    c.dataDir = std::filesystem::temp_directory_path() / "taletap-ads-bench";
    c.logToStderr = false;
    c.logToFile = false;
    return c;
  }
  App app;
};

void BM_InterstitialPolicyCheck(benchmark::State& state) {
  AdsGame game;
  AdsManager::SetLastTimeShowAd(Time::realtimeSinceStartup());
  for (auto _ : state) benchmark::DoNotOptimize(AdsManager::IsTimeToShowAds());
}
BENCHMARK(BM_InterstitialPolicyCheck);

// A request inside the cool-down: the whole policy, answered at once.
void BM_InterstitialRefusedByThePolicy(benchmark::State& state) {
  AdsGame game;
  AdsManager::SetLastTimeShowAd(Time::realtimeSinceStartup());
  int answers = 0;
  for (auto _ : state) AdsManager::ShowInterstitial([&](AdEvent, AdType) { ++answers; }, "Next", "default");
  benchmark::DoNotOptimize(answers);
}
BENCHMARK(BM_InterstitialRefusedByThePolicy);

// One ad event through the funnel: counters, analytics and attribution.
void BM_StatusFunnel(benchmark::State& state) {
  AdsGame game;
  for (auto _ : state) AdsManager::SetStatus(AdType::Inter, AdEvent::Load, "Next", "default", AdMediation::IRON);
}
BENCHMARK(BM_StatusFunnel);

// A frame of the headless display with the rewarded card counting down on top.
void BM_FrameWithTestAdOnScreen(benchmark::State& state) {
  AdsGame game;
  game.app.AddModule<Display>(DisplayOptions{});
  game.app.AddModule<UISystem>(game.app);
  sdk::AdSdk& sdk = sdk::AdSdk::Current();
  sdk.testConfig().latencySeconds = 0;
  sdk.testConfig().rewardedSeconds = 1e9;
  auto ad = sdk.CreateFullScreenAd("IRON", sdk::AdFormat::Rewarded, "unit");
  ad->Load();
  for (int i = 0; i < 10 && !ad->IsReady(); ++i) game.app.Step();
  ad->Show("bench");
  for (auto _ : state) game.app.Step();
}
BENCHMARK(BM_FrameWithTestAdOnScreen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
