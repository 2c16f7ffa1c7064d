#include "game/devtools/gallery.h"

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/display.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/ui/popup_mes.h"
#include "game/ui/theme.h"
#include "game/ui/ui_animation.h"
#include "game/ui/ui_builder.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_root.h"
#include "game/ui/ui_toast.h"

namespace tt {

namespace {

// A card on a page of its own: the page fills the screen and is the panel the screen cascades to
// (panels rest at (0, 0)); the card sits on it `top` below the top of the 1080 × 1920 reference.
RectTransform* PageCard(const std::string& name, RectTransform* screen, Vec2 size, float top, float delay) {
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
RectTransform* Row(RectTransform* card, const std::string& name, const std::string& label, float top) {
  RectTransform* row = UIBuilder::CreateRect(name, card, {0, 110});
  row->SetAnchors({0, 1}, {1, 1});
  row->SetPivot({0.5f, 1});
  row->SetSizeDelta({-2 * Theme::SpaceL - 10, 110});
  row->SetAnchoredPosition({0, -top});
  UIBuilder::Label("Label", row, label, Theme::FontBody, Theme::Ink, TextAnchor::MiddleLeft);
  return row;
}

Button* ButtonAt(RectTransform* card, const std::string& name, const std::string& label, const Swatch& swatch,
                 float x, float top) {
  Button* b = UIBuilder::PillButton(name, card, label, swatch, {272, Theme::ButtonHeight});
  UIBuilder::Place(b->rectTransform(), {0.5f, 1}, {0.5f, 1}, {x, -top});
  return b;
}

}  // namespace

GalleryDirector* BuildGallery() {
  UIRoot root = UIRoot::Build();
  root.manager->bundleVersion = 100000;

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
  titleRt->SetOffsetMin({150, 0});
  titleRt->SetOffsetMax({-380, 0});
  title->alignment = TextAnchor::MiddleLeft;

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
  RectTransform* coinTextRt = UIBuilder::CreateStretched("Amount", coins->transform(), 96, 24, 6, 6);
  Text* counter = UIBuilder::Label("Text", coinTextRt, "0", Theme::FontHeading, Theme::Ink, TextAnchor::MiddleRight);

  // ---- buttons
  RectTransform* buttons = PageCard("CardButtons", screenRt, {960, 450}, 270, 0);
  Heading(buttons, "Buttons");
  ButtonAt(buttons, "BtnPlay", "Play", Theme::Green, -300, 125);
  ButtonAt(buttons, "BtnShop", "Shop", Theme::Blue, 0, 125);
  ButtonAt(buttons, "BtnSpin", "Spin", Theme::Orange, 300, 125);
  ButtonAt(buttons, "BtnRooms", "Rooms", Theme::Purple, -300, 285);
  ButtonAt(buttons, "BtnQuit", "Quit", Theme::Red, 0, 285);
  Button* locked = ButtonAt(buttons, "BtnLocked", "Locked", Theme::Grey, 300, 285);
  locked->SetInteractable(false);

  // ---- switches and sliders
  RectTransform* settings = PageCard("CardSettings", screenRt, {960, 480}, 745, 0.08f);
  Heading(settings, "Settings");
  RectTransform* music = Row(settings, "RowMusic", "Music", 120);
  Toggle* musicSwitch = UIBuilder::Switch("BtnMusic", music, true);
  UIBuilder::Place(musicSwitch->rectTransform(), {1, 0.5f}, {1, 0.5f}, {0, 0});
  RectTransform* sound = Row(settings, "RowSound", "Sound", 230);
  Toggle* soundSwitch = UIBuilder::Switch("BtnSound", sound, false, Theme::Blue);
  UIBuilder::Place(soundSwitch->rectTransform(), {1, 0.5f}, {1, 0.5f}, {0, 0});
  RectTransform* volume = Row(settings, "RowVolume", "Volume", 350);
  auto* volumeLabelRt = static_cast<RectTransform*>(volume->Find("Label"));
  volumeLabelRt->SetOffsetMax({-volume->size().x + 230, 0});
  Slider* slider = UIBuilder::ProgressSlider("Volume", volume, 520, Theme::Purple);
  UIBuilder::Place(slider->rectTransform(), {1, 0.5f}, {1, 0.5f}, {-130, 0});
  Text* volumeValue = UIBuilder::Label("Value", volume, "70%", Theme::FontBody, Theme::InkSoft, TextAnchor::MiddleRight);
  auto* valueRt = static_cast<RectTransform*>(volumeValue->transform());
  valueRt->SetOffsetMin({volume->size().x - 120, 0});
  slider->SetValue(0.7f);
  WeakRef<Text> valueRef(volumeValue);
  slider->onValueChanged.AddListener(slider, [valueRef](float v) {
    if (valueRef) valueRef->text = std::to_string(static_cast<int>(v * 100 + 0.5f)) + "%";
  });

  // ---- progress
  RectTransform* progress = PageCard("CardProgress", screenRt, {960, 310}, 1250, 0.16f);
  Heading(progress, "Level 12");
  Image* chipNew = UIBuilder::Chip("ChipNew", progress, "NEW", Theme::Red, {150, 62});
  UIBuilder::Place(static_cast<RectTransform*>(chipNew->transform()), {1, 1}, {1, 1}, {-Theme::SpaceL - 180, -Theme::SpaceL - 8});
  Image* chipX2 = UIBuilder::Chip("ChipX2", progress, "x2", Theme::Orange, {150, 62});
  UIBuilder::Place(static_cast<RectTransform*>(chipX2->transform()), {1, 1}, {1, 1}, {-Theme::SpaceL - 10, -Theme::SpaceL - 8});
  Slider* bar = UIBuilder::ProgressSlider("Progress", progress, 860, Theme::Green, false);
  UIBuilder::Place(bar->rectTransform(), {0.5f, 1}, {0.5f, 1}, {0, -140});
  bar->SetValue(0.65f);
  bar->transition = Transition::None;  // a progress bar, not a control: no press tint
  bar->SetInteractable(false);
  RectTransform* caption = UIBuilder::CreateRect("Caption", progress, {860, 60});
  UIBuilder::Place(caption, {0.5f, 1}, {0.5f, 1}, {0, -205});
  UIBuilder::Label("Text", caption, "13 of 20 stories read", Theme::FontCaption, Theme::InkSoft,
                   TextAnchor::MiddleLeft, false);

  // ---- bottom: the popup on demand, the version line
  Button* popupButton = UIBuilder::PillButton("BtnPopup", screenRt, "Show popup", Theme::Purple,
                                              {560, Theme::ButtonHeightLarge});
  UIBuilder::Place(popupButton->rectTransform(), {0.5f, 0}, {0.5f, 0}, {0, 125});
  RectTransform* versionRt = UIBuilder::CreateRect("Version", screenRt, {900, 50});
  UIBuilder::Place(versionRt, {0.5f, 0}, {0.5f, 0}, {0, 50});
  Text* version = UIBuilder::Label("Text", versionRt, "", Theme::FontSmall, Color(1, 1, 1, 0.85f),
                                   TextAnchor::MiddleCenter, true);
  root.manager->versionBuildTexts.emplace_back(version);
  popupButton->onClick.AddListener(popupButton, [] {
    PopupMes::Show("Double coins?", "Watch a short video to double the coins you won.", "Watch",
                   [] { UIToast::ShowNotice("Coins doubled!"); }, "No thanks",
                   [] { UIToast::ShowNotice("Maybe next time"); }, true);
  });

  GameObject* directorObj = GameObject::Create("GalleryDirector", canvas->transform());
  auto* director = directorObj->AddComponent<GalleryDirector>();
  director->screen = screen;
  director->counter = counter;
  director->popupButton = popupButton;
  return director;
}

void GalleryDirector::Start() { StartSequence(Script()); }

Sequence GalleryDirector::Script() {
  for (;;) {
    if (screen) screen->Show();
    co_await WaitRealSeconds{0.9};
    if (counter) {
      WeakRef<Text> label = counter;
      UIAnimation::DoNumber(counter.get(), 0, 1250, "{0}", 0.01f, "", "", [label] {
        if (label) UIAnimation::DoScale(label->transform(), 1.2f, 0.25f, 0, true);
      });
    }
    UIToast::ShowNotice("Welcome to the gallery!");
    co_await WaitRealSeconds{1.6};
    UIToast::ShowError("Not enough money!");
    co_await WaitRealSeconds{1.6};
    UIToast::ShowUnlock("New room unlocked!");
    co_await WaitRealSeconds{1.6};
    UIToast::ShowLoading("Loading...", 1.4f);
    co_await WaitRealSeconds{2.3};
    if (popupButton) popupButton->Press();
    co_await WaitRealSeconds{2.2};
    // Answer the popup as a player would.
    if (PopupMes* p = PopupMes::instance(); p && p->confirmButton) p->confirmButton->Press();
    co_await WaitRealSeconds{2.0};
    if (screen) screen->Hide();
    co_await WaitRealSeconds{1.0};
  }
}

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
  app.scenes().AddToBuildList("Gallery", [](Scene&) { BuildGallery(); });
  app.scenes().LoadScene(app.scenes().buildListCount() - 1);
  if (options.frames) app.RunFrames(*options.frames);
  else if (options.headless) app.RunFrames(static_cast<int64_t>(GalleryDirector::kRound * 60));
  else return app.Run();
  return app.exitCode();
}

}  // namespace tt
