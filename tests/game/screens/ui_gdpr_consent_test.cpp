/*
 * Checks that the start-up's consent step waits for an answer and goes straight through once the
 * question has been asked. A probe component runs the step as a sequence and raises a flag after
 * the await; the tests compare that flag with the user's record and the answers the ads received.
 */
#include "tests/game/screens/screens_fixture.h"

namespace tt {
namespace {

class ConsentTest : public test::ScreensTest {
 protected:
  // Runs the boot's consent step on a component of its own, as the start-up does.
  SequenceHandle Ask() {
    booter = GameObject::Create("Boot")->AddComponent<BootProbe>();
    return booter->StartSequence(Step(booter));
  }
  struct BootProbe : Component {
    bool passed = false;
  };
  static Sequence Step(BootProbe* probe) {
    // The sequence holds the probe weakly, so resuming after the probe is destroyed writes
    // nothing.
    WeakRef<BootProbe> p(probe);
    co_await UIGDPRConsent::AskOnFirstLaunch();
    if (p) p->passed = true;
  }
  BootProbe* booter = nullptr;
};

TEST_F(ConsentTest, TheFirstLaunchWaitsForAnAnswerThatReachesTheAdsManager) {
  for (bool allow : {true, false}) {
    SCOPED_TRACE(allow);
    ads.consents.clear();
    user().didShownGDPRConsent = false;
    Ask();
    Run(2.0);
    ASSERT_FALSE(booter->passed) << "the boot went on without an answer";
    ASSERT_TRUE(Shown("Canvas/GDPRConsent/Card/BtnAllow"));
    Tap(allow ? "Canvas/GDPRConsent/Card/BtnAllow" : "Canvas/GDPRConsent/Card/BtnDeny");
    EXPECT_EQ(ads.consents, std::vector<bool>{allow});
    EXPECT_TRUE(user().didShownGDPRConsent);
    Run(0.5);
    EXPECT_TRUE(booter->passed);
    EXPECT_FALSE(Shown("Canvas/GDPRConsent"));
  }
}

TEST_F(ConsentTest, OnceAskedTheBootGoesOnAtOnce) {
  user().didShownGDPRConsent = true;
  Ask();
  // A single frame, not a wait: the step must not pause here at all.
  app.Step();
  EXPECT_TRUE(booter->passed);
  Run(0.5);
  EXPECT_FALSE(Shown("Canvas/GDPRConsent"));
  EXPECT_TRUE(ads.consents.empty());
}

TEST_F(ConsentTest, ASecondTapAddsNoSecondAnswer) {
  user().didShownGDPRConsent = false;
  Ask();
  Run(1.0);
  consent->Ins_AllowConsent();
  // The second answer is the opposite one, so it would show up as an extra false.
  consent->Ins_WontAllowConsent();
  EXPECT_EQ(ads.consents, std::vector<bool>{true});
}

}  // namespace
}  // namespace tt
