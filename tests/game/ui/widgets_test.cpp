/*
 * Runs the game's UI widgets inside a test app, steps it frame by frame and checks what they show,
 * store, post and log. WidgetsTest is the shared fixture: it builds switches, counts log lines and
 * turns seconds into frames, while SliderTest, CountTest and ScoreTest add the objects their own
 * tests need. Widgets that read their references on waking are built inside an ActivationBatch,
 * and the batch ends before the test goes on. Results are read from label texts, PlayerPrefs,
 * events caught by a BusEar, and the log. Timed checks stop a few frames before or after the
 * moment an animation should end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/stored_settings.h"
#include "engine/core/transform.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/data/data_manager.h"
#include "game/data/game_statistics_manager.h"
#include "game/data/user_data.h"
#include "game/bus/event_dispatcher.h"
#include "game/bus/game_state_manager.h"
#include "game/ui/localization/ui_localized_text.h"
#include "game/ui/quality/quality_manager.h"
#include "game/ui/ui_sound.h"
#include "game/ui/widgets/content_size_helper.h"
#include "game/ui/widgets/text_extend.h"
#include "game/ui/widgets/text_mesh_effect_manager.h"
#include "game/ui/widgets/ui_perfect_toast.h"
#include "game/ui/widgets/ui_score.h"
#include "game/ui/widgets/ui_slider.h"
#include "game/ui/widgets/ui_text_number.h"
#include "game/ui/widgets/ui_info.h"
#include "game/ui/widgets/ui_toggle.h"
#include "game/ui/widgets/ui_vibrate.h"
#include "game/util/object_pool.h"
#include "tests/engine/core/test_app.h"

namespace tt {
namespace {

// Records what a bus event carried.
class BusEar : public Component {
 public:
  std::vector<int> heard;
  // The -99 stands for an event without an int, so a missing value cannot pass for the 0 or 1 a
  // switch posts.
  void OnHear(const EventParam& p) { heard.push_back(p.ValueOr<int>(-99)); }
};

class WidgetsTest : public test::AppTest {
 protected:
  // Listening starts in the constructor, before a test body creates its widgets, so messages
  // written while they wake are counted too.
  WidgetsTest() { app.logger().AddListener([this](const LogLine& l) { log.push_back(l.text); }); }

  // Counts lines that contain the text, not occurrences within a line. The log is not cleared
  // during a test, so a later expectation includes the lines counted earlier.
  int Logged(const std::string& text) const {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  // The ear sits on an object of its own and hears only what is posted after this call, so
  // register it before the widget acts.
  BusEar* Listen(EventID id) {
    auto* ear = GameObject::Create("Ear")->AddComponent<BusEar>();
    EventDispatcher::Instance()->RegisterListener(id, Callback::Of(ear, &BusEar::OnHear));
    return ear;
  }
  // Plain pointers to the parts of one built switch, usable while its object lives. The widget is
  // held as a UIToggle even when MakeSwitch builds a derived type.
  struct Switch {
    Toggle* control;
    UIToggle* widget;
    UILocalizedText* label;
    GameObject* offIcon;
  };
  // A switch as the settings screen builds it: control, label and off icon set before it wakes.
  template <class T = UIToggle>
  Switch MakeSwitch(const std::string& name, bool isOn, bool autoSaveLoad = true) {
    // The batch ends when the function returns, after the last field is set. Without it the widget
    // would wake inside AddComponent, with no label or icon and the default autoSaveLoad.
    ActivationBatch batch(app);
    auto* obj = GameObject::CreateWith<RectTransform>(name);
    auto* control = obj->AddComponent<Toggle>();
    // Set without notifying, so the built state does not count as a change made by the player.
    control->SetIsOnWithoutNotify(isOn);
    auto* labelObj = GameObject::CreateWith<RectTransform>("Status", obj->transform());
    labelObj->AddComponent<Text>();
    auto* label = labelObj->AddComponent<UILocalizedText>();
    auto* offIcon = GameObject::CreateWith<RectTransform>("Off", obj->transform());
    auto* widget = obj->AddComponent<T>();
    widget->status = label;
    widget->objOff = offIcon;
    widget->autoSaveLoad = autoSaveLoad;
    return {control, widget, label, offIcon};
  }
  // The tests count 60 frames as one second. Rounding keeps a product that falls just under a
  // whole number from losing a frame: 1.45 s gives 87 frames and 0.55 s gives 33.
  void Run(double seconds) { app.RunFrames(static_cast<int64_t>(std::lround(seconds * 60))); }
};

TEST_F(WidgetsTest, MusicSwitchRestoresStoresAndPostsItsState) {
  // The stored value is the opposite of the built one, so the test can tell a restored state from
  // an untouched one.
  PlayerPrefs::SetInt("BtnMusic", 1);
  BusEar* ear = Listen(EventID::OnMusicChange);
  Switch s = MakeSwitch("BtnMusic", /*isOn=*/false);
  app.Step();
  EXPECT_TRUE(s.widget->isOn());  // the stored 1 wins over the built state
  EXPECT_EQ(s.label->Key(), "On");
  // The object in objOff is active while the switch is on and hidden while it is off.
  EXPECT_TRUE(s.offIcon->activeSelf());

  s.widget->SetIsOn(false);
  // The default of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(PlayerPrefs::GetInt("BtnMusic", -1), 0);
  // The ear was registered before the switch woke, so a single 0 also shows that restoring the
  // stored state posts nothing.
  EXPECT_EQ(ear->heard, std::vector<int>{0});
  EXPECT_EQ(s.label->Key(), "Off");
  EXPECT_FALSE(s.offIcon->activeSelf());
  EXPECT_EQ(Logged("BtnMusic False"), 1);

  s.widget->SetIsOn(true);
  EXPECT_EQ(ear->heard, (std::vector<int>{0, 1}));
  // Saved at once: a fresh store read from the file sees it.
  EXPECT_EQ(StoredSettings(app.settings().file()).GetInt("BtnMusic", -1), 1);
}

