/*
 * Follows the message popup through its life: Show starts an animation, the popup then rests, and
 * a button or the back key sends it away. The buttons' actions append to a list, so a test can see
 * which answer came, when and how often. Run lets game time pass for the animations, and a Show or
 * back key that comes during one has no effect, so the tests let it finish before the next step.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_test_driver.h"
#include "game/ui/popup_mes.h"
#include "game/ui/ui_manager.h"
#include "tests/game/ui/ui_fixture.h"

namespace tt {
namespace {

using S = UIAnimStatus;

class PopupMesTest : public test::UIFixture {
 protected:
  PopupMesTest() { BuildRoot(); }

  void ShowAsk(bool backKeyCloses = true, const std::string& cancel = "No") {
    PopupMes::Show("Quit?", "Leave the level?", "Yes", [this] { answers.push_back("confirm"); }, cancel,
                   [this] { answers.push_back("cancel"); }, backKeyCloses);
  }
  void PressBack() {
    input.InjectKey(Key::Escape, true);
    input.InjectKey(Key::Escape, false, 1);
    app.RunFrames(2);
  }

  std::vector<std::string> answers;
  UITestDriver driver{app};
};

TEST_F(PopupMesTest, AButtonHidesThePopupAndItsActionRunsOnceHidden) {
  ShowAsk();
  EXPECT_EQ(PopupMes::Status(), S::IsAnimationShow);
  Run(1.0);
  ASSERT_EQ(PopupMes::Status(), S::IsShow);
  EXPECT_EQ(UIManager::CurPopup(), root.popup->anim.get());
  EXPECT_EQ(driver.GetText("UIRoot/PopupMes/Window/Header/Title"), "Quit?");
  EXPECT_EQ(root.popup->cancelButtonContent->text, "No");

  ASSERT_TRUE(driver.TapAndStep("UIRoot/PopupMes/Window/Buttons/BtnConfirm"));
  EXPECT_TRUE(answers.empty());  // not before the popup has gone
  Run(1.0);
  EXPECT_EQ(PopupMes::Status(), S::IsHide);
  EXPECT_EQ(answers, std::vector<std::string>{"confirm"});

  // The list is not cleared between the rounds, so the final comparison also shows that the first
  // action did not run a second time.
  ShowAsk();
  Run(1.0);
  root.popup->cancelButton->Press();
  Run(1.0);
  EXPECT_EQ(answers, (std::vector<std::string>{"confirm", "cancel"}));
}

TEST_F(PopupMesTest, ShowIsIgnoredWhileThePopupAnimates) {
  ShowAsk();
  PopupMes::Show("Other", "Other", "OK", nullptr, "", nullptr, true);
  EXPECT_EQ(root.popup->title->text, "Quit?");
  Run(1.0);
  // The first attempt above met the popup coming in; this makes it leave, so the second attempt
  // meets the other animation. The old title shows that both were ignored.
  PopupMes::Hide();
  app.Step();
  ASSERT_TRUE(PopupMes::IsAnimation());
  PopupMes::Show("Other", "Other", "OK", nullptr, "", nullptr, true);
  EXPECT_EQ(root.popup->title->text, "Quit?");
}

TEST_F(PopupMesTest, TheBackKeyClosesWithoutAnAnswerOnlyWhenAllowed) {
  ShowAsk(true);
  Run(1.0);
  PressBack();
  Run(1.0);
  EXPECT_EQ(PopupMes::Status(), S::IsHide);
  // Closing by key is not the same as choosing cancel: neither action runs.
  EXPECT_TRUE(answers.empty());

  ShowAsk(false);
  Run(1.0);
  PressBack();
  Run(1.0);
  EXPECT_EQ(PopupMes::Status(), S::IsShow);

  // While it is still coming in, the key is not for it either.
  root.popup->confirmButton->Press();
  // The popup was still open from the part before and has to be hidden first, or the next ShowAsk
  // would not start a new animation.
  Run(1.0);
  ShowAsk(true);
  // Pressed right after Show, during the animation. The key is not kept for later either, since
  // the popup ends up shown.
  PressBack();
  Run(1.0);
  EXPECT_EQ(PopupMes::Status(), S::IsShow);
}

TEST_F(PopupMesTest, AnEmptyCancelLabelLeavesOnlyTheConfirmButton) {
  ShowAsk(true, "");
  Run(1.0);
  EXPECT_FALSE(root.popup->cancelButton->gameObject()->activeSelf());
  EXPECT_TRUE(driver.IsTappable("UIRoot/PopupMes/Window/Buttons/BtnConfirm"));
  root.popup->confirmButton->Press();
  Run(1.0);
  ShowAsk(true, "Later");
  // A later Show with a label has to switch the button on again, since the same popup object is
  // reused.
  EXPECT_TRUE(root.popup->cancelButton->gameObject()->activeSelf());
}

// Uses a bare App instead of the fixture, whose constructor builds the root that holds a popup.
TEST(PopupMesMissing, ShowWithoutAPopupIsLogged) {
  App app(test::TestConfig("PopupMesMissing"));
  std::vector<std::string> lines;
  app.logger().AddListener([&](const LogLine& l) { lines.push_back(l.text); });
  PopupMes::Show("t", "m", "OK", nullptr, "", nullptr, true);
  EXPECT_EQ(lines, std::vector<std::string>{"PopupMes NULL"});
  EXPECT_EQ(PopupMes::Status(), UIAnimStatus::IsHide);
  EXPECT_FALSE(PopupMes::IsAnimation());
}

}  // namespace
}  // namespace tt
