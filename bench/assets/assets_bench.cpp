// Loading and instantiating a level asset: parsing on the worker and completing on the main
// thread, instantiating one already in memory, and the parse alone. The level is a story level of
// the generated content when the build has one (TALETAP_BENCH_LEVEL overrides), else a synthetic
// level of the same shape: two characters, props, eight animations.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_system.h"
#include "engine/core/app.h"
#include "engine/core/game_object.h"

namespace {
using namespace tt;
namespace fs = std::filesystem;

// Builds one root bone, two characters of nine parts and twelve props, so 1 + 18 + 12 = 31 bones
// and 30 slots, since the root has no slot. Each of the eight animations turns all 31 bones with
// nine keys, which gives 31 * 9 = 279 keys per animation to parse.
nlohmann::json SyntheticLevel() {
  nlohmann::json bones = nlohmann::json::array({{{"name", "root"}}});
  nlohmann::json slots = nlohmann::json::array();
  nlohmann::json atts = nlohmann::json::object();
  for (int c = 0; c < 2; ++c)
    for (const char* part : {"hip", "body", "head", "arm_l", "arm_r", "leg_l", "leg_r", "hand_l", "hand_r"}) {
      // The same string names the bone, its slot, its attachment and later its timeline, so it
      // must be unique in the level. The character number keeps the two bodies apart, as in hip_0
      // and hip_1.
      std::string b = std::string(part) + "_" + std::to_string(c);
      bones.push_back({{"name", b}, {"parent", "root"}, {"x", c * 300}, {"y", 100}});
      slots.push_back({{"name", b}, {"bone", b}, {"attachment", b}});
      atts[b] = {{b, {{"type", "roundrect"}, {"width", 60}, {"height", 120}, {"radius", 20}, {"fill", "#3a7bd5"}}}};
    }
  for (int p = 0; p < 12; ++p) {
    std::string b = "prop_" + std::to_string(p);
    bones.push_back({{"name", b}, {"parent", "root"}, {"x", p * 50}});
    slots.push_back({{"name", b}, {"bone", b}, {"attachment", b}});
    atts[b] = {{b, {{"type", "ellipse"}, {"width", 40}, {"height", 40}, {"fill", "#ffaa00"}}}};
  }
  nlohmann::json anims = nlohmann::json::object();
  for (const char* a : {"prologue_0", "prologue_idle_0", "dap an_0", "dap an_idle_0", "dap an_ads_0", "dap an_ads_idle_0",
                        "sai_0", "sai_idle_0"}) {
    nlohmann::json tl = nlohmann::json::object();
    // Must run after all bones are added: the timelines are made from this list, root included.
    for (auto& b : bones) {
      nlohmann::json keys = nlohmann::json::array();
      // Nine keys from time 0 to 8 * 0.25 = 2, with values alternating 0, 15, 0. The even last key
      // brings the bone back to its starting value, so a loop has no jump.
      for (int k = 0; k <= 8; ++k) keys.push_back({k * 0.25, (k % 2) * 15});
      tl[b["name"].get<std::string>()] = {{"rotate", keys}};
    }
    anims[a] = {{"bones", tl}};
  }
  return {{"name", "Level_bench"},
          {"skeleton",
           {{"skeleton", {{"name", "bench"}, {"width", 1080}, {"height", 1920}}},
            {"bones", bones}, {"slots", slots}, {"attachments", atts}, {"animations", anims}}}};
}

// Owns the app and the scratch folder of one benchmark run, and settles which level is under test.
// The benchmarks use key rather than a fixed name, because the constructor may change it.
struct Fixture {
  // The process id keeps two runs at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("taletap-bench-assets-" + std::to_string(::getpid()));
  std::string key = "levels/bench";
  // Held by pointer so that it can be made after the folder and destroyed before the folder is
  // deleted.
  std::unique_ptr<App> app;

