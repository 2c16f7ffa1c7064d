/*
 * Tests two pieces of the level screen by their events: the answer buttons and the swinging reward
 * slider. Buttons are spawned from the object pool and tapped through their Button, and the base
 * fixture's recorder counts the answers they post. The slider is started by the Complete state,
 * stopped by a click event and restarted by Next, while listeners collect the values it reports.
 * Both fixtures run the base SetUp first, since it builds the game state they rely on.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "game/bus/event_dispatcher.h"
#include "game/levels/option_button.h"
#include "game/levels/slider_reward_controller.h"
#include "game/ui/ui_builder.h"
#include "game/util/object_pool.h"
#include "tests/game/levels/level_test_app.h"

namespace tt {
namespace {

using test::LevelTest;

class OptionButtonTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    canvas = UIBuilder::CreateCanvas("Canvas");
    prefab = OptionButton::CreateTemplate(canvas->transform());
  }
  OptionButton* Spawn(const OptionData& data) {
    GameObject* obj = ObjectPool::Spawn(prefab, canvas->transform());
    auto* b = obj->GetComponent<OptionButton>();
    b->Init(data);
    return b;
  }
  static OptionData Option(int index, bool right, bool ads = false) {
    OptionData d;
    d.optionIndex = index;
    d.optionStage = right;
    d.optionAds = ads;
    return d;
  }
  static void Tap(OptionButton* b) { b->GetComponent<Button>()->Press(); }

  GameObject* canvas = nullptr;
  GameObject* prefab = nullptr;
};

TEST_F(OptionButtonTest, OneTapGivesOneAnswerAlsoOnAReusedButton) {
  OptionButton* b = Spawn(Option(0, true));
  Tap(b);
  Tap(b);
  EXPECT_EQ(Count(EventID::OnSelectTrueEnding), 1);
  EXPECT_TRUE(b->trueIcon->activeSelf());
  EXPECT_FALSE(b->falseIcon->activeSelf());
  EXPECT_EQ(b->mainImg->color, OptionButton::kPickedTint);

  // Set up again for the next step, now a wrong answer, as the pool's buttons are: still one
  // answer a tap.
  OptionButton* again = b;
  // Init on a used button must clear the old answer, icon and tint without adding a second tap
  // handler. The counts run on over the whole test: right answers stay at 1, and one tap brings
  // the wrong ones to 1.
  again->Init(Option(1, false));
  EXPECT_FALSE(again->trueIcon->activeSelf());
  EXPECT_EQ(again->mainImg->color, Theme::Card);
  Tap(again);
  EXPECT_EQ(Count(EventID::OnSelectTrueEnding), 1);
  EXPECT_EQ(Count(EventID::OnSelectFalseEnding), 1);
  EXPECT_TRUE(again->falseIcon->activeSelf());

  again->ActiveInteract(false);
  // This button has not been answered yet, so it is the switched-off interaction that blocks its
  // tap, not the one-answer rule.
  OptionButton* third = Spawn(Option(0, true));
  third->ActiveInteract(false);
  Tap(third);
  EXPECT_EQ(Count(EventID::OnSelectTrueEnding), 1);
}

TEST_F(OptionButtonTest, TheAdOptionWithoutAVideoPostsNothingAndStaysGrey) {
  OptionButton* b = Spawn(Option(2, false, true));
  EXPECT_TRUE(b->adsIcon->activeSelf());
  Tap(b);
  // Two frames leave room for an answer posted late. The button turns grey, yet answered() stays
  // false.
  app.RunFrames(2);
  EXPECT_EQ(Count(EventID::OnWatchAds), 0);
  EXPECT_EQ(Count(EventID::OnSelectTrueEnding) + Count(EventID::OnSelectFalseEnding), 0);
  EXPECT_EQ(b->mainImg->color, OptionButton::kPickedTint);
  EXPECT_EQ(b->optionImg->color, OptionButton::kPickedTint);
  EXPECT_FALSE(b->answered());
}

// Option 0 pulses at 0, 4 and 8 s, option 2 at 2 s and then 6 s later at 8 s. The waits overshoot
// slightly, which keeps the checks off the exact pulse moments.
TEST_F(OptionButtonTest, HighlightsPulseEveryFourSecondsPlusTheIndex) {
  OptionButton* b0 = Spawn(Option(0, true));
  OptionButton* b2 = Spawn(Option(2, false));
  app.Step();
  EXPECT_EQ(b0->highlightCount(), 1);  // at once
  EXPECT_EQ(b2->highlightCount(), 0);
  app.Advance(2.05);
  EXPECT_EQ(b2->highlightCount(), 1);  // after 2 s
  app.Advance(4.1);                    // 6.15 s in
  EXPECT_EQ(b0->highlightCount(), 2);
  EXPECT_EQ(b2->highlightCount(), 1);
  app.Advance(2.0);  // 8.15 s: option 2 pulses again 6 s after its first
  EXPECT_EQ(b0->highlightCount(), 3);
  EXPECT_EQ(b2->highlightCount(), 2);
}

class SliderRewardTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    GameObject* canvas = UIBuilder::CreateCanvas("Canvas");
    slider = UIBuilder::ProgressSlider("Reward", canvas->transform(), 600, Theme::Green);
    controller = slider->gameObject()->AddComponent<SliderRewardController>();
    // This event brings the value at which the slider was stopped; the one registered next brings
    // it while the slider moves.
    EventDispatcher::Instance()->RegisterListener(
        EventID::OnValueSliderReward, Callback::Bind(nullptr, [this](const EventParam& p) { stopped.push_back(p.As<float>()); }));
    EventDispatcher::Instance()->RegisterListener(
        EventID::OnValueSliderRewardRealTime, Callback::Bind(nullptr, [this](const EventParam& p) { live = p.As<float>(); ++frames; }));
  }
  Slider* slider = nullptr;
  SliderRewardController* controller = nullptr;
  std::vector<float> stopped;
  float live = -1;
  int frames = 0;
};

TEST_F(SliderRewardTest, SwingsUntilStoppedAndRestartsOnNext) {
  app.RunFrames(5);
  EXPECT_EQ(frames, 0);  // still until the level is complete
  GameStateManager::Complete();
  int up = 0;
  // The cap of 200 frames ends the loop if the top is never reached. The frame that first shows
  // isMax has also taken the first step down, hence the value one step below 1 afterwards.
  while (!controller->isMax && up < 200) {
    app.Step();
    ++up;
  }
  EXPECT_EQ(up, 67);  // a full swing up
  EXPECT_FLOAT_EQ(slider->value(), 1.f - SliderRewardController::kStepPerFrame);
  while (slider->value() > 0.6f) app.Step();
  EventDispatcher::Instance()->PostEvent(EventID::OnClickBtnSlider);
  ASSERT_EQ(stopped.size(), 1u);
  EXPECT_FLOAT_EQ(stopped[0], slider->value());
  const float held = slider->value();
  app.RunFrames(30);
  EXPECT_FLOAT_EQ(slider->value(), held);
  // The last live value equals the held one, so a display fed by the live event would not jump at
  // the stop.
  EXPECT_FLOAT_EQ(live, held);

  GameStateManager::Next();
  // The reset happens inside Next, before a frame runs.
  EXPECT_FLOAT_EQ(slider->value(), 0.f);
  app.RunFrames(3);
  EXPECT_GT(slider->value(), 0.f);  // moving up again
  EXPECT_FALSE(controller->isStop);
}

}  // namespace
}  // namespace tt
