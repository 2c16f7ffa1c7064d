/*
 * Checks the screen shown during play and its pause screen: buttons, level numbers, progress
 * markers and answer options. Every test begins with Playing, then acts as the level would by
 * posting events on the bus, or as the player would by tapping. What follows is read from the game
 * state and from the canvas. Markers and options belong to one level or step, so several tests
 * post the same event twice, or end the level, to see what is kept and what is made again.
 */
#include "engine/core/tween.h"
#include "game/levels/option_button.h"
#include "game/levels/steps.h"
#include "game/screens/screen_kit.h"
#include "engine/ui/image.h"
#include "tests/game/screens/screens_fixture.h"

namespace tt {
namespace {

class InGameTest : public test::ScreensTest {
 protected:
  void Playing() {
    GameStateManager::Play();
    inGame->Show();
    // Gives the show animation time to finish before anything is tapped.
    Run(0.6);
  }
};

TEST_F(InGameTest, PauseAndResumeThroughTheButtons) {
  Playing();
  EXPECT_TRUE(Shown("Canvas/InGame/TopBar/BtnPause"));
  EXPECT_FALSE(Shown("Canvas/InGame/TopBar/BtnResume"));
  Tap("Canvas/InGame/TopBar/BtnPause");
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Pause);
  EXPECT_TRUE(Shown("Canvas/InGame/TopBar/BtnResume"));
  EXPECT_TRUE(Shown("Canvas/InGame/TopBar/BtnBack"));
  pause->Show();
  Run(0.6);
  Tap("Canvas/Pause/Card/BtnResume");
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
  EXPECT_FALSE(Shown("Canvas/InGame/TopBar/BtnResume"));
  // The pause screen answers only while paused: a late tap while it hides does nothing.
  pause->Ins_BtnBack();
  pause->Ins_BtnResume();
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
}

TEST_F(InGameTest, HomeFromThePauseEndsAReplay) {
  Playing();
  user().selectedLevel = 3;
  GameStateManager::Pause();
  pause->Show();
  Run(0.6);
  Tap("Canvas/Pause/Card/BtnHome");
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle);
  // Home drops the replay choice, so -1 is back and the next start is the player's own level.
  EXPECT_EQ(user().selectedLevel, -1);
}

TEST_F(InGameTest, TheBackButtonDoesNothingUnlessPaused) {
  Playing();
  Button* back = driver->Find("Canvas/InGame/TopBar")->transform()->Find("BtnBack")->gameObject()->GetComponent<Button>();
  // The click is invoked on the component itself, whether or not the button is on show, so the
  // handler has to turn it down by looking at the game state.
  back->onClick.Invoke();
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
  GameStateManager::Pause();
  Tap("Canvas/InGame/TopBar/BtnBack");
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle);
}

TEST_F(InGameTest, LevelNumbersFollowThePlayMode) {
  Playing();
  struct Case {
    PlayMode mode;
    int level, selected, dop, selectedDop;
    bool premium;
    int premiumLevel;
    const char* current;
    const char* next;
  };
  // The labels show the stored index plus one, and the next number after it. A replay choice other
  // than -1 wins over the progress: with dop 4 and selectedDop 1 they read 2 and 3. In a premium
  // story its own level counts, so level 6 is ignored there.
  const Case cases[] = {
      {PlayMode::DOP, 0, -1, 4, -1, false, -1, "5", "6"},
      {PlayMode::DOP, 0, -1, 4, 1, false, -1, "2", "3"},
      {PlayMode::ABChoice, 6, -1, 0, -1, false, -1, "7", "8"},
      {PlayMode::ABChoice, 6, 2, 0, -1, false, -1, "3", "4"},
      {PlayMode::ABChoice, 6, -1, 0, -1, true, 1, "2", "3"},
  };
  for (const Case& c : cases) {
    DataManager::flags().playMode = c.mode;
    user().level = c.level;
    user().selectedLevel = c.selected;
    user().dopLevel = c.dop;
    user().selectedDopLevel = c.selectedDop;
    user().isInPremiumProgress = c.premium;
    user().selectedPremiumLevel = c.premiumLevel;
    // The fields alone change nothing on screen; this event makes the labels read them.
    EventDispatcher::Instance()->PostEvent(EventID::OnLevelLoaded);
    EXPECT_EQ(TextAt("Canvas/InGame/TopBar/Level/Current"), c.current);
    EXPECT_EQ(TextAt("Canvas/InGame/TopBar/Level/Next"), c.next);
    GameStateManager::Complete();  // the next level's options are made afresh
    GameStateManager::Play();
  }
}

