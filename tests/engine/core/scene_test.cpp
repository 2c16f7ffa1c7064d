/*
 * Loads and unloads scenes from a build list of three and checks what exists afterwards. SetUp
 * registers a builder function for each scene and loads the first, so each test begins with
 * "1_Main" active. Asynchronous operations advance only when the App steps, which is why tests run
 * frames before they look at isDone or at the objects.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "test_app.h"

namespace tt {
namespace {

using test::AppTest;

class SceneTest : public AppTest {
 protected:
  void SetUp() override {
    app.scenes().AddToBuildList("1_Main", [](Scene&) {
      // This object has to outlive its scene, whereas MainRoot goes when "1_Main" is replaced.
      GameObject::DontDestroyOnLoad(GameObject::Create("Managers"));
      GameObject::Create("MainRoot");
    });
    app.scenes().AddToBuildList("2_Idle", [](Scene&) { GameObject::Create("Home"); });
    app.scenes().AddToBuildList("3_Battle", [](Scene&) { GameObject::Create("Level"); });
    // Scenes are numbered in the order they were added, so 0 is "1_Main".
    app.scenes().LoadScene(0);
  }
};

TEST_F(SceneTest, AdditiveLoadIsPolledAndAnnounced) {
  app.scenes().sceneLoaded.Subscribe([this](Scene* s, LoadSceneMode) { log.push_back(s->name()); });
  auto op = app.scenes().LoadSceneAsync("2_Idle");
  ASSERT_NE(op, nullptr);
  EXPECT_FALSE(op->isDone());
  app.Step();
  EXPECT_FALSE(op->isDone()) << "a load takes more than one frame";
  app.Step();
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(log, (std::vector<std::string>{"2_Idle"}));
  EXPECT_EQ(app.scenes().sceneCount(), 2);
  EXPECT_EQ(app.scenes().GetActiveScene()->name(), "1_Main") << "additive loads leave the active scene";
  EXPECT_NE(GameObject::Find("Home"), nullptr);
  EXPECT_EQ(GameObject::Find("Home")->scene()->name(), "2_Idle");
}

TEST_F(SceneTest, UnloadDestroysItsObjectsAndAnnouncesIt) {
  auto op = app.scenes().LoadSceneAsync(2);
  app.RunFrames(2);
  ASSERT_TRUE(op->isDone());
  // Taken while the object is alive, so that it can show the unload destroyed it.
  WeakRef<GameObject> level(GameObject::Find("Level"));
  app.scenes().sceneUnloaded.Subscribe([this](Scene* s) { log.push_back(s->name()); });
  auto un = app.scenes().UnloadSceneAsync("3_Battle");
  ASSERT_NE(un, nullptr);
  app.RunFrames(2);
  EXPECT_TRUE(un->isDone());
  EXPECT_EQ(log, (std::vector<std::string>{"3_Battle"}));
  EXPECT_FALSE(level);
  EXPECT_EQ(app.scenes().GetSceneByName("3_Battle"), nullptr);
}

TEST_F(SceneTest, UnknownSceneFailsToStart) {
  EXPECT_EQ(app.scenes().LoadSceneAsync("9_Nowhere"), nullptr);
  // Beyond the three entries of the build list.
  EXPECT_EQ(app.scenes().LoadSceneAsync(42), nullptr);
  EXPECT_EQ(app.scenes().UnloadSceneAsync("2_Idle"), nullptr) << "not loaded";
}

TEST_F(SceneTest, SingleLoadKeepsOnlySurvivingObjects) {
  app.scenes().LoadSceneAsync("2_Idle", LoadSceneMode::Single);
  app.RunFrames(2);
  EXPECT_EQ(GameObject::Find("MainRoot"), nullptr);
  EXPECT_NE(GameObject::Find("Managers"), nullptr);
  // The surviving Managers object does not keep its old scene in the count.
  EXPECT_EQ(app.scenes().sceneCount(), 1);
  EXPECT_EQ(app.scenes().GetSceneAt(0)->name(), "2_Idle");
  EXPECT_EQ(app.scenes().GetActiveScene()->name(), "2_Idle");
}

TEST_F(SceneTest, ActivationCanBeHeldBack) {
  auto op = app.scenes().LoadSceneAsync("2_Idle");
  op->allowSceneActivation = false;
  app.RunFrames(5);
  EXPECT_FALSE(op->isDone());
  // Held back, the load stops at 0.9 however many frames pass. Once allowed, it needs one more
  // step.
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  op->allowSceneActivation = true;
  app.Step();
  EXPECT_TRUE(op->isDone());
}

}  // namespace
}  // namespace tt