TEST_F(WidgetsTest, SwitchWithoutAutoSaveStillPostsByName) {
  PlayerPrefs::SetInt("BtnSound", 1);
  BusEar* sound = Listen(EventID::OnSoundChange);
  BusEar* music = Listen(EventID::OnMusicChange);
  Switch s = MakeSwitch("BtnSound", /*isOn=*/false, /*autoSaveLoad=*/false);
  app.Step();
  EXPECT_FALSE(s.widget->isOn());  // nothing restored either
  EXPECT_EQ(s.label->Key(), "Off");

  s.widget->SetIsOn(true);
  EXPECT_EQ(PlayerPrefs::GetInt("BtnSound"), 1);  // untouched
  EXPECT_EQ(s.label->Key(), "Off");              // not refreshed
  EXPECT_EQ(sound->heard, std::vector<int>{1});  // the stored value, which the players read
  EXPECT_TRUE(music->heard.empty());
  EXPECT_EQ(Logged("BtnSound True"), 1);
}

TEST_F(WidgetsTest, OtherSwitchesKeepTheirStateUnderTheirOwnName) {
  BusEar* sound = Listen(EventID::OnSoundChange);
  // Nothing is stored under this name, so the switch keeps its built state, and the 0 read below
  // can only come from the change.
  Switch s = MakeSwitch("BtnNotifications", /*isOn=*/true);
  app.Step();
  s.widget->SetIsOn(false);
  EXPECT_EQ(PlayerPrefs::GetInt("BtnNotifications", -1), 0);
  EXPECT_TRUE(sound->heard.empty());
  EXPECT_EQ(UIToggle::instance(), s.widget);
}

TEST_F(WidgetsTest, VibrationSwitchBuzzesWhenTurnedOnAndGuardsVibrate) {
  Switch v = MakeSwitch<UIVibrate>("BtnVibrate", /*isOn=*/false);
  Switch sound = MakeSwitch("BtnSound", /*isOn=*/true);  // built after: the last toggle made
  app.Step();
  // Two toggles exist and the newer one is on. If Vibrate asked the last toggle made instead of
  // the vibration switch, it would buzz here.
  UIVibrate::Vibrate();
  EXPECT_EQ(Logged("[Platform] Vibrate"), 0);  // vibration is off, whatever the sound switch says

  v.widget->SetIsOn(true);
  // Turning the switch on buzzes by itself; Vibrate has not been called again yet. The explicit
  // call below brings the count to 2, and turning the switch off adds nothing.
  EXPECT_EQ(Logged("[Platform] Vibrate"), 1);
  UIVibrate::Vibrate();
  EXPECT_EQ(Logged("[Platform] Vibrate"), 2);
  v.widget->SetIsOn(false);
  EXPECT_EQ(Logged("[Platform] Vibrate"), 2);
  (void)sound;
}

