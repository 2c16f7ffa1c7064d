// The asset manager's maps, events and instance lists, the label helpers and the data container.
#include <gtest/gtest.h>

#include "game/assets/asset_manager.h"
#include "game/assets/data_container.h"
#include "game/assets/label_instantiation_helper.h"
#include "game/assets/mono_tracker.h"
#include "engine/assets/asset_types.h"
#include "tests/engine/assets/asset_test_util.h"

namespace tt::test {
namespace {

// Drives AssetManager through a small published catalog: each test requests loads or instances,
// steps the app until the handle finishes, then checks the manager's counts, its events and the
// log. The fixture fills the catalog under three labels, with one malformed JSON file kept apart
// under its own, and subscribes both manager events to lists the tests compare. Marker sits on the
// chair prefab and not on the table, so component lookups can be tried with both outcomes.
class Marker : public Component {
 public:
  int value = 0;
};

// Runs sequences for the tests.
class Runner : public Component {};

class AssetManagerTest : public AssetTest {
 protected:
  void SetUp() override {
    // Prefab JSON names its components by this string, so the builder must be registered before a
    // chair is built. A missing value field gives 0.
    AssetTypes::RegisterComponent("Marker", [](GameObject& obj, const nlohmann::json& f, const AssetBuildContext&) {
      auto* m = obj.AddComponent<Marker>();
      m->value = f.value("value", 0);
      return m;
    });
    // The last argument is the label list. cfg/a and cfg/b share a label so that loading by label
    // has two results to return.
    AddFile("cfg/a", "json", "a.json", "{\"a\": 1}", {"cfg"});
    AddFile("cfg/b", "json", "b.json", "{\"b\": 2}", {"cfg"});
    // A lone brace is not valid JSON, so the load of this known key runs and then fails.
    AddFile("cfg/broken", "json", "broken.json", "{", {"broken"});
    AddJson("props/chair", "prefab", {{"name", "Chair"}, {"components", {{{"type", "Marker"}, {"value", 7}}}}},
            {"props"});
    AddJson("props/table", "prefab", {{"name", "Table"}}, {"props"});
    Publish();
    // The lists keep order and repeats, so a test can tell one announcement from two.
    AssetManager::OnAssetLoaded().Subscribe([this](const std::string& key, const AssetHandle&) { loaded.push_back(key); });
    AssetManager::OnAssetUnloaded().Subscribe([this](const std::string& key) { unloaded.push_back(key); });
  }
  // The registration goes through static functions and is undone here, so it does not carry over
  // to the next test.
  void TearDown() override { AssetTypes::UnregisterComponent("Marker"); }

