/*
 * Drives the toast bar through its static calls and checks the result frame by frame on the game
 * clock. The fixture builds the UI root and swaps the sound player for one that records names; the
 * tests then show toasts, step the app and read status, text, icon and alpha from the toast's
 * public parts. Display times are measured by stepping until the status is IsHide and adding the
 * time already run since the call. The last test uses a bare App, because it needs static calls
 * with no toast built.
 */
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "game/ui/ui_icons.h"
#include "game/ui/ui_sound.h"
#include "game/ui/ui_toast.h"
#include "tests/game/ui/ui_fixture.h"

namespace tt {
namespace {

using S = UIAnimStatus;

class ToastTest : public test::UIFixture {
 protected:
  // The root comes first because toast() dereferences root.toast without a check. Sound names are
  // kept in play order, so a test can expect a sound as well as silence.
  ToastTest() {
    BuildRoot();
    UISound::SetPlayer([this](const std::string& name) { sounds.push_back(name); });
  }
  UIToast& toast() { return *root.toast; }
  GameObject* bar() { return toast().contentTransform->gameObject(); }
  std::string shownText() { return toast().message->text; }
  float contentAlpha() { return toast().contents->alpha; }
  // Frames until the toast is hidden again, at most `limit` seconds.
  double SecondsUntilHidden(double limit = 10) {
    // The status is read before the step, so a toast that is already hidden gives 0. The default
    // limit allows 600 steps; the -1 for a toast that never hid fails both the EXPECT_NEAR and the
    // EXPECT_GE checks.
    for (int f = 0; f < limit * 60; ++f) {
      if (UIToast::Status() == S::IsHide) return f / 60.0;
      app.Step();
    }
    return -1;
  }

