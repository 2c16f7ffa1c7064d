/*
 * Drives an App frame by frame and checks which component hooks run, in what order and at which
 * moment. Most tests attach Recorders that append to the fixture's log, act on objects or call
 * Step, then compare the whole log, so an extra or missing hook fails as surely as a misplaced
 * one. Clearing the log partway drops the entries made during setup. The later tests cover copying
 * of objects, failing hooks, the clock, work posted from other threads and per-App statics.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "test_app.h"

namespace tt {
namespace {

using test::AppTest;

// Records every hook it receives, tagged with its name, into a shared log.
class Recorder : public Component {
 public:
  // The log is borrowed, not owned, so it has to outlive the component.
  Recorder(std::vector<std::string>* log, std::string tag) : _log(log), _tag(std::move(tag)) {}
  // Instantiate needs this to copy the component. The copy keeps the log pointer and the tag, so
  // its hooks land in the same log under the same name.
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
  void OnApplicationQuit() override { Note("Quit"); }

 private:
  void Note(const char* what) { _log->push_back(_tag + "." + what); }
  std::vector<std::string>* _log;
  std::string _tag;
};

using Log = std::vector<std::string>;

TEST_F(AppTest, HooksRunInLifecycleOrderAcrossFrames) {
  GameObject* obj = GameObject::Create("A");
  obj->AddComponent<Recorder>(&log, "a");
  // Awake and OnEnable run inside AddComponent, while Start waits for the first frame.
  EXPECT_EQ(log, (Log{"a.Awake", "a.OnEnable"}));
  app.Step();
  app.Step();
  obj->SetActive(false);
  // The object is already inactive here, so OnDisable has been sent and destruction must not send
  // it again.
  GameObject::Destroy(obj);
  app.Step();
  EXPECT_EQ(log, (Log{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate",
                      "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(AppTest, EveryNewcomerStartsBeforeAnyoneUpdates) {
  GameObject::Create("A")->AddComponent<Recorder>(&log, "a");
  GameObject::Create("B")->AddComponent<Recorder>(&log, "b");
  log.clear();
  app.Step();
  // Each phase finishes for both components before the next begins, so an Update can rely on the
  // other component's Start having run.
  EXPECT_EQ(log, (Log{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(AppTest, ActivationCascadesToChildrenAndWaitsForAnActiveParent) {
  GameObject* parent = GameObject::Create("P");
  // The parent is switched off before the child exists, so the child has never been awake when its
  // component is added.
  parent->SetActive(false);
  GameObject* child = GameObject::Create("C", parent->transform());
  child->AddComponent<Recorder>(&log, "c");
  EXPECT_TRUE(log.empty()) << "nothing wakes under an inactive parent";
  // activeSelf is the object's own flag, and activeInHierarchy also takes the parents into
  // account.
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());

  parent->SetActive(true);
  EXPECT_EQ(log, (Log{"c.Awake", "c.OnEnable"}));
  parent->SetActive(false);
  EXPECT_EQ(log.back(), "c.OnDisable");
  log.clear();
  app.Step();
  EXPECT_TRUE(log.empty()) << "an inactive subtree gets no updates";
}

TEST_F(AppTest, DisabledComponentSkipsUpdatesButObjectStaysActive) {
  GameObject* obj = GameObject::Create("A");
  auto* rec = obj->AddComponent<Recorder>(&log, "a");
  // Disabled before its first frame, the component has not had Start yet. Start is kept for the
  // first frame after it is enabled again, and does not run while it is off.
  rec->SetEnabled(false);
  log.clear();
  app.Step();
  EXPECT_TRUE(log.empty());
  rec->SetEnabled(true);
  app.Step();
  EXPECT_EQ(log, (Log{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(AppTest, DestroyIsDeferredButTheObjectCountsAsGoneAtOnce) {
  GameObject* obj = GameObject::Create("Doomed");
  GameObject::Create("Child", obj->transform())->AddComponent<Recorder>(&log, "child");
  WeakRef<GameObject> ref(obj);
  // One full frame first, so that Start and the first updates are out of the way before the log is
  // cleared.
  app.Step();
  log.clear();

  GameObject::Destroy(obj);
  EXPECT_FALSE(ref) << "weak references read null from the call on";
  EXPECT_EQ(GameObject::Find("Doomed"), nullptr);
  EXPECT_TRUE(log.empty()) << "hooks wait for the end of the frame";
  app.Step();
  // The recorder sits on the child, so these entries also show that destroying the parent takes
  // its children along.
  EXPECT_EQ(log, (Log{"child.OnDisable", "child.OnDestroy"})) << "no Update after Destroy";
  EXPECT_EQ(app.scenes().GetActiveScene()->rootCount(), 0);
}

TEST_F(AppTest, ComponentDestroyedDuringUpdateGetsNoLaterHooksThisFrame) {
  struct Killer : Component {
    Component* victim = nullptr;
    void Update() override { GameObject::Destroy(victim); }
  };
  GameObject* obj = GameObject::Create("A");
  auto* killer = obj->AddComponent<Killer>();
  // The order of adding matters: the killer updates first, so the victim is destroyed before its
  // own Update comes up. Its Start has already run, because the start phase comes before any
  // Update.
  killer->victim = obj->AddComponent<Recorder>(&log, "v");
  log.clear();
  app.Step();
  EXPECT_EQ(log, (Log{"v.Start", "v.OnDisable", "v.OnDestroy"}));
  // The object itself stays and loses only the one component.
  EXPECT_EQ(obj->GetComponent<Recorder>(), nullptr);
}

TEST_F(AppTest, ApplicationEventsReachEveryLiveComponent) {
  GameObject::Create("A")->AddComponent<Recorder>(&log, "a");
  GameObject* hidden = GameObject::Create("B");
  hidden->AddComponent<Recorder>(&log, "b");
  // Components on an inactive object get neither the pause nor the quit events, so nothing tagged
  // "b" may appear below.
  hidden->SetActive(false);
  log.clear();
  app.SendPause(true);
  app.SendPause(false);
  app.SendQuit();
  app.SendQuit();
  EXPECT_EQ(log, (Log{"a.Pause", "a.Resume", "a.Quit"})) << "quit is sent once";
}

TEST_F(AppTest, InstantiateCopiesTreeAndClonableComponents) {
  GameObject* tpl = GameObject::Create("Cell");
  tpl->transform()->SetLocalPosition({1, 2, 0});
  GameObject::Create("Label", tpl->transform())->AddComponent<Recorder>(&log, "label");
  GameObject* parent = GameObject::Create("List");
  log.clear();

  GameObject* copy = GameObject::Instantiate(tpl, parent->transform());
  EXPECT_EQ(copy->name(), "Cell");
  EXPECT_EQ(copy->transform()->parent(), parent->transform());
  // The local position is carried over unchanged under the new parent, not recomputed to keep a
  // world position.
  EXPECT_EQ(copy->transform()->localPosition(), (Vec3{1, 2, 0}));
  ASSERT_NE(copy->transform()->Find("Label"), nullptr);
  EXPECT_NE(copy->transform()->Find("Label")->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(log, (Log{"label.Awake", "label.OnEnable"})) << "the copy wakes once it is fully built";
}

TEST_F(AppTest, InstantiateUsesTheTemplatesBuilder) {
  GameObject* tpl = GameObject::Create("Row");
  // The builder receives the new copy, so the child it creates hangs under the copy and can be
  // found there.
  tpl->SetInstantiateBuilder([](GameObject& g) { GameObject::Create("Built", g.transform()); });
  GameObject* copy = GameObject::Instantiate(tpl);
  EXPECT_NE(copy->transform()->Find("Built"), nullptr);
}

TEST_F(AppTest, AFailingHookIsLoggedAndTheFrameGoesOn) {
  struct Thrower : Component {
    void Update() override { throw std::runtime_error("boom"); }
  };
  // Created before "Good", so its exception is thrown while the other component still waits for
  // its Update.
  GameObject::Create("Bad")->AddComponent<Thrower>();
  GameObject::Create("Good")->AddComponent<Recorder>(&log, "good");
  size_t errors = app.logger().errorCount();
  app.Step();
  EXPECT_GT(app.logger().errorCount(), errors);
  EXPECT_NE(std::find(log.begin(), log.end(), "good.Update"), log.end());
}

TEST_F(AppTest, TimeScaleFreezesGameTimeOnly) {
  app.time().timeScale = 0;
  // 60 frames of 1/60 s make one second of unscaled and real time, while scaled time stays at
  // zero. Frames are still counted.
  app.RunFrames(60);
  EXPECT_EQ(Time::time(), 0);
  EXPECT_EQ(Time::deltaTime(), 0);
  EXPECT_NEAR(Time::unscaledTime(), 1.0, 1e-9);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0, 1e-9);
  EXPECT_EQ(Time::frameCount(), 60);
}

// A plain TEST, because this App needs its own config in place of the fixture's fixed step.
TEST(AppClock, RealTimeDriverFollowsTheInjectedClockAndCapsLongFrames) {
  auto clock = std::make_shared<ManualClock>();
  AppConfig c = test::TestConfig("clock");
  // With a step of zero the App measures each frame on the injected clock.
  c.fixedStep = 0;
  c.clock = clock;
  App app(c);
  clock->Advance(0.25);
  app.Step();
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.25f);
  clock->Advance(5.0);  // a stall
  app.Step();
  // The cap applies to the frame's delta only. Real time still counts the whole stall: 0.25 + 5.0
  // = 5.25.
  EXPECT_FLOAT_EQ(Time::deltaTime(), app.time().maximumDeltaTime);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 5.25, 1e-9);
}

TEST_F(AppTest, MainThreadQueueRunsWorkFromOtherThreadsInOrder) {
  std::vector<int> order;
  std::thread worker([&] {
    app.PostToMainThread([&] { order.push_back(1); });
    app.PostToMainThread([&] { order.push_back(2); });
  });
  // Joining first means both items are queued and the worker no longer runs, so the empty check
  // shows that posting does not execute the work.
  worker.join();
  EXPECT_TRUE(order.empty());
  app.Step();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(AppTest, StaticsAreFreshPerApp) {
  struct Counter { int n = 0; };
  app.Statics<Counter>().n = 5;
  {
    // The inner App is the current one while it lives. When its scope ends the outer App is
    // current again, with its own Counter still at 5.
    App inner(test::TestConfig("inner"));
    EXPECT_EQ(App::Current().Statics<Counter>().n, 0);
  }
  EXPECT_EQ(App::Current().Statics<Counter>().n, 5);
}

}  // namespace
}  // namespace tt
