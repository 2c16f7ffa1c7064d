// A story level of the generated content in the level scene: one frame of play (the loader, the
// level's skeleton and sequences, the camera and the in-level sound; no drawing), and loading a
// level already in memory as the loader does on Next.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "engine/assets/asset_system.h"
#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/bus/game_state_manager.h"
#include "game/data/data_manager.h"
#include "game/data/level_catalogs.h"
#include "game/data/user_data.h"
#include "game/levels/battle_scene.h"
#include "game/levels/level_components.h"
#include "game/levels/level_manager.h"

namespace {
using namespace tt;
namespace fs = std::filesystem;

struct LevelScene {
  fs::path dir = fs::temp_directory_path() / ("taletap-bench-levels-" + std::to_string(::getpid()));
  std::unique_ptr<App> app;
  std::vector<AssetHandle> kept;

  LevelScene() {
    fs::create_directories(dir);
    AppConfig c;
    c.dataDir = dir;
    c.logToStderr = false;
    c.logToFile = false;
    c.logLevel = LogLevel::Error;
    app = std::make_unique<App>(c);
    RegisterLevelComponents();
    GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
    auto* data = GameObject::Create("DataManager")->AddComponent<DataManager>();
    data->ConfigureFromContent();
    data->StartSequence(DataManager::DoLoad());
    app->RunFrames(2);
    BuildBattleScene(*app->scenes().GetActiveScene());
  }
  ~LevelScene() {
    kept.clear();
    app.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The first main level with the most steps, kept in memory; -1 without content.
  int PickLevel() {
    auto* catalog = DataManager::LevelAsset();
    int best = -1;
    size_t bestSteps = 0;
    for (size_t i = 0; catalog && i < catalog->allLevels.size(); ++i) {
      AssetHandle h = AssetSystem::Current().LoadAssetSync(catalog->allLevels[i]->levelReference);
      auto asset = h.As<ObjectAsset>();
      if (!asset) continue;
      for (const auto& comp : asset->root.components)
        if (comp.type == "LevelBase" && comp.fields.contains("steps") && comp.fields["steps"].size() > bestSteps) {
          bestSteps = comp.fields["steps"].size();
          best = static_cast<int>(i);
        }
      kept.push_back(h);
    }
    return best;
  }
  bool Enter(int index) {
    DataManager::UserData()->level = index;
    GameStateManager::Init();
    GameStateManager::Ready();
    for (int i = 0; i < 30 && !DataManager::flags().isLevelLoaded; ++i) app->Step();
    GameStateManager::Play();
    return LevelManager::instance()->currentLevelObject.get() != nullptr;
  }
};

void BM_StoryLevelFrame(benchmark::State& state) {
  LevelScene scene;
  int index = scene.PickLevel();
  if (index < 0 || !scene.Enter(index)) {
    state.SkipWithError("no story level in the build's content");
    return;
  }
  scene.app->RunFrames(240);  // past the prologue, into the idle loop the player chooses on
  for (auto _ : state) scene.app->Step();
  state.SetLabel(DataManager::LevelAsset()->allLevels[static_cast<size_t>(index)]->levelReference);
}
BENCHMARK(BM_StoryLevelFrame)->Unit(benchmark::kMicrosecond);

void BM_StoryLevelLoadFromMemory(benchmark::State& state) {
  LevelScene scene;
  int index = scene.PickLevel();
  if (index < 0 || !scene.Enter(index)) {
    state.SkipWithError("no story level in the build's content");
    return;
  }
  for (auto _ : state) {
    GameStateManager::Restart();
    // The release frame, then the frame that instantiates.
    scene.app->Step();
    scene.app->Step();
    if (!DataManager::flags().isLevelLoaded) state.SkipWithError("the level did not load from memory");
  }
}
BENCHMARK(BM_StoryLevelLoadFromMemory)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