TEST_F(InGameTest, OneMarkerPerStepMadeOncePerLevel) {
  Playing();
  auto* bus = EventDispatcher::Instance();
  bus->PostEvent(EventID::OnLevelReady, 3);
  bus->PostEvent(EventID::OnLevelReady, 3);  // a restart of the same level
  EXPECT_EQ(inGame->allProgress.size(), 3u);
  EXPECT_TRUE(Shown("Canvas/InGame/TopBar/Level/Progress/Step2"));
  // Each right answer fills the next marker, so after one only the first is filled.
  bus->PostEvent(EventID::OnSelectTrueEnding);
  EXPECT_TRUE(Shown("Canvas/InGame/TopBar/Level/Progress/Step0/Fill"));
  EXPECT_FALSE(Shown("Canvas/InGame/TopBar/Level/Progress/Step1/Fill"));
  // The markers' order on the bar is their sibling order, so the first step has to be the first
  // child.
  EXPECT_EQ(driver->Find("Canvas/InGame/TopBar/Level/Progress/Step0")->transform()->GetSiblingIndex(), 0);
  // Passing the level clears the markers. Without that, the next ready event would be taken for a
  // restart and keep the old three instead of making two.
  bus->PostEvent(EventID::OnPassLevel);
  EXPECT_TRUE(inGame->allProgress.empty());
  EXPECT_FALSE(Shown("Canvas/InGame/TopBar/Level/Progress/Step0"));
  bus->PostEvent(EventID::OnLevelReady, 2);
  EXPECT_EQ(inGame->allProgress.size(), 2u);
}

// Only index 1 has optionStage set, which makes Option1 the right answer in the tests that tap.
Steps ThreeOptions() {
  Steps s;
  const char* pictures[] = {"options/apple", "options/umbrella", "options/ball"};
  for (int i = 0; i < 3; ++i)
    s.optionDatas.push_back(
        OptionData{.optionIndex = i, .optionStage = i == 1, .optionSprite = screen_kit::Art(pictures[i])});
  return s;
}

TEST_F(InGameTest, AStepsOptionsAreLaidOutOnceInOrderAndAnAnswerDisablesThemAll) {
  Playing();
  auto* bus = EventDispatcher::Instance();
  bus->PostEvent(EventID::OnLevelLoaded, ThreeOptions());
  bus->PostEvent(EventID::OnLevelLoaded, ThreeOptions());  // the same step again adds nothing
  auto buttons = inGame->OptionButtons();
  ASSERT_EQ(buttons.size(), 3u);
  const Steps step = ThreeOptions();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(buttons[i]->optionIndex, i);
    // Each pooled copy shows its option's picture on its own card.
    ASSERT_TRUE(buttons[i]->optionImg);
    EXPECT_TRUE(buttons[i]->optionImg->transform()->IsChildOf(buttons[i]->transform()));
    ASSERT_TRUE(buttons[i]->optionImg->sprite);
    EXPECT_EQ(buttons[i]->gameObject()->name(), "Option" + std::to_string(i));
    EXPECT_EQ(buttons[i]->transform()->GetSiblingIndex(), i);
  }
  // The options stay hidden until the prologue is done, so they have to be opened and grown before
  // the tap.
  bus->PostEvent(EventID::OnPrologueDone);
  Run(0.6);
  int rights = 0;
  Callback onRight = Callback::Bind(nullptr, [&](const EventParam&) { ++rights; });
  bus->RegisterListener(EventID::OnSelectTrueEnding, onRight);
  Tap("Canvas/InGame/Options/Option1");
  EXPECT_EQ(rights, 1);
  for (OptionButton* b : inGame->OptionButtons())
    EXPECT_FALSE(b->gameObject()->GetComponent<Button>()->interactable()) << b->gameObject()->name();
  driver->TapAndStep("Canvas/InGame/Options/Option0");
  EXPECT_EQ(rights, 1);
  // The callback counts into a local variable and must leave the bus before that variable goes.
  bus->RemoveListener(EventID::OnSelectTrueEnding, onRight);

  // The next step brings its own buttons from the pool, set up afresh.
  Steps two = ThreeOptions();
  // One option fewer than before, so a button left over from the last step would show in the
  // count. The buttons were disabled by the answer and must come back enabled.
  two.optionDatas.pop_back();
  bus->PostEvent(EventID::OnNextStep, two);
  EXPECT_EQ(inGame->OptionButtons().size(), 2u);
  for (OptionButton* b : inGame->OptionButtons()) EXPECT_TRUE(b->gameObject()->GetComponent<Button>()->interactable());
}

TEST_F(InGameTest, TheAnswersShowAfterThePrologueAndShrinkASecondAfterAnAnswer) {
  Playing();
  auto* bus = EventDispatcher::Instance();
  Transform* box = inGame->optionsSelections.get();
  EXPECT_FALSE(box->gameObject()->activeSelf());
  bus->PostEvent(EventID::OnPrologueDone);
  EXPECT_TRUE(box->gameObject()->activeSelf());
  Run(0.6);
  EXPECT_NEAR(box->localScale().x, 1.f, 1e-3);
  bus->PostEvent(EventID::OnSelectFalseEnding);
  // At 0.9 s the box still has its full size; at 0.9 + 0.7 = 1.6 s it must have shrunk to nothing.
  // The two checks bracket the one-second delay and the shrinking after it.
  Run(0.9);
  EXPECT_NEAR(box->localScale().x, 1.f, 1e-3);
  Run(0.7);
  EXPECT_NEAR(box->localScale().x, 0.f, 1e-3);
  // Scaled to nothing, the box is still active; the end of the game switches it off.
  GameStateManager::GameOver();
  EXPECT_FALSE(box->gameObject()->activeSelf());
}

}  // namespace
}  // namespace tt
