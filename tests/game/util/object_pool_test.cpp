/*
 * Drives the object pool through its static calls and checks which copies it hands out and where
 * they go. A copy sits idle and inactive under the pool's transform, moves under the list when
 * spawned and comes back when recycled. The tests tell reuse from a rebuild by comparing pointers
 * and by a component that counts its wakes. A destroyed object can still be read until the next
 * frame frees it, so where the freeing itself matters a test steps the app before it looks again.
 */
#include "game/util/object_pool.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "game/util/object_pool_extensions.h"
#include "game/util/transform_extend.h"
#include "tests/engine/core/test_app.h"

namespace tt {
namespace {

// A list cell; counts how often it was woken, to show reuse.
class Cell : public Component {
 public:
  Cell() = default;
  // Only the base part is copied, so enables starts again at its initializer 0. If the count were
  // copied too, a template that had been woken would pass its own wakes on and the exact counts
  // below would be off.
  Cell(const Cell& other) : Component(other) {}  // a copy counts its own wakes
  int enables = 0;
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void OnEnable() override { ++enables; }
};

class ObjectPoolTest : public test::AppTest {
 protected:
  // The cell carries a component so its copies' wakes can be counted. The badge is bare and serves
  // as a second template.
  void SetUp() override {
    cell = GameObject::Create("Cell");
    cell->AddComponent<Cell>();
    badge = GameObject::Create("Badge");
    list = GameObject::Create("List")->transform();
  }
  GameObject* cell = nullptr;
  GameObject* badge = nullptr;
  Transform* list = nullptr;
};

TEST_F(ObjectPoolTest, FirstUseMakesAPoolObjectAtTheOrigin) {
  ObjectPool* pool = ObjectPool::instance();
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->gameObject()->name(), "ObjectPool");
  EXPECT_EQ(pool->transform()->localPosition(), Vec3{});
  EXPECT_EQ(ObjectPool::instance(), pool);
}

// A level scene active when the pool was first asked for must not take the pool with it:
// the shop's cells, spawned before, would be forgotten and spawned afresh at every refill.
TEST_F(ObjectPoolTest, TheFallbackPoolOutlivesTheSceneThatWasActive) {
  auto& scenes = app.scenes();
  scenes.AddToBuildList("home", [](Scene&) {});
  scenes.AddToBuildList("level", [](Scene&) {});
  scenes.LoadScene(0);
  GameObject* shop = GameObject::Create("Shop");  // the screen lives in the first scene
  GameObject* cellTemplate = GameObject::Create("CellTemplate");
  // The shop and the template are kept alive whatever scene goes, so losing the copy or its record
  // could only come from the pool itself.
  GameObject::DontDestroyOnLoad(shop);
  GameObject::DontDestroyOnLoad(cellTemplate);
  scenes.LoadScene(1, LoadSceneMode::Additive);
  // The level has to be active before the next line, because CreatePool is this test's first use
  // of the pool and so decides where the pool object is made.
  scenes.SetActiveScene(scenes.GetSceneByName("level"));
  ObjectPool::CreatePool(cellTemplate, 0);
  GameObject* a = ObjectPool::Spawn(cellTemplate, shop->transform());
  ASSERT_TRUE(ObjectPool::IsSpawned(a));
  ASSERT_TRUE(scenes.UnloadSceneAsync("level"));
  // The unload is asynchronous and needs frames to finish. The null check that follows proves the
  // scene is really gone before the pool is judged.
  app.RunFrames(3);
  ASSERT_EQ(scenes.GetSceneByName("level"), nullptr);
  EXPECT_TRUE(ObjectPool::IsSpawned(a));
  ObjectPool::Recycle(a);
  EXPECT_EQ(ObjectPool::Spawn(cellTemplate, shop->transform()), a);
  // One child means the old copy came back; a forgotten copy would still hang there beside a fresh
  // one and make two.
  EXPECT_EQ(shop->transform()->childCount(), 1);
}

TEST_F(ObjectPoolTest, SpawnFromAnEmptyPoolCreatesARecordedCopyThatIsReusedAfterRecycling) {
  // A pool of size 0 makes no copies up front, but it registers the template. That is why the copy
  // spawned next is recorded, unlike the badge's in the test without a pool.
  ObjectPool::CreatePool(cell, 0);
  GameObject* a = ObjectPool::Spawn(cell, list, {1, 2, 0}, Quat::Euler(0, 0, 90));
  ASSERT_NE(a, cell);
  EXPECT_TRUE(ObjectPool::IsSpawned(a));
  EXPECT_EQ(a->transform()->parent(), list);
  EXPECT_EQ(a->transform()->localPosition(), (Vec3{1, 2, 0}));
  EXPECT_TRUE(a->activeSelf());
  EXPECT_EQ(ObjectPool::CountSpawned(cell), 1);

  ObjectPool::Recycle(a);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(a->transform()->parent(), ObjectPool::instance()->transform());
  EXPECT_EQ(ObjectPool::CountPooled(cell), 1);
  EXPECT_EQ(ObjectPool::CountSpawned(cell), 0);

  // Spoils the scale while the copy is idle, to show that Spawn resets it to one and does not hand
  // back what the last user left.
  a->transform()->SetLocalScale({3, 3, 3});
  GameObject* b = ObjectPool::Spawn(cell, list);
  EXPECT_EQ(b, a);
  EXPECT_EQ(b->transform()->localScale(), Vec3::One());
  EXPECT_EQ(b->GetComponent<Cell>()->enables, 2);  // woken again, not rebuilt
}

// With no pool for the badge, Spawn still copies it but keeps no record, so Recycle has nowhere to
// put the copy and destroys it. IsAlive can be asked straight after, since no frame has run to
// free the object.
TEST_F(ObjectPoolTest, SpawnWithoutAPoolGivesACopyThatRecycleDestroys) {
  GameObject* a = ObjectPool::Spawn(badge, list);
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(ObjectPool::IsSpawned(a));
  ObjectPool::Recycle(a);
  EXPECT_FALSE(a->IsAlive());
  EXPECT_TRUE(badge->IsAlive());
}

TEST_F(ObjectPoolTest, CreatingAPoolTwiceKeepsTheFirstAndCopiesStayInactive) {
  ObjectPool::CreatePool(cell, 3);
  // The second size is ignored: the count stays 3, neither 10 nor 13.
  ObjectPool::CreatePool(cell, 10);
  EXPECT_EQ(ObjectPool::CountPooled(cell), 3);
  EXPECT_TRUE(cell->activeSelf());  // the template's own state is restored
  Transform* poolT = ObjectPool::instance()->transform();
  ASSERT_EQ(poolT->childCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(poolT->GetChild(i)->gameObject()->activeSelf());
    // No wakes at all: OnEnable must not run while the pool is being filled, only when a copy is
    // spawned.
    EXPECT_EQ(poolT->GetChild(i)->gameObject()->GetComponent<Cell>()->enables, 0);
  }
}

TEST_F(ObjectPoolTest, RecycleAllOfOneTemplateLeavesOthersSpawned) {
  ObjectPool::CreatePool(cell, 0);
  ObjectPool::CreatePool(badge, 0);
  for (int i = 0; i < 3; ++i) ObjectPool::Spawn(cell, list);
  GameObject* b = ObjectPool::Spawn(badge, list);
  ObjectPool::RecycleAll(cell);
  EXPECT_EQ(ObjectPool::CountSpawned(cell), 0);
  EXPECT_EQ(ObjectPool::CountPooled(cell), 3);
  EXPECT_TRUE(ObjectPool::IsSpawned(b));
  // The three cells have gone back under the pool, which leaves the badge as the list's one child.
  EXPECT_EQ(list->childCount(), 1);
  ObjectPool::RecycleAll();
  EXPECT_EQ(ObjectPool::CountSpawned(badge), 0);
  EXPECT_EQ(list->childCount(), 0);
}

TEST_F(ObjectPoolTest, IdleCopiesDestroyedElsewhereAreSkipped) {
  ObjectPool::CreatePool(cell, 2);
  Transform* poolT = ObjectPool::instance()->transform();
  GameObject* first = poolT->GetChild(0)->gameObject();
  GameObject* second = poolT->GetChild(1)->gameObject();
  // No frame runs between this and the Spawn below, so the dead copy still exists in memory and
  // has to be passed over by its state.
  GameObject::Destroy(first);
  EXPECT_EQ(ObjectPool::Spawn(cell, list), second);
  app.Step();  // the destroyed copy is freed now
  // Of the two copies one is destroyed and one is in use, so the pool has run dry and must make a
  // new one.
  GameObject* fresh = ObjectPool::Spawn(cell, list);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, second);
  EXPECT_EQ(ObjectPool::CountSpawned(cell), 2);
}