class SliderTest : public WidgetsTest {
 protected:
  // Only valueText is set before the widget wakes. Tests set scale, format and autoSaveLoad on the
  // returned widget, and must do so before the first step for the restored value to be shown with
  // them.
  UISlider* MakeSlider(const std::string& name) {
    ActivationBatch batch(app);
    auto* obj = GameObject::CreateWith<RectTransform>(name);
    slider = obj->AddComponent<Slider>();
    slider->SetValueWithoutNotify(0.2f);
    auto* textObj = GameObject::CreateWith<RectTransform>("Value", obj->transform());
    label = textObj->AddComponent<Text>();
    auto* w = obj->AddComponent<UISlider>();
    w->valueText = label;
    return w;
  }
  Slider* slider = nullptr;
  Text* label = nullptr;
};

TEST_F(SliderTest, RestoresShowsAndStoresItsValue) {
  PlayerPrefs::SetFloat("Volume", 0.5f);
  UISlider* w = MakeSlider("Volume");
  // The label is the value times the scale, formatted, with the name appended and the whole in
  // capitals: 0.5 * 100 gives "50", and " db" makes it "50 DB".
  w->scaleValue = 100;
  w->valueFormat = "#0";
  w->valueName = " db";
  app.Step();
  EXPECT_FLOAT_EQ(w->Value(), 0.5f);
  EXPECT_EQ(label->text, "50 DB");

  slider->SetValue(0.8f);
  EXPECT_EQ(label->text, "80 DB");
  EXPECT_FLOAT_EQ(StoredSettings(app.settings().file()).GetFloat("Volume", -1), 0.8f);
  // Takes a number on the shown scale and divides it back: 25 / 100 stores 0.25.
  w->SetScaleValue(25);
  EXPECT_FLOAT_EQ(w->Value(), 0.25f);
}

TEST_F(SliderTest, AnimationFollowsTheQualityLevel) {
  UISlider* w = MakeSlider("Progress");
  w->autoSaveLoad = false;
  app.Step();
  QualityManager::SetQuality(Quality::Low);
  // At low quality no frame is needed: value and label are at the target when the call returns.
  w->SetValueAnimation(0.9f, 0.5f);
  EXPECT_FLOAT_EQ(w->Value(), 0.9f);  // at once
  EXPECT_EQ(label->text, "0.9");

  QualityManager::SetQuality(Quality::High);  // level 2: twice as long
  w->SetValueAnimation(0.1f, 0.5f);
  // Half of the stretched 1 s has passed. Had the duration stayed at 0.5 s, the value would
  // already be 0.1 and fail the lower bound.
  Run(0.5);
  EXPECT_GT(w->Value(), 0.15f);
  EXPECT_LT(w->Value(), 0.85f);
  // Together 63 frames, three more than the one-second animation needs.
  Run(0.55);
  EXPECT_FLOAT_EQ(w->Value(), 0.1f);
  EXPECT_EQ(label->text, "0.1");
}

