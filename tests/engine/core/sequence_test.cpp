/*
 * Runs coroutine sequences on a component and checks in which frame each wait ends. A sequence
 * runs up to its first wait inside StartSequence, and after that only App steps move it on. The
 * sequences report through pointers to the test's own variables, so these must stay alive while a
 * sequence can still resume. Other tests stop sequences by handle, by deactivating or destroying
 * the owner, or from within.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "test_app.h"

namespace tt {
namespace {

using test::AppTest;

// An empty component, since a sequence needs one to be started on.
struct Host : Component {};

Sequence Steps(std::vector<std::string>* log) {
  log->push_back("begin");
  co_await WaitFrame{};
  log->push_back("frame " + std::to_string(Time::frameCount()));
  co_await WaitSeconds{0.5};
  log->push_back("seconds " + std::to_string(Time::frameCount()));
  co_await WaitEndOfFrame{};
  log->push_back("end of frame");
}

TEST_F(AppTest, SequenceRunsAtOnceThenWaitsFramesAndSeconds) {
  // This local log hides the fixture's member of the same name.
  std::vector<std::string> log;
  auto* host = GameObject::Create("H")->AddComponent<Host>();
  SequenceHandle h = host->StartSequence(Steps(&log));
  EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
  app.Step();
  EXPECT_EQ(log.back(), "frame 1");
  app.RunFrames(29);
  // The wait begins in frame 1 and lasts 0.5 s, or 30 frames of 1/60 s. Frame 30 is one too early
  // and frame 31 ends it.
  EXPECT_EQ(log.back(), "frame 1") << "half a second is 30 frames";
  app.Step();
  // The end-of-frame wait finishes within the same step as the seconds wait, so this one call adds
  // two entries.
  EXPECT_EQ(log.back(), "end of frame");
  EXPECT_EQ(log[2], "seconds 31");
  EXPECT_FALSE(h.IsRunning());
}

Sequence Forever(int* ticks) {
  for (;;) {
    // Counts before it waits: once when started and once per frame, so three frames give 1 + 3 =
    // 4.
    ++*ticks;
    co_await WaitFrame{};
  }
}

TEST_F(AppTest, SequenceStopsWhenItsComponentIsDisabledOrDestroyed) {
  int a = 0, b = 0;
  GameObject* objA = GameObject::Create("A");
  auto* hostA = objA->AddComponent<Host>();
  auto* hostB = GameObject::Create("B")->AddComponent<Host>();
  SequenceHandle ha = hostA->StartSequence(Forever(&a));
  SequenceHandle hb = hostB->StartSequence(Forever(&b));
  app.RunFrames(3);
  EXPECT_EQ(a, 4);
  objA->SetActive(false);
  GameObject::Destroy(hostB->gameObject());
  app.RunFrames(3);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 4);
  EXPECT_FALSE(ha.IsRunning());
  EXPECT_FALSE(hb.IsRunning());
  objA->SetActive(true);
  app.RunFrames(2);
  EXPECT_EQ(a, 4) << "a stopped sequence does not come back";
}

TEST_F(AppTest, SequenceCanBeStoppedByHandleAndOnInactiveObjectsDoesNotStart) {
  int n = 0;
  auto* host = GameObject::Create("A")->AddComponent<Host>();
  SequenceHandle h = host->StartSequence(Forever(&n));
  h.Stop();
  app.RunFrames(2);
  // The one tick is from the part that ran inside StartSequence, before Stop was called.
  EXPECT_EQ(n, 1);
  host->gameObject()->SetActive(false);
  int m = 0;
  // The handle tests false and the body is not entered at all, not even up to its first wait.
  EXPECT_FALSE(host->StartSequence(Forever(&m)));
  EXPECT_EQ(m, 0);
}

Sequence Child(std::vector<std::string>* log) {
  log->push_back("child start");
  co_await WaitFrame{};
  co_await WaitFrame{};
  log->push_back("child end");
}

Sequence Parent(std::vector<std::string>* log, bool* flag) {
  // The awaited child starts at once and the parent goes on only after it has finished, so "child
  // start" is logged before any frame has run.
  co_await Child(log);
  log->push_back("parent after child");
  co_await WaitUntil{[flag] { return *flag; }};
  log->push_back("condition met");
  // The flag is still true when this is reached, so the sequence waits here until the test clears
  // it.
  co_await WaitWhile{[flag] { return *flag; }};
  log->push_back("while ended");
}

TEST_F(AppTest, SequenceAwaitsNestedSequencesAndConditions) {
  std::vector<std::string> log;
  bool flag = false;
  auto* host = GameObject::Create("A")->AddComponent<Host>();
  host->StartSequence(Parent(&log, &flag));
  EXPECT_EQ(log, (std::vector<std::string>{"child start"}));
  app.RunFrames(3);
  EXPECT_EQ(log.back(), "parent after child");
  app.RunFrames(3);
  EXPECT_EQ(log.back(), "parent after child");
  flag = true;
  app.Step();
  EXPECT_EQ(log.back(), "condition met");
  flag = false;
  app.Step();
  EXPECT_EQ(log.back(), "while ended");
}

Sequence RealWait(bool* done) {
  co_await WaitRealSeconds{0.25};
  *done = true;
}
Sequence GameWait(bool* done) {
  co_await WaitSeconds{0.25};
  *done = true;
}

TEST_F(AppTest, RealSecondsRunWhileGameTimeIsFrozen) {
  bool real = false, game = false;
  auto* host = GameObject::Create("A")->AddComponent<Host>();
  app.time().timeScale = 0;
  host->StartSequence(RealWait(&real));
  host->StartSequence(GameWait(&game));
  // Twenty frames are a third of a second, enough for the 0.25 s wait in real time. The scaled
  // wait has not moved and still needs its 15 frames after the scale is restored.
  app.RunFrames(20);
  EXPECT_TRUE(real);
  EXPECT_FALSE(game);
  app.time().timeScale = 1;
  app.RunFrames(20);
  EXPECT_TRUE(game);
}

Sequence StopsItself(GameObject* obj, int* after) {
  co_await WaitFrame{};
  obj->SetActive(false);
  ++*after;  // runs: the sequence ends at its next wait
  co_await WaitFrame{};
  ++*after;
}

TEST_F(AppTest, SequenceThatDisablesItsOwnObjectEndsSafely) {
  int after = 0;
  GameObject* obj = GameObject::Create("A");
  obj->AddComponent<Host>()->StartSequence(StopsItself(obj, &after));
  app.RunFrames(4);
  // Only the increment before the next wait ran; the one after it is not reached.
  EXPECT_EQ(after, 1);
}

}  // namespace
}  // namespace tt