TEST_F(ObjectPoolTest, SpawnedCopiesDestroyedElsewhereAreForgotten) {
  ObjectPool::CreatePool(cell, 0);
  GameObject* a = ObjectPool::Spawn(cell, list);
  GameObject::Destroy(a);
  app.Step();
  EXPECT_EQ(ObjectPool::CountSpawned(cell), 0);
  ObjectPool::RecycleAll();  // must not touch the freed copy
  EXPECT_EQ(ObjectPool::CountPooled(cell), 0);
}

TEST_F(ObjectPoolTest, StartupPoolsFollowTheirMode) {
  GameObject* host = GameObject::Create("Pools");
  // The host is put to sleep before the component is added, so the mode and the list are set by
  // the time the pool wakes.
  host->SetActive(false);
  auto* pool = host->AddComponent<ObjectPool>();
  pool->startupPoolMode = StartupPoolMode::Start;
  pool->startupPools = {{4, cell}};
  host->SetActive(true);  // wakes: not yet
  EXPECT_EQ(ObjectPool::instance(), pool);
  EXPECT_EQ(ObjectPool::CountPooled(cell), 0);
  app.Step();  // starts
  EXPECT_EQ(ObjectPool::CountPooled(cell), 4);
  ObjectPool::CreateStartupPools();  // once per pool
  // A second run would have made it 8.
  EXPECT_EQ(ObjectPool::CountPooled(cell), 4);
  EXPECT_TRUE(pool->startupPoolsCreated());
}