TEST(TextExtendFormat, NumberFormatsTheGameWrites) {
  // Halves round away from zero: -3.5 gives -4 and 0.85 gives 0.9, although the double nearest to
  // 0.85 lies just below it, so rounding has to follow the decimal digits. A # drops a digit that
  // is not needed (0.5 becomes ".5") while a 0 pads. A format with {0} has the number put in its
  // place, an empty one gives the plain number, and one with no placeholder comes back as it is.
  const struct {
    double value;
    const char* format;
    const char* shown;
  } cases[] = {
      {0.84, "#0.0", "0.8"},  {0.85, "#0.0", "0.9"}, {12, "#0.0", "12.0"},   {1234567, "#,##0", "1,234,567"},
      {-3.5, "#0", "-4"},     {0.5, ".##", ".5"},    {7, "00", "07"},        {0.256, "0.0%", "25.6%"},
      {1500.5, "N1", "1,500.5"}, {2.345, "F2", "2.35"}, {0.75, "P0", "75 %"}, {42, "D4", "0042"},
      {250, "{0}", "250"},    {250, "+{0}", "+250"}, {0.5, "", "0.5"},       {3, "x", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextExtend::FormatNumber(c.value, c.format), c.shown) << c.format;
}

class CountTest : public WidgetsTest {
 protected:
  // Each call makes a new object under the same name, so two texts in one test differ only as
  // objects.
  Text* MakeText() { return GameObject::CreateWith<RectTransform>("Coins")->AddComponent<Text>(); }
};

TEST_F(CountTest, AutomaticDurationGrowsWithTheTargetWithinLimits) {
  Text* t = MakeText();
  // A duration of -1 asks for an automatic one. Counting from 0, the results fit a hundredth of a
  // second per unit, kept between 0.25 and 1.5: 80 gives 0.8, 1000 would give 10 and is cut to
  // 1.5, and 10 would give 0.1 and is raised to 0.25.
  EXPECT_FLOAT_EQ(TextExtend::DOText(t, 0, 1000, -1, 0, "{0}", nullptr, nullptr).Duration(), 1.5f);
  EXPECT_FLOAT_EQ(TextExtend::DOText(t, 0, 10, -1, 0, "{0}", nullptr, nullptr).Duration(), 0.25f);
  EXPECT_FLOAT_EQ(TextExtend::DOText(t, 0, 80, -1, 0, "{0}", nullptr, nullptr).Duration(), 0.8f);

  bool done = false;
  TextExtend::DOText(t, 0, 1000, -1, 0, "{0}", nullptr, [&] { done = true; });
  // 87 frames, three short of the 90 that 1.5 s takes; the next six go past the end.
  Run(1.45);
  EXPECT_FALSE(done);
  EXPECT_NE(t->text, "1000");
  Run(0.1);
  EXPECT_TRUE(done);
  EXPECT_EQ(t->text, "1000");
}

TEST_F(CountTest, CountsThroughEveryShownNumberOnceAfterItsDelay) {
  Text* t = MakeText();
  std::vector<int> shown;
  TextExtend::DOText(t, 100, 110, 0.5f, 0.25f, "+{0}", [&](int v) { shown.push_back(v); }, nullptr);
  // The start number is written by the call itself, before the delay has run and without calling
  // the change callback.
  EXPECT_EQ(t->text, "+100");
  Run(0.2);
  EXPECT_TRUE(shown.empty());
  Run(0.6);
  EXPECT_EQ(t->text, "+110");
  ASSERT_FALSE(shown.empty());
  // Sorted and without equal neighbours means strictly rising. Numbers may still be skipped when
  // one frame moves the count by more than one.
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end());  // no repeats
  EXPECT_EQ(shown.back(), 110);
}

TEST_F(CountTest, SecondCountOnTheSameTextReplacesTheFirst) {
  Text* t = MakeText();
  Text* other = MakeText();
  int firstDone = 0, secondDone = 0, otherDone = 0;
  TextExtend::DOText(t, 0, 500, 1.f, 0, "{0}", nullptr, [&] { ++firstDone; });
  TextExtend::DOText(other, 0, 5, 0.5f, 0, "{0}", nullptr, [&] { ++otherDone; });
  Run(0.3);
  TextExtend::DOText(t, 0, 20, 0.25f, 0, "{0}", nullptr, [&] { ++secondDone; });
  // Long enough for the first count to have reached its own end at 1 s, so firstDone staying 0
  // means its callback was dropped and not merely late.
  Run(1.5);
  EXPECT_EQ(firstDone, 0);
  EXPECT_EQ(secondDone, 1);
  EXPECT_EQ(otherDone, 1);  // another text's count is left alone
  EXPECT_EQ(t->text, "20");
}

TEST_F(CountTest, CountOnATextThatGoesAwayStopsQuietly) {
  Text* t = MakeText();
  int changes = 0, done = 0;
  TextExtend::DOText(t, 0, 100, 1.f, 0, "{0}", [&](int) { ++changes; }, [&] { ++done; });
  Run(0.2);
  int before = changes;
  // The count is 0.2 s into its one second here. Neither callback may run afterwards, not even the
  // one for completion.
  GameObject::Destroy(t->gameObject());
  Run(1.5);
  EXPECT_EQ(changes, before);
  EXPECT_EQ(done, 0);
}

