/*
 * Posts events on the bus and compares a shared log of strings with the expected one, so that
 * delivery order, callback identity, payloads and lifetimes show up as text. Ear components made
 * by MakeEar append to the fixture's log when they are called, so the sequence of entries is the
 * sequence of delivery. Tests that must act in the middle of a post register a lambda with a null
 * target instead. ListenerCount separates an entry with no callbacks (0) from no entry at all
 * (-1).
 */
#include "game/bus/event_dispatcher.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "game/bus/event_dispatcher_extension.h"
#include "tests/engine/core/test_app.h"

namespace tt {
namespace {

using Calls = std::vector<std::string>;

// A listener component that writes what it hears into a shared log.
class Ear : public Component {
 public:
  Ear(Calls* calls, std::string tag) : _calls(calls), _tag(std::move(tag)) {}
  void OnHear(const EventParam& p) {
    // The suffix encodes the payload's kind as well as its value: tag "a" with int 4 logs "a:4",
    // with no payload "a:none". A payload of another kind leaves the bare tag.
    std::string what = _tag;
    if (p.IsEmpty()) what += ":none";
    else if (auto* i = p.TryGet<int>()) what += ":" + std::to_string(*i);
    else if (auto* f = p.TryGet<float>()) what += ":f" + std::to_string(static_cast<int>(*f * 10));
    _calls->push_back(what);
  }
  // Takes no parameter although events may carry one, so a post of 4 still logs just the ping.
  void OnPing() { _calls->push_back(_tag + ":ping"); }