TEST_F(ObjectPoolTest, ExtensionsHandBackTheComponentOfTheCopy) {
  // The extensions take a component in place of its game object and return the matching component
  // on the copy.
  Cell* tmpl = cell->GetComponent<Cell>();
  ObjectPoolExtensions::CreatePool(tmpl, 1);
  Cell* spawned = ObjectPoolExtensions::Spawn(tmpl, list);
  ASSERT_NE(spawned, nullptr);
  EXPECT_NE(spawned, tmpl);
  EXPECT_TRUE(ObjectPoolExtensions::IsSpawned(spawned));
  EXPECT_EQ(ObjectPoolExtensions::CountSpawned(tmpl), 1);
  ObjectPoolExtensions::Recycle(spawned);
  EXPECT_EQ(ObjectPoolExtensions::CountPooled(tmpl), 1);
}

TEST_F(ObjectPoolTest, ClearChildReturnsPooledRowsAndDestroysTheRest) {
  ObjectPool::CreatePool(cell, 0);
  GameObject* row = ObjectPool::Spawn(cell, list);
  GameObject* stray = GameObject::Create("Stray", list);
  // The pooled row is recycled, so it lives on inactive, while the stray, unknown to the pool, is
  // destroyed. Both leave the list at once, without a frame in between.
  EXPECT_EQ(TransformExtend::ClearChild(list), list);
  EXPECT_EQ(list->childCount(), 0);
  EXPECT_TRUE(row->IsAlive());
  EXPECT_FALSE(row->activeSelf());
  EXPECT_FALSE(stray->IsAlive());
}

}  // namespace
}  // namespace tt