  std::vector<std::string> loaded, unloaded;
  // Making a reference starts no load; the asset is loaded only when a test asks the manager for
  // it.
  AssetReference a{"cfg/a"}, chair{"props/chair"}, table{"props/table"};
};

TEST_F(AssetManagerTest, KeepsOneLoadPerKeyAndMovesItAcrossTheMaps) {
  AssetHandle h;
  // False means not ready yet, but h already holds the running load.
  EXPECT_FALSE(AssetManager::TryGetOrLoadObjectAsync(a, h));
  EXPECT_TRUE(AssetManager::IsLoading(a));
  EXPECT_EQ(AssetManager::loadingAssetsCount(), 1);
  AssetHandle again;
  EXPECT_FALSE(AssetManager::TryGetOrLoadObjectAsync(a, again));
  EXPECT_EQ(again, h) << "the running load is handed out, not a second one";
  std::shared_ptr<const JsonAsset> json;
  // The synchronous getter does not wait: while the load is running it returns false.
  EXPECT_FALSE(AssetManager::TryGetObjectSync(a, json));

  ASSERT_TRUE(Pump(h));
  EXPECT_EQ(loaded, std::vector<std::string>{"cfg/a"});
  EXPECT_TRUE(AssetManager::IsLoaded(a));
  EXPECT_FALSE(AssetManager::IsLoading(a));
  EXPECT_EQ(AssetManager::LoadedAssets(), std::vector<std::string>{"cfg/a"});
  EXPECT_TRUE(AssetManager::TryGetOrLoadObjectAsync(a, again));
  ASSERT_TRUE(AssetManager::TryGetObjectSync(a, json));
  EXPECT_EQ(json->json["a"], 1);
  // The asset is in memory but is JSON, so asking for it as text fails instead of giving a pointer
  // of the wrong type.
  std::shared_ptr<const TextAsset> wrong;
  EXPECT_FALSE(AssetManager::TryGetObjectSync(a, wrong));

  // The test's own shared pointer has to go first, or it would keep the asset alive and the expiry
  // check would prove nothing. The handles h and again are still in scope, which shows that they
  // do not hold the asset past the unload.
  std::weak_ptr<const JsonAsset> weak = json;
  json.reset();
  AssetManager::Unload(a);
  EXPECT_EQ(unloaded, std::vector<std::string>{"cfg/a"});
  EXPECT_EQ(AssetManager::loadedAssetsCount(), 0);
  EXPECT_TRUE(weak.expired());
  // A second unload is only logged: it neither throws nor raises the event again.
  AssetManager::Unload(a);
  EXPECT_TRUE(LogHas("<color=#ffa500>AssetManager Error:</color> Cannot Unload RuntimeKey 'cfg/a': It is not loading or loaded."));
  EXPECT_EQ(unloaded.size(), 1u);
}

// Two kinds of failure: a key that is not valid throws at once, while a valid key with bad content
// gives a load that finishes and then leaves both maps.
TEST_F(AssetManagerTest, InvalidKeysThrowAndFailedLoadsAreNotLoaded) {
  for (const char* key : {"", "nope/nothing"}) {
    try {
      AssetManager::IsLoaded(AssetReference(key));
      ADD_FAILURE() << "no exception for '" << key << "'";
    } catch (const InvalidKeyException& e) {
      EXPECT_EQ(std::string(e.what()), std::string("<color=#ffa500>AssetManager Error:</color> RuntimeKey is not valid for '[") +
                                           key + "]'.");
    }
  }
  // A key in GUID form passes the validity check although the fixture adds no such entry.
  EXPECT_NO_THROW(AssetManager::IsLoaded(AssetReference("0f8fad5b-d9cb-469f-a165-70867728950e")));

  AssetHandle h;
  AssetManager::TryGetOrLoadObjectAsync(AssetReference("cfg/broken"), h);
  // Pump also returns true for a load that finished by failing, so the outcome is read from the
  // counts and the log.
  ASSERT_TRUE(Pump(h));
  EXPECT_EQ(AssetManager::loadedAssetsCount(), 0);
  EXPECT_EQ(AssetManager::loadingAssetsCount(), 0);
  EXPECT_TRUE(loaded.empty()) << "a failed load is not announced as loaded";
  EXPECT_TRUE(LogHas("Load Operation was invalid: cfg/broken."));
}

TEST_F(AssetManagerTest, InstancesAreRememberedPerKeyUntilDestroyedOrUnloaded) {
  GameObject* room = GameObject::Create("Room");
  AssetHandle first;
  // The prefab is not loaded yet, so the call returns false and the instance appears when the load
  // ends, with the position and parent given here.
  EXPECT_FALSE(AssetManager::TryInstantiateOrLoadAsync(chair, {1, 2, 0}, Quat::Identity(), room->transform(), first));
  ASSERT_TRUE(Pump(first));
  ASSERT_TRUE(first.instance());
  EXPECT_EQ(first.instance()->parentObject(), room);
  EXPECT_TRUE(NearlyEqual(first.instance()->transform()->position(), {1, 2, 0}));
  EXPECT_EQ(first.instance()->GetComponent<MonoTracker>()->key, "props/chair");
  EXPECT_TRUE(AssetManager::IsInstantiated(chair));

  std::vector<AssetHandle> more;
  // The prefab is loaded by now, so the batch is made at once and the call returns true.
  EXPECT_TRUE(AssetManager::TryInstantiateMultiOrLoadAsync(chair, 3, {}, Quat::Identity(), room->transform(), more));
  GameObject* sync = nullptr;
  EXPECT_TRUE(AssetManager::TryInstantiateSync(chair, {}, Quat::Identity(), nullptr, sync));
  // One instance from the first load, three from the batch and one made synchronously give 5. The
  // total agrees because only the chair has instances.
  EXPECT_EQ(AssetManager::InstantiatedCount(chair), 5);
  EXPECT_EQ(AssetManager::instantiatedAssetsCount(), 5);
  GameObject* none = nullptr;
  EXPECT_FALSE(AssetManager::TryInstantiateSync(table, {}, Quat::Identity(), nullptr, none)) << "not loaded";

  GameObject::Destroy(sync);
  app.Step();
  EXPECT_EQ(AssetManager::InstantiatedCount(chair), 4) << "a destroyed instance leaves the list";

  Marker* marker = nullptr;
  ASSERT_TRUE(AssetManager::TryGetComponentSync(chair, marker));
  // The 7 comes from the prefab's JSON through the registered builder; a Marker left at its
  // default would hold 0.
  EXPECT_EQ(marker->value, 7);
  // A component the instance lacks raises an exception here rather than coming back as null.
  try {
    AssetManager::GetComponentOf<Runner>(first);
    ADD_FAILURE();
  } catch (const ConversionException& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot GetComponent of Type"), std::string::npos);
  }

  // The pointer is taken before the unload and asked right after it, with no step between, so the
  // instance must count as dead immediately.
  GameObject* kept = more[0].instance();
  AssetManager::Unload(chair);
  EXPECT_FALSE(kept->IsAlive()) << "unloading destroys the instances first";
  EXPECT_FALSE(AssetManager::IsInstantiated(chair));
  EXPECT_EQ(AssetManager::instantiatedAssetsCount(), 0);
  app.Step();
  EXPECT_FALSE(AssetSystem::Current().IsInMemory("props/chair"));

  // The key is still valid, so having no instances is logged and does not throw.
  AssetManager::DestroyAllInstances(chair);
  EXPECT_TRUE(LogHas("AssetReference '[props/chair]' has not been instantiated. 0 Instances destroyed."));
}

TEST_F(AssetManagerTest, UnloadingWhileLoadingCancelsThePendingInstances) {
  AssetHandle h;
  // No frame is stepped between the request and the unload, so the load is still under way when it
  // is cancelled. The two settles then give a late result the chance to show up as a Table object
  // or a loaded event.
  AssetManager::TryInstantiateOrLoadAsync(table, {}, Quat::Identity(), nullptr, h);
  AssetManager::Unload(table);
  Settle();
  Settle();
  EXPECT_EQ(GameObject::Find("Table"), nullptr);
  EXPECT_EQ(AssetManager::loadedAssetsCount(), 0);
  EXPECT_TRUE(loaded.empty());
  EXPECT_FALSE(AssetSystem::Current().IsInMemory("props/table"));
}

TEST_F(AssetManagerTest, LabelsLoadReusingTheMapsAndUnloadTogether) {
  AssetHandle h;
  AssetManager::TryGetOrLoadObjectAsync(a, h);
  ASSERT_TRUE(Pump(h));
  // Drops the event for cfg/a, so the list shows only what the label load adds.
  loaded.clear();
  auto op = AssetManager::LoadAssetsByLabelAsync("cfg");
  // The limit of 500 rounds turns a stuck load into a failed assertion instead of an endless loop.
  for (int i = 0; i < 500 && !op->isDone(); ++i) Settle();
  ASSERT_TRUE(op->isDone());
  EXPECT_EQ(op->status(), AsyncStatus::Succeeded);
  ASSERT_EQ(op->Result().size(), 2u);
  EXPECT_EQ(op->Result()[0], h) << "the load already made is reused";
  EXPECT_EQ(loaded, std::vector<std::string>{"cfg/b"});
  EXPECT_EQ(AssetManager::loadedAssetsCount(), 2);
  // The chair carries another label and must survive the unload of cfg.
  AssetManager::TryGetOrLoadObjectAsync(chair, h);
  ASSERT_TRUE(Pump(h));

  // A label of blanks counts as empty. It is logged and unloads nothing.
  AssetManager::UnloadByLabel("  ");
  EXPECT_TRUE(LogHas("Label cannot be empty."));
  AssetManager::UnloadByLabel("cfg");
  EXPECT_EQ(AssetManager::LoadedAssets(), std::vector<std::string>{"props/chair"});
  EXPECT_EQ(unloaded.size(), 2u);

  // The label's only asset fails to load, and that makes the whole operation fail.
  auto broken = AssetManager::LoadAssetsByLabelAsync("broken");
  for (int i = 0; i < 500 && !broken->isDone(); ++i) Settle();
  EXPECT_EQ(broken->status(), AsyncStatus::Failed);
  EXPECT_EQ(AssetManager::GetDownloadSizeByLabelAsync("cfg"), 0);
  EXPECT_EQ(AssetManager::DownloadDependenciesByLabelAsync("cfg").locations().size(), 2u);
}

TEST_F(AssetManagerTest, LabelInstantiationFillsTheListAndDiesWithItsHolder) {
  GameObject* room = GameObject::Create("Room");
  GameObject* holder = GameObject::Create("Holder");
  auto* runner = holder->AddComponent<Runner>();
  std::vector<GameObject*> made;
  std::vector<Marker*> markers;
  // The sequences fill the lists through these pointers while frames run, so both vectors must
  // outlive them.
  runner->StartSequence(LabelInstantiationHelper::InstantiateAssetsByLabel<GameObject>("props", &made, room->transform(), holder));
  runner->StartSequence(LabelInstantiationHelper::InstantiateAssetsByLabel<Marker>("props", &markers, room->transform(), holder));
  for (int i = 0; i < 500 && (made.size() < 2 || markers.empty()); ++i) Settle();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->name(), "Chair");
  EXPECT_EQ(made[1]->name(), "Table");
  EXPECT_EQ(made[0]->parentObject(), room);
  ASSERT_EQ(markers.size(), 1u) << "only the chair has a marker";
  EXPECT_TRUE(LogHas("has no component of the requested type"));