  std::vector<std::string> sounds;
};

TEST_F(ToastTest, ANoticeSlidesInStaysThreeSecondsAndSlidesOut) {
  EXPECT_FALSE(bar()->activeSelf());
  UIToast::ShowNotice("  Not enough money!  ");
  EXPECT_EQ(UIToast::Status(), S::IsAnimationShow);
  EXPECT_EQ(UIToast::toastType(), ToastType::Notification);
  EXPECT_TRUE(bar()->activeSelf());
  EXPECT_EQ(shownText(), "Not enough money!");
  EXPECT_FALSE(toast().message->gameObject()->activeSelf());  // until the bar starts to move
  EXPECT_EQ(toast().iconImage->sprite, UIIcons::Notification());
  EXPECT_EQ(sounds, std::vector<std::string>{"sfx_toast_notice"});
  Run(0.25);
  EXPECT_EQ(UIToast::Status(), S::IsShow);
  EXPECT_TRUE(toast().message->gameObject()->activeSelf());
  EXPECT_TRUE(toast().horizontalLayoutGroup->enabled());
  EXPECT_FLOAT_EQ(toast().barGroup->alpha, 1.f);
  EXPECT_EQ(toast().contentTransform->anchoredPosition(), Vec2(0, 0));
  EXPECT_FALSE(toast().deActive->activeSelf());
  // Three seconds from the call, then the slide out (0.125 s).
  double left = SecondsUntilHidden();
  // The 0.25 s already run is part of the three seconds, so `left` should be about 2.875. The
  // tolerance of 0.05 s is three frames.
  EXPECT_NEAR(0.25 + left, 3.0 + 0.125, 0.05);
  EXPECT_FALSE(bar()->activeSelf());
}

TEST_F(ToastTest, TheSameNoticeAgainOnlyProlongsTheToastOnDisplay) {
  UIToast::ShowNotice("A");
  Run(2.0);
  log.clear();
  // The repeat comes 2 s into a 3 s toast. Without a restart about 1.125 s would be left, so
  // measuring 3.125 s proves that the countdown began again.
  UIToast::ShowNotice("A");
  EXPECT_TRUE(Logged("Sample mes... return"));
  EXPECT_EQ(UIToast::Status(), S::IsShow);
  EXPECT_FLOAT_EQ(contentAlpha(), 1.f);  // no cross-fade
  double left = SecondsUntilHidden();
  EXPECT_NEAR(left, 3.0 + 0.125, 0.05);
}

TEST_F(ToastTest, ANewMessageCrossFadesAndKeepsItsOwnTime) {
  UIToast::ShowNotice("A");
  Run(1.0);
  UIToast::ShowError("B");
  EXPECT_EQ(UIToast::toastType(), ToastType::Error);
  EXPECT_EQ(toast().iconImage->sprite, UIIcons::Error());
  EXPECT_FALSE(toast().horizontalLayoutGroup->enabled());
  Run(0.1);
  EXPECT_LT(contentAlpha(), 1.f);
  EXPECT_EQ(shownText(), "A");  // still fading out
  Run(0.1);
  EXPECT_EQ(shownText(), "B");
  Run(0.15);
  EXPECT_FLOAT_EQ(contentAlpha(), 1.f);
  EXPECT_TRUE(toast().horizontalLayoutGroup->enabled());
  EXPECT_EQ(UIToast::Status(), S::IsShow);
  double left = SecondsUntilHidden();
  // 0.1 + 0.1 + 0.15 s have run since ShowError, which leaves about 4.775 s of the error's five
  // seconds plus slide. The two seconds A still had play no part.
  EXPECT_NEAR(0.35 + left, 5.0 + 0.125, 0.05);
}

TEST_F(ToastTest, AnUnlockWithItsOwnPictureIsSilentAndUsesThePicture) {
  auto picture = UIIcons::Tip();
  UIToast::ShowUnlock("Lamp unlocked", picture);
  EXPECT_EQ(toast().iconImage->sprite, picture);
  EXPECT_TRUE(sounds.empty());
  UIToast::Hide(true);
  Run(0.5);
  UIToast::ShowUnlock("Window unlocked");
  EXPECT_EQ(toast().iconImage->sprite, UIIcons::Unlock());
  EXPECT_EQ(sounds, std::vector<std::string>{"sfx_toast_unlock"});
}

TEST_F(ToastTest, AnEmptyLoadingToastBlocksInputAndHidesWithItsOverlay) {
  UIToast::ShowLoading("", 1.f, nullptr);
  EXPECT_TRUE(toast().deActive->activeSelf());
  EXPECT_EQ(toast().iconImage->sprite, UIIcons::Loading());
  Run(0.25);
  EXPECT_FLOAT_EQ(contentAlpha(), 0.f);  // empty content stays transparent
  EXPECT_FLOAT_EQ(toast().barGroup->alpha, 0.f) << "no empty card slides in over the screen";
  EXPECT_FALSE(toast().message->gameObject()->activeSelf());
  EXPECT_FALSE(toast().horizontalLayoutGroup->enabled());
  // Close does nothing on a loading toast; the countdown ends it with its overlay.
  toast().Close();
  Run(0.5);
  EXPECT_EQ(UIToast::Status(), S::IsShow);
  double left = SecondsUntilHidden();
  // 0.75 s have run, so about 0.375 s remain. Had Close worked, the status check above would have
  // found the toast gone.
  EXPECT_NEAR(0.75 + left, 1.0 + 0.125, 0.05);
  EXPECT_FALSE(toast().deActive->activeSelf());
}

TEST_F(ToastTest, TheCloseButtonHidesAnyToastAndCloseSparesOnlyLoading) {
  // Ten seconds is far beyond the one-second limit below, so a hide within that limit can only
  // come from the button.
  UIToast::ShowLoading("Please wait", 10.f);
  Run(0.3);
  toast().closeButton->Press();
  EXPECT_FLOAT_EQ(UIToast::elapsedTime(), 0.f);
  EXPECT_GE(SecondsUntilHidden(1), 0);

  UIToast::ShowNotice("Hello");
  Run(0.3);
  toast().Close();
  EXPECT_GE(SecondsUntilHidden(1), 0);
}

TEST_F(ToastTest, AToastShownWhileTheBarLeavesComesBackIn) {
  UIToast::ShowNotice("A");
  Run(0.3);
  UIToast::Hide(true);
  // Two frames fall well inside the 0.125 s slide out (7.5 frames), so B arrives while the bar is
  // still moving.
  Run(2.0 / 60);  // the countdown ends and the bar starts to slide out
  UIToast::ShowNotice("B");
  Run(0.5);
  EXPECT_EQ(UIToast::Status(), S::IsShow);
  EXPECT_TRUE(bar()->activeSelf());
  EXPECT_EQ(shownText(), "B");
  EXPECT_EQ(toast().contentTransform->anchoredPosition(), Vec2(0, 0));
}

TEST_F(ToastTest, ToastsFollowGameTimeSoAFrozenGameKeepsThemUp) {
  UIToast::ShowNotice("Paused");
  Run(0.5);
  Time::SetTimeScale(0);
  // Five seconds exceed a notice's three, so a countdown on unscaled time would have ended here.
  // The scale must go back to 1 afterwards, or the toast would never hide.
  Run(5.0);
  EXPECT_EQ(UIToast::Status(), S::IsShow);
  Time::SetTimeScale(1);
  EXPECT_GE(SecondsUntilHidden(), 0);
}

TEST(ToastMissing, StaticCallsWithoutAToastAreLoggedAndIgnored) {
  App app(test::TestConfig("ToastMissing"));
  std::vector<std::string> lines;
  app.logger().AddListener([&](const LogLine& l) { lines.push_back(l.text); });
  UIToast::ShowNotice("x");
  UIToast::ShowError("x");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "[UIToast]  instance NULL"), 2);
  EXPECT_EQ(UIToast::IconError(), nullptr);
  EXPECT_EQ(UIToast::Status(), UIAnimStatus::IsHide);
}

}  // namespace
}  // namespace tt