TEST_F(CountTest, TypedTextShowsTheStartThenTheEnd) {
  Text* t = MakeText();
  bool done = false;
  // Explicit strings choose the overload that types text in place of the one that counts numbers.
  TextExtend::DOText(t, std::string("Loading"), std::string("Ready!"), 0.5f, 0, "", [&] { done = true; });
  EXPECT_EQ(t->text, "Loading");
  // Half the time writes three of the six new letters over the start of the old text: "Rea" plus
  // what "Loading" has from its fourth letter on.
  Run(0.25);
  EXPECT_EQ(t->text.substr(0, 3), "Rea");
  EXPECT_EQ(t->text.substr(3), "ding");  // the old text's rest
  Run(0.3);
  EXPECT_TRUE(done);
  // The old text is one letter longer, so its last "g" must be gone at the end.
  EXPECT_EQ(t->text, "Ready!");
}

TEST_F(CountTest, NumberTextTicksAtEveryChangeAndClosesOnce) {
  std::vector<std::string> sounds;
  // Puts a recorder in place of the sound player, so both the number and the order of sounds can
  // be checked.
  UISound::SetPlayer([&](const std::string& name) { sounds.push_back(name); });
  auto* obj = GameObject::CreateWith<RectTransform>("CoinText");
  Text* t = obj->AddComponent<Text>();
  auto* number = obj->AddComponent<UITextNumber>();
  number->DOAnimation(0, 6, 0.5f, 0, "{0}");
  Run(0.7);
  EXPECT_EQ(t->text, "6");
  ASSERT_GE(sounds.size(), 2u);
  EXPECT_EQ(sounds.back(), "sfx_score_stop");
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "sfx_score_stop"), 1);
  long ticks = std::count(sounds.begin(), sounds.end(), "sfx_score_loop");
  EXPECT_GE(ticks, 1);
  // From 0 to 6 there are six changes. A frame that passes over a number ticks once for both, so
  // fewer ticks are accepted.
  EXPECT_LE(ticks, 6);
}

class ScoreTest : public WidgetsTest {
 protected:
  // The batch ends with SetUp, so toast and score wake with all their references set, before the
  // test body starts.
  void SetUp() override {
    ActivationBatch batch(app);
    auto* root = GameObject::CreateWith<RectTransform>("Score");
    scoreTxt = GameObject::CreateWith<RectTransform>("ScoreTxt", root->transform())->AddComponent<Text>();
    comboTxt = GameObject::CreateWith<RectTransform>("ComboTxt", root->transform())->AddComponent<Text>();
    auto* toastObj = GameObject::CreateWith<RectTransform>("Perfect", root->transform());
    toastText = GameObject::CreateWith<RectTransform>("Mes", toastObj->transform())->AddComponent<Text>();
    toast = toastObj->AddComponent<UIPerfectToast>();
    toast->textMes = toastText;
    toast->textMesRectTransform = toastText->rectTransform();
    score = root->AddComponent<UIScore>();
    score->scoreTxt = scoreTxt;
    score->scoreTxtTransform = scoreTxt->transform();
    score->comboTxt = comboTxt;
    score->comboTxtTransform = comboTxt->transform();
    score->perfectToast = toast;
  }
  UIScore* score = nullptr;
  UIPerfectToast* toast = nullptr;
  Text *scoreTxt = nullptr, *comboTxt = nullptr, *toastText = nullptr;
};

TEST_F(ScoreTest, ScoreShowsAndCelebratesTheHighScoreOnce) {
  app.Step();
  EXPECT_EQ(UIScore::instance(), score);
  // The bound lies between the two scores used here: 50 is only shown, 51 is celebrated.
  GameStatisticsManager::SetScore(50);
  EXPECT_EQ(scoreTxt->text, "50");
  EXPECT_FALSE(score->isShowHighScore);
  EXPECT_FALSE(toast->isShowing());

  GameStatisticsManager::SetScore(51);
  EXPECT_TRUE(score->isShowHighScore);
  EXPECT_TRUE(toast->isShowing());
  EXPECT_EQ(toastText->text, "HIGH SCORE");
  Run(2.2);  // 1.5 s on screen once the entry is over, then the fade
  EXPECT_FALSE(toast->isShowing());
  EXPECT_FALSE(toastText->gameObject()->activeSelf());

  // A still higher score brings no second toast, because isShowHighScore is already set.
  GameStatisticsManager::SetScore(80);
  EXPECT_FALSE(toast->isShowing());
  GameStatisticsManager::SetScore(0);
  EXPECT_EQ(scoreTxt->text, "0");
}