  GameObject::Destroy(holder);
  app.Step();
  // The instances are children of room, not of holder, so an empty room shows that they were
  // removed through the holder argument and not by parenting.
  EXPECT_EQ(room->childCount(), 0) << "the instances go with their holder";
  EXPECT_EQ(AssetSystem::Current().inMemoryCount(), 0u);
}

TEST_F(AssetManagerTest, DataContainersReadTheirListAndActOnEveryEntry) {
  // Each malformed input is paired with a fragment its error message must contain.
  struct Bad {
    const char* json;
    const char* error;
  } bads[] = {
      {"[]", "needs an \"assets\" list"},
      {R"({"assets": [3]})", "not an object"},
      {R"({"assets": [{"type": 5, "reference": "x"}]})", "type must be 0, 1 or 2"},
      {R"({"assets": [{"type": 1}]})", "reference must be a key"},
  };
  for (auto& b : bads) {
    std::string error;
    EXPECT_FALSE(DataContainer::FromJson(nlohmann::json::parse(b.json), &error)) << b.json;
    EXPECT_NE(error.find(b.error), std::string::npos) << error;
  }
  // A null reference and a missing type are both accepted, while a missing reference is refused
  // above. The null entry still counts towards the total of 3.
  auto c = DataContainer::FromJson(nlohmann::json::parse(
      R"({"assets": [{"type": 2, "reference": "props/chair"}, {"type": 0, "reference": null}, {"reference": "cfg/a"}]})"));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->TotalOfAssets(), 3);
  EXPECT_EQ(c->AllAssets()[0].type, DataContainer::AssetTypes::GameObject);

  AssetHandle h;
  AssetManager::TryInstantiateOrLoadAsync(chair, {}, Quat::Identity(), nullptr, h);
  ASSERT_TRUE(Pump(h));
  AssetManager::TryGetOrLoadObjectAsync(a, h);
  ASSERT_TRUE(Pump(h));
  c->DestroyAllInstances();
  EXPECT_EQ(AssetManager::instantiatedAssetsCount(), 0);
  // The null entry acts as an empty key. Its error reaches the log instead of escaping as an
  // exception, so the entry after it is still handled.
  EXPECT_TRUE(LogHas("RuntimeKey is not valid for '[]'")) << "the empty entry is reported, the rest still run";
  c->UnloadAllAssets();
  EXPECT_EQ(AssetManager::loadedAssetsCount(), 0);
  // The chair and cfg/a give two events; the empty entry adds none.
  EXPECT_EQ(unloaded.size(), 2u);
  std::string error;
  EXPECT_FALSE(DataContainer::Load("nope", &error));
}

}  // namespace
}  // namespace tt::test
