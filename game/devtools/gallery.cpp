/*
 * Builds a demo screen in code and replays a scripted tour of it. RunGallery makes sure a display
 * and the UI system exist, registers a scene whose builder is BuildGallery, loads it and runs
 * frames. BuildGallery creates the UI root first, because its manager is needed for the version
 * line, then lays out the cards and hands the animated pieces to a GalleryDirector. The director's
 * coroutine drives them through weak references, waiting in real seconds between steps. The popup
 * opens by the same path as a click: the script presses the button and the button's listener shows
 * it.
 */
#include "game/devtools/gallery.h"

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/display.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_effects.h"
#include "engine/ui/ui_system.h"
#include "game/ui/localization/localized_manager.h"
#include "game/ui/localization/ui_localized_text.h"
#include "game/ui/popup_mes.h"
#include "game/ui/theme.h"
#include "game/ui/ui_animation.h"
#include "game/ui/ui_builder.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_root.h"
#include "game/ui/ui_toast.h"
#include "game/ui/widgets/ui_perfect_toast.h"
#include "game/ui/widgets/ui_slider.h"
#include "game/ui/widgets/ui_text_number.h"
#include "game/ui/widgets/ui_toggle.h"

namespace tt {

namespace {

// A card on a page of its own: the page fills the screen and is the panel the screen cascades to
// (panels rest at (0, 0)); the card sits on it `top` below the top of the 1080 × 1920 reference.
RectTransform* PageCard(const std::string& name, RectTransform* screen, Vec2 size, float top, float delay) {
  // The fade belongs to the page, not the card, so the card keeps its own offset while the page
  // animates. The delay staggers the cards: callers pass 0, 0.08 and 0.16 seconds.
  RectTransform* page = UIBuilder::CreateStretched(name + "Page", screen);
  auto* anim = page->gameObject()->AddComponent<UIAnimation>();
  anim->animationIn = UIAnimation::Type::FadeIn;
  anim->animationOut = UIAnimation::Type::FadeOut;
  anim->timeAnimationIn = 0.3f;
  anim->timeDelayIn = delay;
  // The screen's cascade brings it in; until then it stays out of sight.
  page->gameObject()->SetActive(false);
  RectTransform* card = UIBuilder::Card(name, page, size);
  UIBuilder::Place(card, {0.5f, 1}, {0.5f, 1}, {0, -top});
  return card;
}

// Shows the text of key in the current language (and follows language changes).
template <class T>
T* Localize(T* text, const std::string& key) {
  // Hands its argument back so it can wrap the call that makes the label; a null text passes
  // straight through and gets no component.
  if (!text) return text;
  text->gameObject()->template AddComponent<UILocalizedText>()->SetKey(key);
  return text;
}

// The game's text for key with its first argument filled in.
std::string Tr(const std::string& key, const std::string& arg = "") {
  // The lookup happens at the moment of the call, so the returned string does not follow a later
  // language change; a label that must follow has to call this again.
  return FormatComposite(LocalizedManager::Key(key), arg);
}

// The anchors span the card's top edge, so the negative width is an inset: the heading is as wide
// as the card less 2 * SpaceL + 10. Callers pass an empty text when the words are filled in later.
Text* Heading(RectTransform* card, const std::string& text) {
  RectTransform* rt = UIBuilder::CreateRect("Heading", card, {0, 70});
  rt->SetAnchors({0, 1}, {1, 1});
  rt->SetPivot({0.5f, 1});
  rt->SetSizeDelta({-2 * Theme::SpaceL - 10, 70});
  rt->SetAnchoredPosition({0, -Theme::SpaceL + 4});
  return UIBuilder::Label("Text", rt, text, Theme::FontHeading, Theme::Ink, TextAnchor::MiddleLeft, true,
                          Theme::DisplayFont);
}

// A settings row: a label on the left and a control on the right.
RectTransform* Row(RectTransform* card, const std::string& name, const std::string& key, float top) {
  // Uses the same inset as Heading, so the two share their left and right edges. `top` runs from
  // the card's top edge to the row's; rows are 110 high, so tops 110 apart touch without
  // overlapping.
  RectTransform* row = UIBuilder::CreateRect(name, card, {0, 110});
  row->SetAnchors({0, 1}, {1, 1});
  row->SetPivot({0.5f, 1});
  row->SetSizeDelta({-2 * Theme::SpaceL - 10, 110});
  row->SetAnchoredPosition({0, -top});
  Localize(UIBuilder::Label("Label", row, "", Theme::FontBody, Theme::Ink, TextAnchor::MiddleLeft), key);
  return row;
}

// x is measured from the card's centre line. At -300, 0 and 300 the 272-wide buttons leave gaps of
// 28, and the outer ones reach 436 from the centre of a 960-wide card, 44 inside its edge.
Button* ButtonAt(RectTransform* card, const std::string& name, const std::string& key, const Swatch& swatch,
                 float x, float top) {
  Button* b = UIBuilder::PillButton(name, card, "", swatch, {272, Theme::ButtonHeight});
  Localize(UIBuilder::ButtonLabel(b), key);
  UIBuilder::Place(b->rectTransform(), {0.5f, 1}, {0.5f, 1}, {x, -top});
  return b;
}

}  // namespace

// The order matters at both ends: the UI root has to exist before its manager is used, and the
// director comes last because it is given the finished screen, counter, toast and button.
GalleryDirector* BuildGallery() {
  UIRoot root = UIRoot::Build();
  root.manager->bundleVersion = 100000;
  auto* languages = GameObject::Create("LocalizedManager")->AddComponent<LocalizedManager>();
  languages->loadAtStart = true;

  GameObject* canvas = UIBuilder::CreateCanvas("Gallery");
  UIBuilder::Background(canvas->transform());

  RectTransform* screenRt = UIBuilder::CreateStretched("Screen", canvas->transform());
  auto* screen = screenRt->gameObject()->AddComponent<UIAnimation>();
  screen->navigation = UIAnimation::NavigationType::Screen;
  screen->animationIn = UIAnimation::Type::SlideIn;
  screen->animationOut = UIAnimation::Type::SlideOut;
  screen->startPos = UIAnimation::MovePosition::RightScreenEdge;
  screen->endPos = UIAnimation::MovePosition::LeftScreenEdge;
  screen->timeAnimationIn = 0.35f;
  screen->timeAnimationOut = 0.3f;

  // ---- top bar: help button, title, coins
  RectTransform* top = UIBuilder::CreateRect("TopBar", screenRt, {0, 230});
  top->SetAnchors({0, 1}, {1, 1});
  top->SetPivot({0.5f, 1});
  top->SetSizeDelta({-2 * Theme::ScreenMargin, 230});
  top->SetAnchoredPosition({0, -20});
  Button* help = UIBuilder::RoundButton("BtnHelp", top, "?", Theme::Blue, 110);
  UIBuilder::Place(help->rectTransform(), {0, 0.5f}, {0, 0.5f}, {0, 0});
  auto* title = UIBuilder::ShadowLabel("Title", top, "Gallery", Theme::FontTitle + 8);
  auto* titleRt = static_cast<RectTransform*>(title->transform());
  // The title fills the bar between its neighbours: 150 clears the 110-wide help button by 40, and
  // 380 clears the 330-wide coin box by 50.
  titleRt->SetOffsetMin({150, 0});
  titleRt->SetOffsetMax({-380, 0});
  title->alignment = TextAnchor::MiddleLeft;

  // A corner radius of 48 is half the height of 96, which makes the ends full half circles; change
  // the two together.
  Image* coins = UIBuilder::RoundedImage("Coins", top, {330, 96}, Color::White(), 48);
  coins->gradient = Theme::Vertical(Theme::Card, Theme::CardTint);
  coins->outlineWidth = 4;
  coins->outlineColor = Theme::Yellow.edge;
  UIBuilder::Place(static_cast<RectTransform*>(coins->transform()), {1, 0.5f}, {1, 0.5f}, {0, 0});
  Image* coin = UIBuilder::RoundedImage("Coin", coins->transform(), {70, 70}, Color::White(), 35);
  coin->shape = ImageShape::Ellipse;
  coin->gradient = Theme::Vertical(Theme::Yellow.light, Theme::Yellow.face);
  coin->outlineWidth = 6;
  coin->outlineColor = Theme::Yellow.edge;
  UIBuilder::Place(static_cast<RectTransform*>(coin->transform()), {0, 0.5f}, {0, 0.5f}, {14, 0});
  // The coin ends at 14 + 70 = 84 from the left, so an inset of 96 keeps the amount 12 clear of
  // it.
  RectTransform* coinTextRt = UIBuilder::CreateStretched("Amount", coins->transform(), 96, 24, 6, 6);
  Text* counter = UIBuilder::Label("Text", coinTextRt, "0", Theme::FontHeading, Theme::Ink, TextAnchor::MiddleRight);

  // ---- buttons
  RectTransform* buttons = PageCard("CardButtons", screenRt, {960, 450}, 270, 0);
  Heading(buttons, "Buttons");
  ButtonAt(buttons, "BtnPlay", "base_Play", Theme::Green, -300, 125);
  ButtonAt(buttons, "BtnShop", "base_Shop", Theme::Blue, 0, 125);
  ButtonAt(buttons, "BtnSpin", "base_FreeSpin", Theme::Orange, 300, 125);
  ButtonAt(buttons, "BtnRooms", "base_MyRoom", Theme::Purple, -300, 285);
  ButtonAt(buttons, "BtnQuit", "base_Close", Theme::Red, 0, 285);
  Button* locked = ButtonAt(buttons, "BtnLocked", "base_Unlock", Theme::Grey, 300, 285);
  locked->SetInteractable(false);

  // ---- switches and sliders
  RectTransform* settings = PageCard("CardSettings", screenRt, {960, 480}, 745, 0.08f);
  Localize(Heading(settings, ""), "base_Settings");
  // Rows start at 120, 230 and 350, so the last ends at 460, inside the card's height of 480.
  RectTransform* music = Row(settings, "RowMusic", "base_Music", 120);
  Toggle* musicSwitch = UIBuilder::Switch("BtnMusic", music, true);
  UIBuilder::Place(musicSwitch->rectTransform(), {1, 0.5f}, {1, 0.5f}, {0, 0});
  RectTransform* sound = Row(settings, "RowSound", "base_Sound", 230);
  Toggle* soundSwitch = UIBuilder::Switch("BtnSound", sound, false, Theme::Blue);
  UIBuilder::Place(soundSwitch->rectTransform(), {1, 0.5f}, {1, 0.5f}, {0, 0});
  // The game's toggles, with their on/off caption; the gallery leaves the player's settings alone.
  for (Toggle* t : {musicSwitch, soundSwitch}) {
    // The caption is a sibling of the switch, placed in the same row with its right edge 176 in
    // from the row's right edge.
    RectTransform* capRt = UIBuilder::CreateRect("Status", t->transform()->parent(), {180, 80});
    UIBuilder::Place(capRt, {1, 0.5f}, {1, 0.5f}, {-176, 0});
    Text* cap = UIBuilder::Label("Text", capRt, "", Theme::FontCaption, Theme::InkSoft, TextAnchor::MiddleRight);
    auto* widget = t->gameObject()->AddComponent<UIToggle>();
    widget->autoSaveLoad = false;
    // The widget wants the UILocalizedText rather than the label, so Localize has to add that
    // component before it can be fetched.
    widget->status = Localize(cap, "On")->gameObject()->GetComponent<UILocalizedText>();
  }

  RectTransform* graphics = Row(settings, "RowGraphics", "base_Graphics", 350);
  auto* graphicsLabelRt = static_cast<RectTransform*>(graphics->Find("Label"));
  // The label starts out as wide as the row. This pulls its right edge back to 250 from the row's
  // left, leaving the rest for the slider and its value.
  graphicsLabelRt->SetOffsetMax({-graphics->size().x + 250, 0});
  Slider* slider = UIBuilder::ProgressSlider("Graphics", graphics, 430, Theme::Purple);
  UIBuilder::Place(slider->rectTransform(), {1, 0.5f}, {1, 0.5f}, {-200, 0});
  // Four whole steps, 0 to 3, which become the suffix of the quality key. The starting value of 2
  // is set without notifying, so it must agree with the "base_Quality_2" given to the caption
  // below.
  slider->SetMinValue(0);
  slider->SetMaxValue(3);
  slider->SetWholeNumbers(true);
  slider->SetValueWithoutNotify(2);
  auto* uiSlider = slider->gameObject()->AddComponent<UISlider>();
  uiSlider->autoSaveLoad = false;
  // The caption is written by the change action below, so the widget is told not to update a
  // status itself.
  uiSlider->autoUpdateStatus = false;
  Text* qualityText = UIBuilder::Label("Value", graphics, "", Theme::FontCaption, Theme::InkSoft, TextAnchor::MiddleRight);
  // The value takes the last 190 of the row, while the slider ends 200 from the right, which
  // leaves 10 between them.
  static_cast<RectTransform*>(qualityText->transform())->SetOffsetMin({graphics->size().x - 190, 0});
  auto* quality = Localize(qualityText, "base_Quality_2")->gameObject()->GetComponent<UILocalizedText>();
  WeakRef<UILocalizedText> qualityRef(quality);
  uiSlider->OnChangedAction([qualityRef](float v) {
    // Adding 0.5 before the cast rounds to the nearest step instead of cutting down: 1.9999 gives
    // 2, not 1. The weak reference covers a caption destroyed before the slider.
    if (qualityRef) qualityRef->SetKey("base_Quality_" + std::to_string(static_cast<int>(v + 0.5f)));
  });

  // ---- progress
  RectTransform* progress = PageCard("CardProgress", screenRt, {960, 310}, 1250, 0.16f);
  // Left empty because the level text takes an argument; writeArgs below fills it, not a
  // UILocalizedText.
  Text* level = Heading(progress, "");
  Image* chipNew = UIBuilder::Chip("ChipNew", progress, "", Theme::Red, {170, 62});
  Localize(chipNew->transform()->Find("Label")->gameObject()->GetComponent<Text>(), "base_New");
  // The x2 chip is 140 wide and ends SpaceL + 10 from the card's right, so it starts at SpaceL +
  // 150; ending this one at SpaceL + 170 leaves 20 between them.
  UIBuilder::Place(static_cast<RectTransform*>(chipNew->transform()), {1, 1}, {1, 1}, {-Theme::SpaceL - 170, -Theme::SpaceL - 8});
  Image* chipX2 = UIBuilder::Chip("ChipX2", progress, "x2", Theme::Orange, {140, 62});
  UIBuilder::Place(static_cast<RectTransform*>(chipX2->transform()), {1, 1}, {1, 1}, {-Theme::SpaceL - 10, -Theme::SpaceL - 8});
  Slider* bar = UIBuilder::ProgressSlider("Progress", progress, 860, Theme::Green, false);
  UIBuilder::Place(bar->rectTransform(), {0.5f, 1}, {0.5f, 1}, {0, -140});
  // Matches the caption written below: 13 of 20 is 0.65. Change both together.
  bar->SetValue(0.65f);
  bar->transition = Transition::None;  // a progress bar, not a control: no press tint
  bar->SetInteractable(false);
  RectTransform* caption = UIBuilder::CreateRect("Caption", progress, {860, 60});
  UIBuilder::Place(caption, {0.5f, 1}, {0.5f, 1}, {0, -205});
  Text* stories = UIBuilder::Label("Text", caption, "", Theme::FontCaption, Theme::InkSoft, TextAnchor::MiddleLeft, false);
  // Labels with an argument are written from the language table, again whenever it changes.
  WeakRef<Text> levelRef(level), storiesRef(stories);
  // Holds weak references because the language event can outlive the labels; each label is checked
  // on its own.
  auto writeArgs = [levelRef, storiesRef] {
    if (levelRef) levelRef->text = Tr("base_Level", "12");
    if (storiesRef) storiesRef->text = Tr("base_Stories") + " 13 / 20";
  };
  writeArgs();
  LocalizedManager::onSetLocalized().Subscribe(level, writeArgs);

  // The "perfect" toast of the score widget, floating over the progress card.
  RectTransform* perfectRt = UIBuilder::CreateRect("Perfect", screenRt, {900, 140});
  // Centred on the progress card, whose middle lies at 1250 + 310 / 2 = 1405 below the top.
  UIBuilder::Place(perfectRt, {0.5f, 1}, {0.5f, 0.5f}, {0, -1405});
  auto* perfectText = UIBuilder::ShadowLabel("Text", perfectRt, "", Theme::FontHero, Theme::Yellow.face);
  if (auto* shadow = perfectText->GetComponent<Shadow>()) {
    shadow->effectColor = Color(0.45f, 0.20f, 0.05f, 0.95f);
    shadow->effectDistance = {0, -5};
  }
  auto* perfect = perfectRt->gameObject()->AddComponent<UIPerfectToast>();
  perfect->type = UIAnimType::Scale;
  perfect->textMes = perfectText;
  perfect->textMesRectTransform = static_cast<RectTransform*>(perfectText->transform());
  perfect->textColor = Theme::Yellow.face;
  // Only the text is hidden. The UIPerfectToast sits on the parent, which stays active and can be
  // asked to show it.
  perfectText->gameObject()->SetActive(false);

  // ---- bottom: the popup on demand, the version line
  Button* popupButton = UIBuilder::PillButton("BtnPopup", screenRt, "", Theme::Purple, {560, Theme::ButtonHeightLarge});
  Localize(UIBuilder::ButtonLabel(popupButton), "base_WatchVideo");
  UIBuilder::Place(popupButton->rectTransform(), {0.5f, 0}, {0.5f, 0}, {0, 125});
  RectTransform* versionRt = UIBuilder::CreateRect("Version", screenRt, {900, 50});
  UIBuilder::Place(versionRt, {0.5f, 0}, {0.5f, 0}, {0, 50});
  Text* version = UIBuilder::Label("Text", versionRt, "", Theme::FontSmall, Color(1, 1, 1, 0.85f),
                                   TextAnchor::MiddleCenter, true);
  // The label stays empty here; the UI manager is given it in its list of version texts.
  root.manager->versionBuildTexts.emplace_back(version);
  popupButton->onClick.AddListener(popupButton, [] {
    // The texts are looked up on each click, so the popup opens in the language current at that
    // time. Confirming shows the congratulations notice, declining the "later" one.
    PopupMes::Show(Tr("base_Reward"), Tr("base_UnlockStoryByAd"), Tr("base_OK"),
                   [] { UIToast::ShowNotice(Tr("base_Congratulations")); }, Tr("base_NoThanks"),
                   [] { UIToast::ShowNotice(Tr("base_Later")); }, true);
  });

  auto* coinNumber = counter->gameObject()->AddComponent<UITextNumber>();
  coinNumber->text = counter;

GameObject* directorObj = GameObject::Create("GalleryDirector", canvas->transform());
  auto* director = directorObj->AddComponent<GalleryDirector>();
  // The script tests each of these before using it, so a reference left empty drops its step and
  // the rest still plays.
  director->screen = screen;
  director->counter = coinNumber;
  director->perfect = perfect;
  director->popupButton = popupButton;
  return director;
}

void GalleryDirector::Start() { StartSequence(Script()); }

// Never returns: the loop runs for as long as the sequence does. The waits of one round add up to
// 13.2 seconds, which fits inside kRound's 14; when steps are added or lengthened, kRound has to
// grow too, or a headless run stops before the round ends.
Sequence GalleryDirector::Script() {
  for (;;) {
    if (screen) screen->Show();
    co_await WaitRealSeconds{0.9};
    if (counter) {
      counter->DOAnimation(0, 1250, -1, 0, "{0}");
      WeakRef<Transform> coins = counter->transform();
      // Fires 1.6 seconds after the count starts, at the same point as the error toast below. The
      // script does not wait for it, so the counter is held weakly in case it is gone by then.
      DelayedCall(1.6f, [coins] {
        if (coins) UIAnimation::DoScale(coins.get(), 1.2f, 0.25f, 0, true);
      });
    }
    UIToast::ShowNotice(Tr("base_NewAdventure"));
    co_await WaitRealSeconds{1.6};
    UIToast::ShowError(Tr("base_ToastNotEnoughMoney"));
    co_await WaitRealSeconds{1.6};
    UIToast::ShowUnlock(Tr("base_Congratulations"));
    if (perfect) perfect->Show("PERFECT!", 1.0f, true);
    co_await WaitRealSeconds{1.6};
    // The toast is given 1.4 seconds and the wait is 2.3, leaving 0.9 before the popup opens.
    UIToast::ShowLoading(Tr("base_PleaseWait"), 1.4f);
    co_await WaitRealSeconds{2.3};
    // Runs the click listener added in BuildGallery, so the popup's texts and answers are defined
    // there.
    if (popupButton) popupButton->Press();
    co_await WaitRealSeconds{2.2};
    // Answer the popup as a player would.
    if (PopupMes* p = PopupMes::instance(); p && p->confirmButton) p->confirmButton->Press();
    co_await WaitRealSeconds{2.0};
    if (screen) screen->Hide();
    // Hiding takes 0.3 seconds (timeAnimationOut), so the screen is out well before the loop shows
    // it again.
    co_await WaitRealSeconds{1.0};
  }
}

// Returns 1 when no display can be opened, otherwise the app's exit code. A display or UI system
// the app already has is reused, and then the size and headless options do not reshape it.
int RunGallery(App& app, const GalleryOptions& options) {
  if (!Display::Find(app)) {
    auto& display = app.AddModule<Display>(DisplayOptions{.headless = options.headless,
                                                         .width = options.width,
                                                         .height = options.height,
                                                         .title = "Tale Tap - Gallery"});
    if (!display.ok()) {
      Log::Error("[Gallery] no display: " + display.error());
      return 1;
    }
  }
  if (!app.GetModule<UISystem>()) app.AddModule<UISystem>(app);
  // Set before the scene is loaded, so that the language manager built there starts with it.
  if (!options.lang.empty()) LocalizedManager::SetOverrideLanguage(options.lang);
  app.scenes().AddToBuildList("Gallery", [](Scene&) { BuildGallery(); });
  // The new scene is the last in the build list, hence count - 1: after three registered scenes it
  // is index 3.
  app.scenes().LoadScene(app.scenes().buildListCount() - 1);
  // An explicit frame count wins, even in a headless run. Without one, a headless run stops after
  // 14 * 60 = 840 frames, one round at 60 frames a second, and a windowed run goes on until the
  // app quits.
  if (options.frames) app.RunFrames(*options.frames);
  else if (options.headless) app.RunFrames(static_cast<int64_t>(GalleryDirector::kRound * 60));
  else return app.Run();
  return app.exitCode();
}

}  // namespace tt