  Fixture() {
    fs::create_directories(dir);
    AppConfig c;
    c.dataDir = dir / "data";
    c.logToStderr = false;
    c.logToFile = false;
    app = std::make_unique<App>(c);
    fs::path level;
    // The variable is read first, so a level named there wins over both the generated and the
    // synthetic one.
    if (const char* env = std::getenv("TALETAP_BENCH_LEVEL")) level = env;
    if (level.empty()) {
      // A generated story level of this build, when there is one.
      if (auto* e = AssetSystem::Current().catalog().Find("levels/story/level_2"); e && e->type == AssetType::Level) {
        // This level is already in the open catalog, so only the key changes and no catalog is
        // written. In the other cases key stays levels/bench and the catalog built below maps it
        // to the chosen file.
        key = e->key;
        return;
      }
      level = dir / "bench.level.json";
      // The stream is a temporary, closed at the end of the statement, so the level is complete on
      // disk before anything loads it.
      std::ofstream(level) << SyntheticLevel().dump();
    }
    nlohmann::json cat = {{"assets", {{{"key", key}, {"type", "level"}, {"path", fs::absolute(level).string()}}}}};
    // Absolute paths are refused by the catalog reader, so the file is named relative to a root.
    cat["roots"] = {{"bench", fs::absolute(level).parent_path().string()}};
    cat["assets"][0]["root"] = "bench";
    cat["assets"][0]["path"] = fs::path(level).filename().string();
    std::ofstream(dir / "catalog.json") << cat.dump();
    AssetSystem::Current().OpenCatalog(dir / "catalog.json");
  }
  ~Fixture() {
    // The app's data folder lies inside dir, so the app has to go first.
    app.reset();
    fs::remove_all(dir);
  }
  // Steps whole frames until the load is done, since the main thread's part of it needs frames to
  // run. The time measured by the callers therefore includes those frames.
  void Pump(const AssetHandle& h) {
    while (!h.isDone()) {
      app->Step();
      // Checked again after the step so that the thread gives way to the worker only while there
      // is something to wait for.
      if (!h.isDone()) std::this_thread::yield();
    }
  }
};

void BM_LoadLevelAsync(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    AssetHandle h = AssetSystem::Current().LoadAssetAsync(f.key);
    f.Pump(h);
    if (h.status() != AsyncStatus::Succeeded) state.SkipWithError(h.error().c_str());
    AssetSystem::Current().Release(h);
  }
}
BENCHMARK(BM_LoadLevelAsync)->Unit(benchmark::kMillisecond);

void BM_InstantiateLoadedLevel(benchmark::State& state) {
  Fixture f;
  // This handle is held through the whole loop, so releasing an instance never drops the last
  // reference to the level and each pass starts with it in memory.
  AssetHandle held = AssetSystem::Current().LoadAssetAsync(f.key);
  f.Pump(held);
  GameObject* parent = GameObject::Create("LevelManager");
  for (auto _ : state) {
    AssetHandle h = AssetSystem::Current().InstantiateAsync(f.key, {}, Quat::Identity(), parent->transform());
    // There is no Pump here: with the level loaded, the instance has to be there as soon as the
    // call returns.
    if (!h.instance()) state.SkipWithError("no instance");
    AssetSystem::Current().Release(h);
    f.app->Step();  // the destruction lands at the end of the frame
  }
}
BENCHMARK(BM_InstantiateLoadedLevel)->Unit(benchmark::kMicrosecond);

// Unlike the benchmark above, nothing holds the level between passes, so each pass waits with
// Pump. The closing step puts the destruction of the instance into the measured time too.
void BM_LoadAndInstantiateLevel(benchmark::State& state) {
  Fixture f;
  GameObject* parent = GameObject::Create("LevelManager");
  for (auto _ : state) {
    AssetHandle h = AssetSystem::Current().InstantiateAsync(f.key, {}, Quat::Identity(), parent->transform());
    f.Pump(h);
    AssetSystem::Current().Release(h);
    f.app->Step();
  }
}
BENCHMARK(BM_LoadAndInstantiateLevel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