TEST_F(ScoreTest, ComboCountsUpAndResets) {
  app.Step();
  GameStatisticsManager::SetPerfect(3);
  EXPECT_TRUE(comboTxt->gameObject()->activeSelf());
  EXPECT_EQ(comboTxt->text, "3");
  GameStatisticsManager::SetPerfect(4);
  // The combo counts the calls with a value above zero, not the value itself: 3 and then 4 make 2.
  // The label shows the value.
  EXPECT_EQ(score->combo, 2);
  GameStatisticsManager::SetPerfect(0);
  EXPECT_EQ(score->combo, 0);
  EXPECT_FALSE(comboTxt->gameObject()->activeSelf());
  EXPECT_EQ(comboTxt->text, "1");

  score->type = UIAnimType::Zoom;
  GameStatisticsManager::SetPerfect(2);
  EXPECT_EQ(comboTxt->text, "2");
  EXPECT_TRUE(comboTxt->gameObject()->activeSelf());
  GameStatisticsManager::SetPerfect(0);
  // The text left behind on a reset depends on the animation type: "-" for Zoom, "1" for the type
  // used above. The label is hidden either way.
  EXPECT_EQ(comboTxt->text, "-");
  EXPECT_FALSE(comboTxt->gameObject()->activeSelf());
}

TEST_F(ScoreTest, AGoneScoreIgnoresTheCounters) {
  app.Step();
  GameObject::Destroy(score->gameObject());
  // Runs a frame after Destroy, so the counters below change once the widget is gone.
  app.Step();
  GameStatisticsManager::SetScore(99);  // must not reach the destroyed widget
  GameStatisticsManager::SetPerfect(5);
  EXPECT_EQ(UIScore::instance(), nullptr);
}

TEST_F(WidgetsTest, PerfectToastReportsMissingPartsAndStillWorksWithoutThem) {
  auto* obj = GameObject::CreateWith<RectTransform>("Perfect");
  // No batch here: the toast wakes inside AddComponent with both references null, so its two
  // messages are logged before any frame runs.
  auto* toast = obj->AddComponent<UIPerfectToast>();
  EXPECT_EQ(Logged("[PerfectToast] textMes NULL"), 1);
  EXPECT_EQ(Logged("[PerfectToast] textMesRectTransform NULL"), 1);
  toast->Show("PERFECT", 1, false);
  EXPECT_FALSE(toast->isShowing());
}

TEST_F(WidgetsTest, PerfectToastZoomRisesAndComesBack) {
  // Held by pointer so the batch can be ended in the middle of the test; the toast wakes at the
  // delete.
  ActivationBatch* batch = new ActivationBatch(app);
  auto* obj = GameObject::CreateWith<RectTransform>("Perfect");
  Text* text = GameObject::CreateWith<RectTransform>("Mes", obj->transform())->AddComponent<Text>();
  text->rectTransform()->SetAnchoredPosition({0, 200});
  auto* toast = obj->AddComponent<UIPerfectToast>();
  toast->type = UIAnimType::Zoom;
  toast->maxTranY = 100;
  toast->textMes = text;
  toast->textMesRectTransform = text->rectTransform();
  delete batch;
  // Read from the text's position on waking, which is why the position is set before the batch
  // ends.
  EXPECT_FLOAT_EQ(toast->beginTranY, 200);
  toast->Show("GREAT", 0.5f, false, Color(1, 0, 0, 1));
  Run(0.3);
  // The entry is over and the text stands at 200 + maxTranY = 300.
  EXPECT_FLOAT_EQ(text->rectTransform()->anchoredPosition().y, 300);
  EXPECT_EQ(text->color.g, 0);
  Run(0.5);
  EXPECT_FALSE(toast->isShowing());
  EXPECT_FLOAT_EQ(text->rectTransform()->anchoredPosition().y, 200);  // ready for the next one
}

