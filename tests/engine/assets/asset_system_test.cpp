// Loading, sharing, instantiating and releasing assets through handles.
#include <gtest/gtest.h>

#include "engine/assets/asset_instance.h"
#include "engine/assets/asset_types.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/core/game_object.h"
#include "engine/render/pixel_image.h"
#include "engine/render/sprite_renderer.h"
#include "tests/engine/assets/asset_test_util.h"

namespace tt::test {
namespace {

// A component built from prefab fields; records what it saw when it woke.
class Badge : public Component {
 public:
  std::string text;
  // Stays -1 until Awake runs. A text length cannot be negative, so -1 tells "never woke" apart
  // from "woke with empty text".
  int awakeSawLength = -1;

 protected:
  // Records the length at the moment of waking, which shows whether the prefab's fields were
  // filled in before or after: "top" gives 3 only if they came first.
  void Awake() override { awakeSawLength = static_cast<int>(text.size()); }
};

// Registers the Badge builder before each test and removes it afterwards. The registry is reached
// through static calls and not through the fixture's App, so each test undoes its own
// registration.
class AssetSystemTest : public AssetTest {
 protected:
  void SetUp() override {
    AssetTypes::RegisterComponent("Badge", [](GameObject& obj, const nlohmann::json& f, const AssetBuildContext&) {
      auto* b = obj.AddComponent<Badge>();
      b->text = f.at("text").get<std::string>();  // throws on a bad field: reported, not fatal
      return b;
    });
  }
  void TearDown() override { AssetTypes::UnregisterComponent("Badge"); }
};

TEST_F(AssetSystemTest, LoadCompletesOnALaterFrameAndReleaseFreesTheAsset) {
  AddFile("config/game", "json", "config/game.json", R"({"coins": 120})");
  // Publish writes the catalog from the entries gathered so far, so files must be added before it
  // is called.
  Publish();
  AssetHandle h = assets().LoadAssetAsync("config/game");
  EXPECT_TRUE(h.IsValid());
  EXPECT_FALSE(h.isDone());  // parsing happens on the worker, completion on a main-thread frame
  int completions = 0;
  // Counts only successful completions, so a total of 1 shows both that the callback ran once and
  // that it saw the final status.
  h.OnCompleted([&](const AssetHandle& done) { completions += done.status() == AsyncStatus::Succeeded; });
  ASSERT_TRUE(Pump(h));
  EXPECT_EQ(completions, 1);
  ASSERT_TRUE(h.As<JsonAsset>());
  EXPECT_EQ(h.As<JsonAsset>()->json["coins"], 120);
  EXPECT_EQ(h.percentComplete(), 1.f);

  // A weak pointer watches the asset without keeping it in memory. The shared pointer returned by
  // asset() is gone by the end of this statement, so it does not hold the asset either.
  std::weak_ptr<const Asset> weak = h.asset();
  assets().Release(h);
  // Release also changes the caller's handle: it turns invalid and no longer gives out the asset.
  EXPECT_FALSE(h.IsValid());
  EXPECT_EQ(h.asset(), nullptr);
  EXPECT_FALSE(assets().IsInMemory("config/game"));
  EXPECT_TRUE(weak.expired()) << "the last release frees the asset's memory";
}

// A recorded session replays only if every load lands in the same frame however busy the machine.
TEST_F(AssetSystemTest, InLockstepEveryLoadLandsInTheNextFrame) {
  // Forty files of 20,000 bytes give the worker 800,000 bytes to read, so without lockstep a
  // single frame could easily come before the last load is ready.
  for (int i = 0; i < 40; ++i) AddFile("t" + std::to_string(i), "text", "t" + std::to_string(i) + ".txt", std::string(20000, 'x'));
  Publish();
  AppConfig c;
  c.dataDir = dir / "lockstep";
  c.logToStderr = false;
  c.lockstepWorkers = true;
  App lockstep(c);
  std::string error;
  // The calls from here on go through AssetSystem::Current() after the second App is built, so the
  // catalog has to be opened again for it.
  ASSERT_TRUE(AssetSystem::Current().OpenCatalog(dir / "catalog.json", &error)) << error;
  std::vector<AssetHandle> handles;
  for (int i = 0; i < 40; ++i) handles.push_back(AssetSystem::Current().LoadAssetAsync("t" + std::to_string(i)));
  // Lockstep also forbids early completion: even a load the worker has already finished must wait
  // for the frame.
  for (auto& h : handles) EXPECT_FALSE(h.isDone());
  // Exactly one Step, and not Pump, because Pump would step as often as needed and hide a load
  // that lands a frame late.
  lockstep.Step();
  for (auto& h : handles) EXPECT_EQ(h.status(), AsyncStatus::Succeeded);
}

TEST_F(AssetSystemTest, LoadsOfOneKeyShareOneCopyCountedPerHandle) {
  AddFile("t", "text", "t.txt", "hello");
  Publish();
  AssetHandle a = assets().LoadAssetAsync("t");
  AssetHandle b = assets().LoadAssetAsync("t");
  ASSERT_TRUE(Pump(a) && Pump(b));
  EXPECT_EQ(a.asset(), b.asset());
  // The count follows handles, not loads: one copy in memory, two handles on it.
  EXPECT_EQ(assets().ReferenceCount("t"), 2);
  AssetHandle c = assets().LoadAssetAsync("t");
  EXPECT_TRUE(c.isDone()) << "an asset already in memory is handed over at once";

  // Three handles are out, so this release leaves two. The repeated one must not take away a
  // reference that belongs to b or c.
  assets().Release(a);
  assets().Release(a);  // twice: warned, counted once
  EXPECT_TRUE(LogHas("already released"));
  EXPECT_EQ(assets().ReferenceCount("t"), 2);
  EXPECT_EQ(b.As<TextAsset>()->text, "hello");
  assets().Release(b);
  assets().Release(c);
  // The releases of b and c take the count from two to zero, and only then does the asset leave
  // memory.
  EXPECT_FALSE(assets().IsInMemory("t"));
  assets().Release(AssetHandle());  // an empty handle: warned, no crash
}

TEST_F(AssetSystemTest, MissingKeysAndBrokenFilesFailTheirHandleWithAClearError) {
  AddFile("broken", "json", "broken.json", "{ not json");
  AddJson("nolevel", "level", {{"name", "Level_X"}});  // a level without its skeleton
  AddFile("gone", "json", "gone.json", "{}");
  Publish();
  // Removed after publishing, so the catalog still lists the key. The load therefore fails at
  // reading the file and not at looking up the key.
  std::filesystem::remove(dir / "gone.json");

  struct Case {
    std::string key;
    std::string errorPart;
  } cases[] = {
      {"no/such/key", "no asset has the key 'no/such/key'"},
      {"", "empty key"},
      {"broken", "broken.json: not valid JSON"},
      {"nolevel", "needs a \"skeleton\""},
      {"gone", "cannot be read"},
  };
  for (auto& c : cases) {
    // Even an unknown or empty key gives a handle that can be pumped and asked for its error, so
    // callers need one path for every kind of failure.
    AssetHandle h = assets().LoadAssetAsync(c.key);
    ASSERT_TRUE(Pump(h)) << c.key;
    EXPECT_EQ(h.status(), AsyncStatus::Failed) << c.key;
    EXPECT_NE(h.error().find(c.errorPart), std::string::npos) << c.key << ": " << h.error();
    EXPECT_EQ(h.asset(), nullptr);
    EXPECT_TRUE(LogHas(c.errorPart)) << "failures are logged too";
    // A failed handle is released like any other. For "broken" this happens before the file is
    // repaired and requested again.
    assets().Release(h);
  }
  // A fixed file loads on the next request: failures are not cached.
  std::ofstream(dir / "broken.json") << R"({"ok": true})";
  AssetHandle again = assets().LoadAssetAsync("broken");
  ASSERT_TRUE(Pump(again));
  EXPECT_EQ(again.status(), AsyncStatus::Succeeded);
}

TEST_F(AssetSystemTest, InstantiateBuildsThePrefabTreeUnderTheParentAtTheWorldPosition) {
  // The root position (5, 5) is there to be overridden by the caller. Of the three components only
  // the first is usable: the second has an unknown type, and the third has no "text", so the
  // builder's at() throws.
  nlohmann::json prefab = {
      {"name", "Shelf"},
      {"position", {5, 5}},
      {"components", {{{"type", "Badge"}, {"text", "top"}}, {{"type", "NoSuchType"}}, {{"type", "Badge"}}}},
      {"children",
       {{{"name", "Book"}, {"position", {1, 2}}, {"scale", 2}},
        {{"name", "Lamp"}, {"active", false}, {"rotation", 90}}}}};
  AddJson("props/shelf", "prefab", prefab);
  Publish();
  GameObject* parent = GameObject::Create("Room");
  // Moving the parent to x = 100 makes local and world positions differ: to stand at world (10,
  // 20, 0) the instance needs the local position (-90, 20, 0).
  parent->transform()->SetPosition({100, 0, 0});
  AssetHandle h = assets().InstantiateAsync("props/shelf", {10, 20, 0}, Quat::Identity(), parent->transform());
  ASSERT_TRUE(Pump(h));
  ASSERT_EQ(h.status(), AsyncStatus::Succeeded) << h.error();
  GameObject* obj = h.instance();
  ASSERT_TRUE(obj);
  EXPECT_EQ(obj->name(), "Shelf");
  EXPECT_EQ(obj->parentObject(), parent);
  EXPECT_TRUE(NearlyEqual(obj->transform()->position(), {10, 20, 0}));
  ASSERT_EQ(obj->childCount(), 2);
  // Children keep the local values of the prefab. A position of two numbers gets z = 0, and a
  // single scale number applies to all three axes.
  EXPECT_TRUE(NearlyEqual(obj->GetChildObject(0)->transform()->localPosition(), {1, 2, 0}));
  EXPECT_TRUE(NearlyEqual(obj->GetChildObject(0)->transform()->localScale(), {2, 2, 2}));
  // An inactive child is still created; it is only switched off.
  EXPECT_FALSE(obj->GetChildObject(1)->activeSelf());
  auto badges = obj->GetComponents<Badge>();
  ASSERT_EQ(badges.size(), 1u) << "the unknown type and the bad fields are skipped";
  EXPECT_EQ(badges[0]->awakeSawLength, 3) << "components wake after their fields are set";
  EXPECT_TRUE(LogHas("'NoSuchType' is not a registered type"));
  EXPECT_TRUE(LogHas("component 'Badge'"));
  // The root of an instance carries a component that remembers the key it was made from.
  EXPECT_EQ(obj->GetComponent<AssetInstance>()->key(), "props/shelf");

  assets().Release(h);
  // The object reports itself dead straight after the release. The parent's child count is checked
  // only after the next Step.
  EXPECT_FALSE(obj->IsAlive()) << "releasing an instance handle destroys the instance";
  EXPECT_FALSE(assets().IsInMemory("props/shelf"));
  app.Step();
  EXPECT_EQ(parent->childCount(), 0);
}

TEST_F(AssetSystemTest, InstancesKeepTheAssetUntilTheLastOneGoesHoweverItGoes) {
  AddJson("props/box", "prefab", {{"name", "Box"}});
  Publish();
  AssetHandle a = assets().InstantiateAsync("props/box");
  AssetHandle b = assets().InstantiateAsync("props/box");
  ASSERT_TRUE(Pump(a) && Pump(b));
  EXPECT_NE(a.instance(), b.instance());
  // Each instance holds its own reference to the single shared asset.
  EXPECT_EQ(assets().ReferenceCount("props/box"), 2);

  // Releasing by object finds the handle that made it, so a turns invalid although it was not
  // passed in.
  EXPECT_TRUE(assets().ReleaseInstance(a.instance()));
  EXPECT_FALSE(a.IsValid());
  GameObject* plain = GameObject::Create("Plain");
  EXPECT_FALSE(assets().ReleaseInstance(plain)) << "objects not made by the system are not released";

  // Destroyed by other code: the reference goes with it; the later release is quiet.
  GameObject::Destroy(b.instance());
  app.Step();
  EXPECT_FALSE(assets().IsInMemory("props/box"));
  // Destroying the object does not release the handle. It stays valid with no instance, and the
  // caller may still release it.
  EXPECT_TRUE(b.IsValid());
  EXPECT_EQ(b.instance(), nullptr);
  // Comparing the number of log lines catches a message of any wording, where searching for one
  // text would not.
  size_t before = log.size();
  assets().Release(b);
  EXPECT_EQ(log.size(), before);
}

TEST_F(AssetSystemTest, InstantiateRefusesDataAssetsAndVanishedParents) {
  AddFile("data", "json", "data.json", "{}");
  AddJson("props/box", "prefab", {{"name", "Box"}});
  Publish();
  AssetHandle h = assets().InstantiateAsync("data");
  ASSERT_TRUE(Pump(h));
  EXPECT_EQ(h.status(), AsyncStatus::Failed);
  EXPECT_NE(h.error().find("cannot be instantiated"), std::string::npos);
  // The load itself succeeds and only the instantiation fails. The system gives the reference back
  // on its own, since the test never releases h.
  EXPECT_FALSE(assets().IsInMemory("data"));

  GameObject* parent = GameObject::Create("Parent");
  AssetHandle orphan = assets().InstantiateAsync("props/box", parent->transform());
  // The parent disappears between the request and its completion. The request then fails, and the
  // box is not placed at the top of the scene instead.
  GameObject::Destroy(parent);
  ASSERT_TRUE(Pump(orphan));
  EXPECT_EQ(orphan.status(), AsyncStatus::Failed);
  EXPECT_NE(orphan.error().find("parent"), std::string::npos);
  EXPECT_EQ(GameObject::Find("Box"), nullptr);
}

// The callback and the instance both belong to a request that is given up before its first frame,
// so neither may appear later.
TEST_F(AssetSystemTest, ReleasingWhileLoadingDropsTheResultAndMakesNothing) {
  AddJson("props/box", "prefab", {{"name", "Box"}});
  Publish();
  AssetHandle h = assets().InstantiateAsync("props/box");
  bool called = false;
  h.OnCompleted([&](const AssetHandle&) { called = true; });
  assets().Release(h);
  // The first Settle waits for the idle worker and delivers its results in one Step. The second
  // catches anything which that Step might have queued.
  Settle();
  Settle();
  EXPECT_FALSE(called);
  EXPECT_EQ(GameObject::Find("Box"), nullptr);
  EXPECT_FALSE(assets().IsInMemory("props/box"));
}

TEST_F(AssetSystemTest, LevelsAndSkeletonsInstantiateWithTheirSkeleton) {
  // One skeleton document is used twice: embedded in a level and as an asset of its own. Both must
  // end up with a SkeletonAnimation.
  auto skel = TinySkeleton({"prologue_0", "prologue_idle_0"});
  AddJson("levels/Level_0", "level", {{"name", "Level_0"}, {"skeleton", skel}});
  AddJson("rigs/cat", "skeleton", skel);
  Publish();
  AssetHandle level = assets().InstantiateAsync("levels/Level_0", {}, Quat::Identity());
  AssetHandle cat = assets().InstantiateAsync("rigs/cat");
  ASSERT_TRUE(Pump(level) && Pump(cat));
  ASSERT_EQ(level.status(), AsyncStatus::Succeeded) << level.error();
  auto* anim = level.instance()->GetComponent<SkeletonAnimation>();
  ASSERT_TRUE(anim);
  ASSERT_TRUE(anim->SkeletonData());
  EXPECT_TRUE(anim->SkeletonData()->FindAnimation("prologue_idle_0"));
  ASSERT_TRUE(anim->AnimationState());
  EXPECT_TRUE(anim->AnimationState()->SetAnimation(0, "prologue_0", false));
  // The skeleton's own name is "tiny", yet the instance is called after the last part of its key,
  // "rigs/cat".
  EXPECT_EQ(cat.instance()->name(), "cat");
  ASSERT_TRUE(cat.instance()->GetComponent<SkeletonAnimation>());

  // The skeleton runtime's own component takes over once it registers.
  int made = 0;
  // A registered factory replaces the default way of adding the component. Counting its calls
  // shows that the instance below went through it.
  AssetTypes::RegisterSkeletonComponent([&](GameObject& obj, std::shared_ptr<const SkeletonData> d) {
    ++made;
    return obj.AddComponent<SkeletonAnimation>(std::move(d));
  });
  AssetHandle again = assets().InstantiateAsync("levels/Level_0");
  ASSERT_TRUE(Pump(again));
  // Passing null removes the factory. This must happen before the test ends, because the factory
  // refers to the local counter.
  AssetTypes::RegisterSkeletonComponent(nullptr);
  EXPECT_EQ(made, 1);
  // The first level handle has not been released, so the second instance brings the count to two.
  EXPECT_EQ(assets().ReferenceCount("levels/Level_0"), 2);
}

TEST_F(AssetSystemTest, LabelLoadsCoverEveryAssetWithTheLabel) {
  AddFile("items/wall/0", "json", "w0.json", "[0]", {"items", "items/wall"});
  AddFile("items/wall/1", "json", "w1.json", "[1]", {"items", "items/wall"});
  AddFile("items/lamp/0", "json", "l0.json", "[2]", {"items", "items/lamp"});
  // The unreadable file has a label of its own, so it cannot spoil the loads by the other labels.
  AddFile("items/lamp/bad", "json", "bad.json", "[", {"broken"});
  Publish();
  AssetHandle walls = assets().LoadAssetsAsync("items/wall");
  ASSERT_TRUE(Pump(walls));
  ASSERT_EQ(walls.status(), AsyncStatus::Succeeded);
  ASSERT_EQ(walls.children().size(), 2u);
  // Children follow the catalog's order, so index 1 is "items/wall/1", whose content is [1].
  EXPECT_EQ(walls.children()[1].As<JsonAsset>()->json[0], 1);
  EXPECT_EQ(assets().ReferenceCount("items/wall/0"), 1);
  // Releasing the group handle releases its children as well, and nobody else holds them.
  assets().Release(walls);
  EXPECT_FALSE(assets().IsInMemory("items/wall/0"));

  // A label that no asset carries fails at once, so no frames are pumped here.
  AssetHandle none = assets().LoadAssetsAsync("nothing");
  EXPECT_EQ(none.status(), AsyncStatus::Failed);
  AssetHandle bad = assets().LoadAssetsAsync("broken");
  ASSERT_TRUE(Pump(bad));
  EXPECT_EQ(bad.status(), AsyncStatus::Failed);
  // The message tells how many of the group's loads failed, and one failure is enough to fail the
  // group.
  EXPECT_NE(bad.error().find("1 of 1"), std::string::npos) << bad.error();

  // Locations come from the catalog alone and load no asset, so the handle is done immediately.
  AssetHandle locs = assets().LoadResourceLocationsAsync("items");
  EXPECT_TRUE(locs.isDone());
  ASSERT_EQ(locs.locations().size(), 3u);
  EXPECT_EQ(locs.locations()[2].primaryKey, "items/lamp/0");
  // Unlike a load by an unknown label, this look-up gives an empty list. The next line shows that
  // a plain key works in place of a label.
  EXPECT_EQ(assets().LoadResourceLocationsAsync("unknown").locations().size(), 0u);
  EXPECT_EQ(assets().LoadResourceLocationsAsync("items/lamp/0").locations().size(), 1u);
}

TEST_F(AssetSystemTest, SpriteRenderersShowTextureAssetsAtTheirPixelSize) {
  PixelImage img;
  img.width = 40;
  img.height = 20;
  // Four bytes per pixel: 40 x 20 x 4 = 3200 bytes, all 255, an opaque white picture.
  img.rgba.assign(40 * 20 * 4, 255);
  std::filesystem::create_directories(dir / "pics");
  ASSERT_TRUE(img.SavePng((dir / "pics/dot.png").string()));
  // The entry is added by hand because AddFile would write text over the PNG just saved.
  entries.push_back({{"key", "pics/dot"}, {"type", "texture"}, {"path", "pics/dot.png"}, {"root", "content"}});
  AddJson("props/pic", "prefab",
          {{"name", "Pic"},
           {"components", {{{"type", "SpriteRenderer"}, {"sprite", "pics/dot"}, {"pixelsPerUnit", 20}, {"color", "#ff000080"}},
                           {{"type", "SpriteRenderer"}, {"sprite", "pics/none"}},
                           {{"type", "SpriteRenderer"}, {"color", "red"}}}}});
  Publish();
  AssetHandle h = assets().InstantiateAsync("props/pic");
  ASSERT_TRUE(Pump(h));
  auto renderers = h.instance()->GetComponents<SpriteRenderer>();
  // The second renderer names a missing texture and the third a colour that cannot be read. Each
  // is dropped with a log line, and the prefab is still built.
  ASSERT_EQ(renderers.size(), 1u);
  ASSERT_TRUE(renderers[0]->sprite());
  // 40 x 20 pixels at 20 pixels per unit make 2 x 1 units.
  EXPECT_EQ(renderers[0]->sprite()->size(), Vec2(2, 1));
  // The last two digits of "#ff000080" are the alpha: hexadecimal 80 is 128 of 255, about 0.5.
  EXPECT_NEAR(renderers[0]->color().a, 128 / 255.f, 1e-4);
  EXPECT_TRUE(LogHas("no texture has the key 'pics/none'"));
  EXPECT_TRUE(LogHas("colour 'red'"));
}

TEST_F(AssetSystemTest, PrototypesExposeComponentsWithoutWakingThem) {
  AddJson("props/sign", "prefab", {{"name", "Sign"}, {"components", {{{"type", "Badge"}, {"text", "hi"}}}}});
  Publish();
  AssetHandle h = assets().LoadAssetAsync("props/sign");
  ASSERT_TRUE(Pump(h));
  GameObject* proto = assets().Prototype(h);
  ASSERT_TRUE(proto);
  // Repeated calls give the same object, so a change made to a prototype would be seen by its
  // other users.
  EXPECT_EQ(assets().Prototype(h), proto);
  auto* badge = proto->GetComponent<Badge>();
  ASSERT_TRUE(badge);
  EXPECT_EQ(badge->text, "hi");
  // The fields are filled in, but Awake has not run, so reading a prefab's settings sets off none
  // of its behaviour.
  EXPECT_EQ(badge->awakeSawLength, -1);
  EXPECT_FALSE(proto->activeInHierarchy());
  assets().Release(h);
  // The prototype lives only as long as its asset: the last release removes both.
  EXPECT_FALSE(proto->IsAlive());
}

TEST_F(AssetSystemTest, SyncLoadsAndAnAppEndingMidLoadAreSafe) {
  AddFile("a", "text", "a.txt", "A");
  AddFile("b", "text", "b.txt", "B");
  Publish();
  // The handle is done on return, without any Step by the test.
  AssetHandle h = assets().LoadAssetSync("a");
  EXPECT_TRUE(h.isDone());
  EXPECT_EQ(h.As<TextAsset>()->text, "A");
  // Left loading on purpose: the App's teardown joins the worker and drops the result.
  assets().LoadAssetAsync("b");
  // A second request for the key that is still loading. Its handle is dropped at once as well, so
  // the teardown meets two unfinished requests for one asset.
  assets().InstantiateAsync("b");
}

}  // namespace
}  // namespace tt::test