 private:
  // Borrowed from the fixture, and dereferenced only when a callback runs.
  Calls* _calls;
  std::string _tag;
};

class EventDispatcherTest : public test::AppTest {
 protected:
  Ear* MakeEar(const std::string& tag) { return GameObject::Create(tag)->AddComponent<Ear>(&calls, tag); }
  // Looks the instance up on each call and dereferences it unchecked, so it needs a living bus.
  // The last test destroys the bus and from then on uses the free functions.
  EventDispatcher& bus() { return *EventDispatcher::Instance(); }
  Calls calls;
};

constexpr auto kEvt = EventID::OnPassLevel;

TEST_F(EventDispatcherTest, SameCallbackTwiceIsCalledTwiceAndOneRemovalLeavesOne) {
  Ear* a = MakeEar("a");
  bus().RegisterListener(kEvt, Callback::Of(a, &Ear::OnHear));
  bus().RegisterListener(kEvt, Callback::Of(a, &Ear::OnHear));
  bus().PostEvent(kEvt);
  EXPECT_EQ(calls, (Calls{"a:none", "a:none"}));
  calls.clear();
  // A callback rebuilt from the same target and method matches the registered one.
  bus().RemoveListener(kEvt, Callback::Of(a, &Ear::OnHear));
  // Registrations are counted, not merged: two were made and one removed, so one call remains.
  // Code that registers twice must also remove twice.
  bus().PostEvent(kEvt);
  EXPECT_EQ(calls, (Calls{"a:none"}));
}

TEST_F(EventDispatcherTest, IdentityIsTargetAndMethod) {
  Ear* a = MakeEar("a");
  Ear* b = MakeEar("b");
  bus().RegisterListener(kEvt, Callback::Of(a, &Ear::OnHear));
  bus().RegisterListener(kEvt, Callback::Of(a, &Ear::OnPing));
  bus().RegisterListener(kEvt, Callback::Of(b, &Ear::OnHear));
  bus().RemoveListener(kEvt, Callback::Of(b, &Ear::OnPing));  // nobody registered that: no-op
  bus().RemoveListener(kEvt, Callback::Of(a, &Ear::OnHear));
  // What is left is a's OnPing and b's OnHear, in registration order. The removal of b with OnPing
  // must not have touched either, though each shares one half of that pair.
  bus().PostEvent(kEvt, 4);
  EXPECT_EQ(calls, (Calls{"a:ping", "b:4"}));
}

TEST_F(EventDispatcherTest, RemovingTheLastCallbackLeavesAnEmptyEntryUntilTheNextPost) {
  Ear* a = MakeEar("a");
  bus().RegisterListener(kEvt, Callback::Of(a, &Ear::OnHear));
  bus().RemoveListener(kEvt, Callback::Of(a, &Ear::OnHear));
  // The entry outlives its last callback with an empty list. The next post finds it empty and
  // drops it, which turns the count from 0 into -1.
  EXPECT_EQ(bus().ListenerCount(kEvt), 0);
  bus().PostEvent(kEvt);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(bus().ListenerCount(kEvt), -1);
}

TEST_F(EventDispatcherTest, EarlyThenNormalThenLateWhateverTheRegistrationOrder) {
  Ear* late = MakeEar("late");
  Ear* normal = MakeEar("normal");
  Ear* early = MakeEar("early");
  bus().RegisterListener(kEvt, Callback::Of(late, &Ear::OnHear), DispatcherType::Late);
  bus().RegisterListener(kEvt, Callback::Of(normal, &Ear::OnHear), DispatcherType::Normal);
  bus().RegisterListener(kEvt, Callback::Of(early, &Ear::OnHear), DispatcherType::Early);
  bus().PostEvent(kEvt, 1);
  EXPECT_EQ(calls, (Calls{"early:1", "normal:1", "late:1"}));
}

TEST_F(EventDispatcherTest, UnknownDispatcherTypeRegistersNothing) {
  Ear* a = MakeEar("a");
  // The value 3 equals none of the three types looped over below. A count of -1 in each table
  // proves that no entry was created, which silence alone would not.
  bus().RegisterListener(kEvt, Callback::Of(a, &Ear::OnHear), static_cast<DispatcherType>(3));
  bus().PostEvent(kEvt);
  EXPECT_TRUE(calls.empty());
  for (auto t : {DispatcherType::Early, DispatcherType::Normal, DispatcherType::Late})
    EXPECT_EQ(bus().ListenerCount(kEvt, t), -1);
}

TEST_F(EventDispatcherTest, PostsDeliverTheListAsItWasWhenDeliveryBegan) {
  Ear* b = MakeEar("b");
  Ear* c = MakeEar("c");
  // a removes b and registers c mid-post: b is still called this time, c only from the next post.
  auto a = Callback::Bind(nullptr, [&](const EventParam&) {
    calls.push_back("a");
    bus().RemoveListener(kEvt, Callback::Of(b, &Ear::OnHear));
    bus().RegisterListener(kEvt, Callback::Of(c, &Ear::OnHear));
  });
  bus().RegisterListener(kEvt, a);
  bus().RegisterListener(kEvt, Callback::Of(b, &Ear::OnHear));
  bus().PostEvent(kEvt, 1);
  EXPECT_EQ(calls, (Calls{"a", "b:1"}));
  calls.clear();
  // The lambda has no method to rebuild a callback from, so the stored object a is what identifies
  // it. Left registered, it would run again in the second post and register c once more.
  bus().RemoveListener(kEvt, a);
  bus().PostEvent(kEvt, 2);
  EXPECT_EQ(calls, (Calls{"c:2"}));
}

TEST_F(EventDispatcherTest, LaterTablesOfTheSamePostSeeChangesMadeByEarlierOnes) {
  Ear* late = MakeEar("late");
  bus().RegisterListener(kEvt, Callback::Bind(nullptr, [&](const EventParam&) {
    calls.push_back("early");
    bus().RegisterListener(kEvt, Callback::Of(late, &Ear::OnHear), DispatcherType::Late);
  }), DispatcherType::Early);
  // The snapshot is taken per table, not per post: the Late list is read after the Early callbacks
  // have run, so a listener added there still hears this same post.
  bus().PostEvent(kEvt, 7);
  EXPECT_EQ(calls, (Calls{"early", "late:7"}));
}

TEST_F(EventDispatcherTest, NestedPostIsDeliveredCompletelyBeforeTheOuterGoesOn) {
  Ear* b = MakeEar("b");
  Ear* inner = MakeEar("inner");
  bus().RegisterListener(kEvt, Callback::Bind(nullptr, [&](const EventParam&) {
    calls.push_back("a");
    bus().PostEvent(EventID::OnPrologueDone, 9);
  }));
  bus().RegisterListener(kEvt, Callback::Of(b, &Ear::OnHear));
  bus().RegisterListener(EventID::OnPrologueDone, Callback::Of(inner, &Ear::OnHear));
  // The inner post runs synchronously inside the first callback, so "inner:9" lands before b gets
  // the outer payload 1.
  bus().PostEvent(kEvt, 1);
  EXPECT_EQ(calls, (Calls{"a", "inner:9", "b:1"}));
}

TEST_F(EventDispatcherTest, PayloadsKeepTheirKindAndAbsentIsNotZero) {
  Ear* a = MakeEar("a");
  bus().RegisterListener(EventID::OnSelectLevel, Callback::Of(a, &Ear::OnHear));
  bus().PostEvent(EventID::OnSelectLevel, 0);
  bus().PostEvent(EventID::OnSelectLevel);
  // Ear logs floats times ten, so 0.5 becomes "f5" and cannot be mistaken for an int entry.
  bus().PostEvent(EventID::OnSelectLevel, 0.5f);
  EXPECT_EQ(calls, (Calls{"a:0", "a:none", "a:f5"}));

  struct Reward { int coins; };
  EventParam p = Reward{30};
  EXPECT_EQ(p.As<Reward>().coins, 30);
  // A mismatched type gives null from TryGet but an exception from As, so As suits callers that
  // know the payload's type.
  EXPECT_EQ(p.TryGet<int>(), nullptr);
  EXPECT_THROW(p.As<int>(), std::bad_any_cast);
  EXPECT_EQ(EventParam{}.ValueOr(-1), -1);
  // A string literal is stored as std::string, so it must be read back as that type and not as
  // const char*.
  EXPECT_EQ(EventParam("sfx_win").As<std::string>(), "sfx_win");
}

TEST_F(EventDispatcherTest, CallbackOfADestroyedTargetIsSkippedAndDropped) {
  Ear* a = MakeEar("a");
  Ear* b = MakeEar("b");
  bus().RegisterListener(kEvt, Callback::Of(a, &Ear::OnHear));
  bus().RegisterListener(kEvt, Callback::Of(b, &Ear::OnHear));
  // The bus has to notice the destruction before the memory is released, since the first post
  // comes in the same frame.
  GameObject::Destroy(a->gameObject());
  bus().PostEvent(kEvt, 1);  // same frame: gone already
  app.Step();                // and after its memory is freed
  bus().PostEvent(kEvt, 2);
  EXPECT_EQ(calls, (Calls{"b:1", "b:2"}));
  EXPECT_EQ(bus().ListenerCount(kEvt), 1);
}

TEST_F(EventDispatcherTest, AFailingCallbackEndsThePostAndReachesThePoster) {
  Ear* late = MakeEar("late");
  bus().RegisterListener(kEvt, Callback::Bind(nullptr, [](const EventParam&) { throw std::runtime_error("boom"); }));
  bus().RegisterListener(kEvt, Callback::Of(late, &Ear::OnHear), DispatcherType::Late);
  // The Late table would have been next, so the empty log shows that the exception left PostEvent
  // at once.
  EXPECT_THROW(bus().PostEvent(kEvt), std::runtime_error);
  EXPECT_TRUE(calls.empty());
}

TEST_F(EventDispatcherTest, ExtensionsForwardAndRemovalIsSkippedAfterShutdown) {
  Ear* a = MakeEar("a");
  RegisterListener(a, EventID::OnSoundChange, Callback::Of(a, &Ear::OnHear));
  PostEvent(a, EventID::OnSoundChange, 1);
  PostEvent(a, EventID::OnSoundChange);
  EXPECT_EQ(calls, (Calls{"a:1", "a:none"}));

  GameObject::Destroy(EventDispatcher::Instance()->gameObject());
  app.Step();
  std::vector<std::string> warnings;
  // Attached after the bus is gone, so the count covers just the two calls that follow.
  app.logger().AddListener([&](const LogLine& l) {
    if (l.level == LogLevel::Warning) warnings.push_back(l.text);
  });
  RemoveListener(a, EventID::OnSoundChange, Callback::Of(a, &Ear::OnHear));  // silently skipped
  EXPECT_TRUE(warnings.empty());
  PostEvent(a, EventID::OnSoundChange, 2);  // the bus is gone for good: warned, nothing delivered
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
}  // namespace tt
