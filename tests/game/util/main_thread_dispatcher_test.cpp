/*
 * Tests a queue that lets other threads hand work to the main thread, which runs it when
 * app.Step() advances a frame. Enqueue only stores the action, so tests post, join their workers,
 * step the app and then read the log. The cases cover ordering, posting from inside an action,
 * concurrent posting, exceptions, queued coroutines and a second dispatcher.
 */
#include "game/util/main_thread_dispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/game_object.h"
#include "tests/engine/core/test_app.h"

namespace tt {
namespace {

class MainThreadDispatcherTest : public test::AppTest {
 protected:
  MainThreadDispatcher* AddDispatcher() {
    return GameObject::Create("MainThreadDispatcher")->AddComponent<MainThreadDispatcher>();
  }
  // Updates see what the dispatcher phase of the same frame ran.
  class UpdateWatcher : public Component {
   public:
    // The log is borrowed and must outlive the component, which writes to it on each Update.
    explicit UpdateWatcher(std::vector<std::string>* log) : _log(log) {}
   protected:
    void Update() override { _log->push_back("update"); }
   private:
    std::vector<std::string>* _log;
  };
};

TEST_F(MainThreadDispatcherTest, WithoutADispatcherInstanceThrowsAndExistsIsFalse) {
  EXPECT_FALSE(MainThreadDispatcher::Exists());
  EXPECT_THROW(MainThreadDispatcher::Instance(), MainThreadDispatcherMissing);
  GameObject* obj = AddDispatcher()->gameObject();
  EXPECT_TRUE(MainThreadDispatcher::Exists());
  GameObject::Destroy(obj);
  app.Step();
  EXPECT_FALSE(MainThreadDispatcher::Exists());
}

TEST_F(MainThreadDispatcherTest, WorkFromABackgroundThreadRunsInOrderBeforeTheNextUpdates) {
  AddDispatcher();
  GameObject::Create("Watcher")->AddComponent<UpdateWatcher>(&log);
  // This frame lets the watcher log an update before the log is cleared, so the later expectation
  // covers exactly one frame.
  app.Step();
  log.clear();
  std::thread::id ranOn;
  std::thread worker([&] {
    MainThreadDispatcher::Instance().Enqueue([&] {
      ranOn = std::this_thread::get_id();
      log.push_back("first");
    });
    MainThreadDispatcher::Instance().Enqueue([&] { log.push_back("second"); });
  });
  // Joining first guarantees that both actions are queued before the Step and that the main thread
  // reads the log without a race.
  worker.join();
  EXPECT_TRUE(log.empty());
  app.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "update"}));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(MainThreadDispatcherTest, WorkQueuedWhileDrainingRunsInTheSameDrain) {
  auto* d = AddDispatcher();
  d->Enqueue([&] {
    log.push_back("outer");
    MainThreadDispatcher::Instance().Enqueue([&] { log.push_back("inner"); });
  });
  d->Enqueue([&] { log.push_back("after"); });
  app.Step();
  // "inner" is posted while "outer" runs, when "after" is already waiting, so it goes to the back
  // of the queue yet still runs within this one Step.
  EXPECT_EQ(log, (std::vector<std::string>{"outer", "after", "inner"}));
  EXPECT_EQ(MainThreadDispatcher::pendingCount(), 0u);
}

TEST_F(MainThreadDispatcherTest, ManyThreadsKeepEachThreadsOrderAndLoseNothing) {
  AddDispatcher();
  constexpr int kThreads = 4, kEach = 500;
  // No lock is needed, because the workers only post and the vectors are filled by the actions,
  // which run on the main thread during Step.
  std::vector<std::vector<int>> seen(kThreads);
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&, t] {
      // Copying t and i matters: the action may run after the loop has moved on or the worker has
      // ended. seen outlives both, so a reference is enough.
      for (int i = 0; i < kEach; ++i) MainThreadDispatcher::Instance().Enqueue([&, t, i] { seen[t].push_back(i); });
    });
  // The main thread keeps draining while the workers post.
  for (int frames = 0; frames < 3; ++frames) app.Step();
  for (auto& w : workers) w.join();
  // Items posted after the third frame may still be waiting. With all workers joined, this Step
  // drains the rest, giving 500 entries per thread.
  app.Step();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kEach));
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(seen[t][i], i);
  }
}

TEST_F(MainThreadDispatcherTest, AFailingActionIsLoggedAndTheRestStillRun) {
  auto* d = AddDispatcher();
  std::vector<std::string> errors;
  app.logger().AddListener([&](const LogLine& l) {
    if (l.level == LogLevel::Error) errors.push_back(l.text);
  });
  // The throwing action goes first, so "ran" in the log shows that the exception did not end the
  // drain.
  d->Enqueue([] { throw std::runtime_error("sdk callback broke"); });
  d->Enqueue([&] { log.push_back("ran"); });
  app.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"ran"}));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("sdk callback broke"), std::string::npos);
}

// The coroutine keeps only the pointer, so the log must live until the second step has run.
Sequence TwoSteps(std::vector<std::string>* log) {
  log->push_back("seq start");
  co_await WaitFrame{};
  log->push_back("seq next frame");
}

TEST_F(MainThreadDispatcherTest, QueuedSequenceStartsOnTheDispatcher) {
  auto* d = AddDispatcher();
  std::thread worker([&] { MainThreadDispatcher::Instance().Enqueue(TwoSteps(&log)); });
  worker.join();
  app.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"seq start"}));
  // WaitFrame suspends the sequence after "seq start", so the second entry needs another frame.
  app.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"seq start", "seq next frame"}));
  (void)d;
}

TEST_F(MainThreadDispatcherTest, SecondDispatcherLeavesTheFirstInChargeAndDrainsNothingTwice) {
  auto* first = AddDispatcher();
  AddDispatcher();
  EXPECT_EQ(&MainThreadDispatcher::Instance(), first);
  int runs = 0;
  // Both dispatchers are live during the Step, so a count of 1 shows that the action was not run
  // once for each.
  first->Enqueue([&] { ++runs; });
  app.Step();
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace tt
