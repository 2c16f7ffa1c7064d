/*
 * Checks that events and weak references stay correct when subscribers change during a raise or
 * when the object or component they are tied to is destroyed.
 */
#include <gtest/gtest.h>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "test_app.h"

namespace tt {
namespace {

using test::AppTest;

TEST(EventTest, HandlersMayUnsubscribeAndSubscribeDuringARaise) {
  Event<int> e;
  std::vector<std::string> calls;
  // Captured by reference, since the first handler is subscribed before this id is known.
  SubscriptionId second = 0;
  e.Subscribe([&](int v) {
    calls.push_back("first " + std::to_string(v));
    e.Unsubscribe(second);
    e.Subscribe([&](int) { calls.push_back("late"); });
  });
  second = e.Subscribe([&](int v) { calls.push_back("second " + std::to_string(v)); });
  e.Raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1"})) << "a raise works on a snapshot";
  calls.clear();
  // Only the handler added by the first raise answers; the one added now waits for another raise.
  e.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "late"}));
}

TEST_F(AppTest, HandlerBoundToADestroyedObjectIsSkipped) {
  Event<> changed;
  GameObject* owner = GameObject::Create("Owner");
  int calls = 0;
  changed.Subscribe(owner, [&] { ++calls; });
  changed.Raise();
  GameObject::Destroy(owner);
  // No step has run since Destroy, so the handler must be skipped at once.
  changed.Raise();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(changed.count(), 0u);
}

TEST_F(AppTest, WeakRefTurnsNullWhenItsComponentGoes) {
  struct C : Component {};
  GameObject* obj = GameObject::Create("A");
  WeakRef<C> ref(obj->AddComponent<C>());
  WeakRef<Component> base = ref;
  EXPECT_TRUE(ref);
  GameObject::Destroy(ref.get());
  EXPECT_FALSE(ref);
  EXPECT_FALSE(base);
  app.Step();
  EXPECT_EQ(obj->components().size(), 1u) << "only the transform is left";
}

}  // namespace
}  // namespace tt