TEST_F(WidgetsTest, ContentSizeHelperCyclesTheFitterWhenItsTextChanges) {
  auto* obj = GameObject::CreateWith<RectTransform>("Bubble");
  Text* text = obj->AddComponent<Text>();
  text->text = "Hi";
  auto* fitter = obj->AddComponent<ContentSizeFitter>();
  auto* helper = obj->AddComponent<ContentSizeHelper>();
  helper->contentSizeFitter = fitter;
  helper->contentText = text;
  // Lets the helper take in the first text, so the quiet frames below start from a settled state.
  app.Step();

  std::vector<bool> enabled;
  for (int i = 0; i < 4; ++i) {
    app.Step();
    enabled.push_back(fitter->enabled());
  }
  EXPECT_EQ(enabled, std::vector<bool>(4, true));  // nothing changed, nothing done

  text->text = "A much longer message";
  enabled.clear();
  for (int i = 0; i < 4; ++i) {
    app.Step();
    enabled.push_back(fitter->enabled());
  }
  // The fitter is off for exactly one of the four frames and on again by the last.
  EXPECT_EQ(std::count(enabled.begin(), enabled.end(), false), 1);
  EXPECT_TRUE(enabled.back());
}

TEST_F(WidgetsTest, FloatingTextsComeFromThePoolRiseAndGoBack) {
  ActivationBatch* batch = new ActivationBatch(app);
  auto* managerObj = GameObject::Create("Effects");
  auto* templ = GameObject::Create("FloatText", managerObj->transform());
  TextMesh* mesh = templ->AddComponent<TextMesh>();
  auto* effects = managerObj->AddComponent<TextMeshEffectManager>();
  effects->textMesh = mesh;
  effects->initialPoolSize = 3;
  delete batch;
  app.Step();
  // The template stays hidden and is not counted in the pool; the three pooled objects are copies.
  EXPECT_FALSE(templ->activeSelf());
  EXPECT_EQ(ObjectPool::CountPooled(templ), 3);

  TextMesh* a = effects->DoAnimation("+10", Color(1, 1, 0, 1), {2, 1, 0});
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->gameObject()->activeInHierarchy());
  EXPECT_EQ(a->text(), "+10");
  EXPECT_FLOAT_EQ(a->transform()->position().x, 2);
  EXPECT_EQ(ObjectPool::CountSpawned(templ), 1);
  Run(0.3);
  // Started at y = 1 and ended at 2. The pointer can still be read because the object went back to
  // the pool and was not destroyed.
  EXPECT_FLOAT_EQ(a->transform()->position().y, 2);  // risen by moveYOffset
  EXPECT_FALSE(ObjectPool::IsSpawned(a->gameObject()));
  EXPECT_EQ(ObjectPool::CountPooled(templ), 3);
}

TEST_F(WidgetsTest, LevelLabelShowsTheLevelAboutToStart) {
  auto* dm = GameObject::Create("DataManager")->AddComponent<DataManager>();
  dm->ConfigureFromContent();
  dm->StartSequence(DataManager::DoLoad());
  GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
  // One frame lets the load sequence fill in the user data, which the next line needs.
  app.RunFrames(1);
  ASSERT_NE(DataManager::UserData(), nullptr);
  DataManager::UserData()->level = 4;

  auto* obj = GameObject::CreateWith<RectTransform>("Info");
  Text* levelTxt = GameObject::CreateWith<RectTransform>("LevelTxt", obj->transform())->AddComponent<Text>();
  levelTxt->text = "-";
  ActivationBatch* batch = new ActivationBatch(app);
  auto* info = obj->AddComponent<UIInfo>();
  info->levelTxt = levelTxt;
  delete batch;

  GameStateManager::LoadGame();
  // LoadGame alone leaves the label untouched; the number appears with Init.
  EXPECT_EQ(levelTxt->text, "-");
  GameStateManager::Init();
  EXPECT_EQ(levelTxt->text, "5");
  // The saved level is outside input: the largest one still shows the one after it.
  DataManager::UserData()->level = 2147483647;
  GameStateManager::LoadGame();
  GameStateManager::Init();
  // One more than the largest 32-bit int, so the sum has to be made in a wider type; in int it
  // would overflow.
  EXPECT_EQ(levelTxt->text, "2147483648");
}

}  // namespace
}  // namespace tt
