/*
 * Exercises the life cycle of a component singleton: creation on first use, rejection of a
 * duplicate, refusal to return after destruction, and a clean start for the next App. The fixture
 * tests share a running app and collect its warnings, while the last test builds its own two apps
 * in sequence. Destruction takes effect in two stages, so several checks are made both before and
 * after app.Step().
 */
#include "game/util/lazy_singleton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "tests/engine/core/test_app.h"

namespace tt {
namespace {

class Jukebox : public LazySingleton<Jukebox> {
 public:
  int plays = 0;
};

class LazySingletonTest : public test::AppTest {
 protected:
  void SetUp() override {
    // The listener captures this and fills warnings as lines are logged, so a test can count how
    // often Instance() complained.
    app.logger().AddListener([this](const LogLine& l) {
      if (l.level == LogLevel::Warning) warnings.push_back(l.text);
    });
  }
  std::vector<std::string> warnings;
};

TEST_F(LazySingletonTest, FirstUseMakesOneObjectNamedAfterTheType) {
  Jukebox* j = Jukebox::Instance();
  ASSERT_NE(j, nullptr);
  EXPECT_EQ(j->gameObject()->name(), "Jukebox");
  EXPECT_EQ(Jukebox::Instance(), j);
  // It survives scene changes, so a scene unload never kills the bus for the rest of the run.
  EXPECT_EQ(j->gameObject()->scene(), app.scenes().dontDestroyOnLoadScene());
}

TEST_F(LazySingletonTest, ASecondComponentRemovesItself) {
  Jukebox* first = GameObject::Create("A")->AddComponent<Jukebox>();
  GameObject* other = GameObject::Create("B");
  Jukebox* second = other->AddComponent<Jukebox>();
  EXPECT_EQ(Jukebox::Instance(), first);
  // The duplicate counts as dead at once, but the check that it has left its object comes after
  // the next Step.
  EXPECT_FALSE(second->IsAlive());
  app.Step();
  EXPECT_EQ(other->GetComponent<Jukebox>(), nullptr);
  EXPECT_TRUE(other->IsAlive());  // only the component goes
  EXPECT_EQ(Jukebox::Instance(), first);
}

TEST_F(LazySingletonTest, AfterTheInstanceIsDestroyedInstanceWarnsAndReturnsNull) {
  Jukebox* j = Jukebox::Instance();
  EXPECT_EQ(Jukebox::Existing(), j);
  GameObject::Destroy(j->gameObject());
  EXPECT_EQ(Jukebox::Existing(), nullptr);
  EXPECT_EQ(Jukebox::Instance(), nullptr);  // same frame: already counts as gone
  app.Step();
  EXPECT_EQ(Jukebox::Instance(), nullptr);
  EXPECT_TRUE(Jukebox::singletonDestroyed());
  // The two Instance() calls after the destroy, one before the Step and one after, each log a
  // warning. Existing() also returned null but logged nothing, so it suits a quiet check.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], "[Singleton] Singleton was already destroyed by quiting game. Returning null");
  // A late component during shutdown does not bring it back either.
  GameObject* late = GameObject::Create("Late");
  late->AddComponent<Jukebox>();
  app.Step();
  EXPECT_EQ(late->GetComponent<Jukebox>(), nullptr);
}

TEST(LazySingletonFreshApp, EachGameStartsWithoutTheLastOnesInstance) {
  {
    // The inner scope destroys the first App before the second is built. The value 5 marks the old
    // object, so reading 0 later proves that a new one was made.
    App first(test::TestConfig("LazySingletonFirst"));
    Jukebox::Instance()->plays = 5;
  }
  App second(test::TestConfig("LazySingletonSecond"));
  ASSERT_NE(Jukebox::Instance(), nullptr);
  EXPECT_EQ(Jukebox::Instance()->plays, 0);
}

}  // namespace
}  // namespace tt
