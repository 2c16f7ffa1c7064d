#pragma once
// A fresh game per test with the player's data loaded from the shipped content, the state
// machine, the level components registered and the level scene's objects built, plus a recorder
// of what the levels post on the bus.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/asset_system.h"
#include "engine/core/game_object.h"
#include "engine/skeleton/skeleton_animation.h"
#include "game/bus/event_dispatcher.h"
#include "game/bus/game_state_manager.h"
#include "game/data/data_manager.h"
#include "game/data/user_data.h"
#include "game/levels/battle_scene.h"
#include "game/levels/level_base.h"
#include "game/levels/level_components.h"
#include "game/levels/level_manager.h"
#include "engine/assets/asset_data.h"
#include "engine/sdk/analytics.h"
#include "game/data/level_catalogs.h"
#include "game/services/firebase_manager.h"
#include "tests/game/data/data_test_app.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace tt::test {

struct Posted {
  EventID id;
  EventParam param;
};

class LevelTest : public DataTest {
 protected:
  void SetUp() override {
    RegisterLevelComponents();
    GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
    dataManager = GameObject::Create("DataManager")->AddComponent<DataManager>();
    dataManager->ConfigureFromContent();
    dataManager->StartSequence(DataManager::DoLoad());
    app.RunFrames(2);
    ASSERT_NE(DataManager::UserData(), nullptr);
    for (EventID id : {EventID::OnLevelLoaded, EventID::OnLevelReady, EventID::OnChangeCamSize, EventID::OnPrologueStart,
                       EventID::OnPrologueDone, EventID::OnNextStep, EventID::OnPassLevel, EventID::OnWatchAds,
                       EventID::OnSelectTrueEnding, EventID::OnSelectFalseEnding})
      EventDispatcher::Instance()->RegisterListener(
          id, Callback::Bind(nullptr, [this, id](const EventParam& p) { posted.push_back({id, p}); }));
    GameStateManager::OnStateChanged().Subscribe([this](GameState s, GameState, const EventParam&) { states.push_back(s); });
  }

  UserData& user() { return *DataManager::UserData(); }

  // Keeps a level in memory so that instantiating it completes at once, with no worker to wait for.
  void Preload(const std::string& key) {
    AssetHandle h = AssetSystem::Current().LoadAssetSync(key);
    ASSERT_TRUE(h.isDone() && h.asset()) << key << ": " << h.error();
    preloaded.push_back(h);
  }

  // The first main level whose description and skeleton pass the test, preloaded; -1 when the
  // catalog has none (the content changes, the cases the tests need stay).
  int FindLevel(const std::function<bool(const nlohmann::json& steps, const SkeletonData& skeleton)>& pred) {
    const auto& all = DataManager::LevelAsset()->allLevels;
    for (size_t i = 0; i < all.size(); ++i) {
      AssetHandle h = AssetSystem::Current().LoadAssetSync(all[i]->levelReference);
      auto asset = h.As<ObjectAsset>();
      bool match = false;
      if (asset && asset->root.skeleton)
        for (const auto& c : asset->root.components)
          if (c.type == "LevelBase" && c.fields.contains("steps")) match = pred(c.fields["steps"], *asset->root.skeleton);
      if (match) {
        preloaded.push_back(h);
        return static_cast<int>(i);
      }
      AssetSystem::Current().Release(h);
    }
    return -1;
  }

  // Analytics on, with its journal in the test's folder.
  void StartAnalytics() {
    auto* f = GameObject::Create("FirebaseManager")->AddComponent<FirebaseManager>();
    f->initAtStart = false;
    auto h = f->StartSequence(FirebaseManager::DoCheckStatus({}, 5));
    for (int i = 0; i < 600 && h.IsRunning(); ++i) app.Step();
    ASSERT_FALSE(h.IsRunning()) << "the analytics check never finished";
    ASSERT_EQ(FirebaseManager::AnalyticStatus(), FirebaseStatus::Initialized);
  }
  std::vector<std::string> AnalyticsEvents() {
    Analytics::Flush();
    std::vector<std::string> out;
    std::ifstream in(dir / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_object() && j.contains("name")) out.push_back(j["name"].get<std::string>());
    }
    return out;
  }

  void BuildScene() {
    BuildBattleScene(*app.scenes().GetActiveScene());
    manager = LevelManager::instance();
    ASSERT_NE(manager, nullptr);
  }

  // Enters the level as the loading screen does and waits until the loader says it is ready.
  LevelBase* EnterLevel() {
    GameStateManager::Init();
    GameStateManager::Ready();
    StepUntil([] { return DataManager::flags().isLevelLoaded; }, 30);
    GameStateManager::Play();
    GameObject* obj = manager->currentLevelObject.get();
    return obj ? obj->GetComponent<LevelBase>() : nullptr;
  }

  // Steps frames until cond holds; fails the test when it never does within the frames given.
  bool StepUntil(const std::function<bool()>& cond, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (cond()) return true;
      app.Step();
    }
    if (cond()) return true;
    ADD_FAILURE() << "condition not met within " << frames << " frames";
    return false;
  }

  int Count(EventID id) const {
    int n = 0;
    for (const auto& p : posted) n += p.id == id;
    return n;
  }
  const Posted* Last(EventID id) const {
    for (auto it = posted.rbegin(); it != posted.rend(); ++it)
      if (it->id == id) return &*it;
    return nullptr;
  }
  // Warnings and errors about levels, their assets and animations, one a line.
  std::string ContentProblems() const {
    std::string out;
    for (const LogLine& l : log)
      if (l.level >= LogLevel::Warning)
        for (const char* tag : {"[Assets]", "[Skeleton]", "[Check Crash Animation]", "[LevelBase]", "[LevelManager]", "Level"})
          if (l.text.find(tag) != std::string::npos) {
            out += l.text + "\n";
            break;
          }
    return out;
  }
  bool Reached(GameState s) const { return std::find(states.begin(), states.end(), s) != states.end(); }

  static std::string Playing(LevelBase* level) {
    auto* sk = level->GetComponent<SkeletonAnimation>();
    auto e = sk && sk->AnimationState() ? sk->AnimationState()->GetCurrent(0) : nullptr;
    return e ? e->animation()->name() : std::string();
  }

  DataManager* dataManager = nullptr;
  LevelManager* manager = nullptr;
  std::vector<AssetHandle> preloaded;
  std::vector<Posted> posted;
  std::vector<GameState> states;
};

}  // namespace tt::test
