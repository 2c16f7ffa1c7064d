/*
 * Builds the home screen in code and keeps it in step with the player's progress. Create lays out
 * the panel, stores weak references to the parts that change and connects the buttons. Show runs
 * Refresh as the panel starts to appear, and Refresh derives the shop tutorial, locked buttons,
 * level caption and notice dots from the user data and ScreenFeatures. The tap handlers hold no
 * screen logic: they change the game state, post an event or call an opener from ScreenFeatures.
 * The current instance is shared through statics held by the App.
 */
#include "game/screens/ui_main_screen.h"

#include <cmath>
#include <cstdint>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_effects.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/bus/game_state_manager.h"
#include "game/data/coin_manager.h"
#include "game/data/data_manager.h"
#include "game/screens/screen_features.h"
#include "game/screens/screen_kit.h"
#include "game/screens/ui_settings.h"
#include "game/ui/localization/localized_manager.h"
#include "game/ui/ui_builder.h"
#include "game/util/date_time_converter.h"

namespace tt {

using namespace screen_kit;

namespace {

struct MainScreenStatics {
  UIMainScreen* instance = nullptr;
};
// The pointer belongs to the current App, not to the process, and does not own the screen;
// OnDestroy clears it.
MainScreenStatics& S() { return App::Current().Statics<MainScreenStatics>(); }

constexpr Color kUnlockedColor{1, 1, 1, 1};
constexpr Color kLockedColor{0.5f, 0.5f, 0.5f, 1};

// The face and edge of a button built by UIBuilder (what the locked shade darkens).
std::vector<WeakRef<Image>> ButtonImages(Button* b) {
  // Finds the parts by child name and leaves out a missing one, so the result may hold fewer than
  // two images.
  std::vector<WeakRef<Image>> out;
  for (const char* part : {"Edge", "Face"})
    if (Transform* t = b->transform()->Find(part))
      if (auto* img = t->gameObject()->GetComponent<Image>()) out.emplace_back(img);
  return out;
}

// A round side button with an icon and a caption under it.
Button* SideButton(const std::string& name, Transform* parent, const std::string& icon, const Swatch& swatch,
                   float top, Text** caption) {
  Button* b = UIBuilder::RoundButton(name, parent, "", swatch, 168);
  // The parameter top is a distance down from the column's upper edge, hence the minus sign. At
  // size 168 with a caption reaching 64 below it, a button takes 232 units, which fits the step of
  // 270 used in Create.
  UIBuilder::Place(b->rectTransform(), {0.5f, 1}, {0.5f, 1}, {0, -top});
  Image* img = Icon("Icon", b->transform()->Find("Face"), icon, {104, 104});
  (void)img;
  RectTransform* capRt = UIBuilder::CreateRect("Caption", b->transform(), {300, 60});
  // Hung by its top edge from the button's bottom edge with a gap of 4, so the caption lies
  // outside the round face.
  UIBuilder::Place(capRt, {0.5f, 0}, {0.5f, 1}, {0, -4});
  *caption = UIBuilder::ShadowLabel("Text", capRt, "", Theme::FontCaption, Theme::OnColor, TextAnchor::MiddleCenter,
                                    Theme::TextFont);
  (*caption)->resizeTextForBestFit = true;
  (*caption)->resizeTextMinSize = 20;
  (*caption)->resizeTextMaxSize = Theme::FontCaption;
  // The caption sits on the room's wall, which may be as light as the text: a dark rim keeps it legible.
  auto* rim = (*caption)->gameObject()->AddComponent<Outline>();
  rim->effectColor = Color(0.16f, 0.09f, 0.30f, 0.85f);
  rim->effectDistance = {2.5f, 2.5f};
  // Locked buttons show their own shade; the default disabled tint would fade them out.
  b->colors.disabledColor = Color::White();
  return b;
}

// A wide mode button: a pill with a picture on its left and a caption.
Button* ModeButton(const std::string& name, Transform* parent, const std::string& icon, const Swatch& swatch,
                   float x, Text** caption) {
  Button* b = UIBuilder::PillButton(name, parent, "", swatch, {450, 140});
  // x is measured from the middle of the row. Two buttons 450 wide at -240 and 240 leave a gap of
  // 30 between them.
  UIBuilder::Place(b->rectTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0});
  Transform* face = b->transform()->Find("Face");
  Image* img = Icon("Icon", face, icon, {92, 92});
  UIBuilder::Place(static_cast<RectTransform*>(img->transform()), {0, 0.5f}, {0, 0.5f}, {26, 0});
  Text* label = UIBuilder::ButtonLabel(b);
  auto* labelRt = static_cast<RectTransform*>(label->transform());
  // The icon covers 26 to 118 from the left edge, so the text starts at 128 to stay clear of it.
  // Only the horizontal offsets change; the vertical ones are read back and kept.
  labelRt->SetOffsetMin({128, labelRt->offsetMin().y});
  labelRt->SetOffsetMax({-22, labelRt->offsetMax().y});
  label->fontSize = Theme::FontCaption + 4;
  label->resizeTextForBestFit = true;
  label->resizeTextMinSize = 22;
  label->resizeTextMaxSize = Theme::FontCaption + 4;
  *caption = label;
  b->colors.disabledColor = Color::White();
  return b;
}

}  // namespace

UIMainScreen* UIMainScreen::Instance() { return S().instance; }

// The order of creation matters, since later siblings draw over earlier ones and get touches
// first. The tap area for the room therefore comes first and everything else lies above it.
UIMainScreen* UIMainScreen::Create(Transform& canvas) {
  UIAnimation* anim = ScreenPanel("MainScreen", canvas, UIAnimation::NavigationType::Screen);
  auto* root = static_cast<RectTransform*>(anim->transform());
  auto* screen = root->gameObject()->AddComponent<UIMainScreen>();
  // Reachable before its first showing (the object stays inactive until then).
  S().instance = screen;
  screen->anim = anim;

  // A tap on the room (behind the buttons) changes the character's animation.
  Button* homeAnim = UIBuilder::CreateStretched("BtnHomeAnim", root, 0, 0, 420, 520)->gameObject()->AddComponent<Button>();
  {
    // A button needs a graphic to be hit, so an image with a clear colour gives it an area without
    // drawing anything. With nothing visible to tint, the transition is off.
    auto* hit = homeAnim->gameObject()->AddComponent<Image>();
    hit->color = Color::Clear();
    homeAnim->transition = Transition::None;
    homeAnim->onClick.AddListener(screen, [screen] { screen->Ins_ChangeHomeAnim(); });
  }

  // ---- top: the level to play
  RectTransform* top = UIBuilder::CreateRect("Top", root, {0, 200});
  top->SetAnchors({0, 1}, {1, 1});
  top->SetPivot({0.5f, 1});
  // The anchors span the parent's width, so the x size is relative to it: minus two margins leaves
  // one margin free on each side. The y size is a plain height.
  top->SetSizeDelta({-2 * Theme::ScreenMargin, 200});
  top->SetAnchoredPosition({0, -190});
  Image* badge = UIBuilder::RoundedImage("LevelBadge", top, {560, 150}, Color::White(), 75);
  badge->gradient = Theme::Vertical(Theme::Card, Theme::CardTint);
  badge->raycastTarget = false;
  auto* edge = badge->gameObject()->AddComponent<Shadow>();
  edge->effectColor = Color(0.16f, 0.09f, 0.30f, 0.25f);
  edge->effectDistance = {0, -10};
  RectTransform* levelRt = UIBuilder::CreateStretched("Level", badge->transform(), 30, 30, 10, 10);
  screen->levelText = UIBuilder::Label("Text", levelRt, "", Theme::FontTitle, Theme::Ink, TextAnchor::MiddleCenter, true,
                                       Theme::DisplayFont);

  // ---- top left, across from the coins: the settings
  Button* settings = UIBuilder::RoundButton("BtnSettings", root, "", Theme::Purple, 112);
  UIBuilder::Place(settings->rectTransform(), {0, 1}, {0, 1}, {Theme::ScreenMargin - 10, -50});
  Icon("Icon", settings->transform()->Find("Face"), "icons/settings", {76, 76})->raycastTarget = false;
  screen->settingsBtn = settings;

  // ---- left side: shop, lucky wheel, random gift
  RectTransform* side = UIBuilder::CreateRect("Side", root, {260, 820});
  UIBuilder::Place(side, {0, 1}, {0, 1}, {44, -420});
  Text* shopCaption = nullptr;
  Text* luckyCaption = nullptr;
  Text* giftCaption = nullptr;
  Button* shop = SideButton("BtnShop", side, "icons/shop", Theme::Blue, 0, &shopCaption);
  Button* lucky = SideButton("BtnLuckySpin", side, "icons/wheel", Theme::Orange, 270, &luckyCaption);
  Button* gift = SideButton("BtnRandomGift", side, "icons/gift", Theme::Red, 540, &giftCaption);
  // Only captions with a fixed text are bound to a key here. The shop's caption switches between
  // its name and the unlock level, so RefreshButton writes it, as it does for the two mode
  // buttons.
  Localize(luckyCaption, "base_LuckyWheel");
  Localize(giftCaption, "base_RandomGift");
  screen->shopDecorBtn = shop;
  screen->shopDecorBtnImgs = ButtonImages(shop);
  screen->shopTxt = shopCaption;
  screen->luckySpinBtn = lucky;
  screen->randomGiftBtn = gift;
  screen->iconNoticeShop = NoticeDot(shop->transform());
  screen->iconNoticeLucky = NoticeDot(lucky->transform());
  // Both dots start hidden, so neither shows before the first Refresh has looked at coins and spin
  // time.
  for (GameObject* dot : {screen->iconNoticeShop.get(), screen->iconNoticeLucky.get()}) {
    dot->AddComponent<UIPulse>()->scale = 1.25f;
    dot->SetActive(false);
  }

  // ---- right side: the main level list
  RectTransform* sideRight = UIBuilder::CreateRect("SideRight", root, {260, 300});
  UIBuilder::Place(sideRight, {1, 1}, {1, 1}, {-44, -420});
  Text* levelsCaption = nullptr;
  Button* levels = SideButton("BtnLevels", sideRight, "icons/levels", Theme::Green, 0, &levelsCaption);
  Localize(levelsCaption, "base_Levels");
  screen->levelsBtn = levels;

  // ---- bottom: the two modes and play
  RectTransform* bottom = UIBuilder::CreateRect("Bottom", root, {0, 240});
  bottom->SetAnchors({0, 0}, {1, 0});
  bottom->SetPivot({0.5f, 0});
  bottom->SetSizeDelta({0, 240});
  bottom->SetAnchoredPosition({0, 100});
  Button* play = UIBuilder::PillButton("BtnPlay", bottom, "", Theme::Green, {680, 190});
  {
    Text* label = UIBuilder::ButtonLabel(play);
    label->fontSize = Theme::FontHero - 8;
    label->resizeTextMaxSize = Theme::FontHero - 8;
    Localize(label, "base_Play");
  }
  play->gameObject()->AddComponent<UIPulse>()->scale = 1.08f;
  screen->playBtn = play;

  RectTransform* modes = UIBuilder::CreateRect("Modes", root, {0, 160});
  modes->SetAnchors({0, 0}, {1, 0});
  modes->SetPivot({0.5f, 0});
  modes->SetSizeDelta({0, 160});
  // The bottom block covers 100 to 340 from the lower edge, so the modes at 420 sit 80 above it.
  // Moving or resizing one means checking the other.
  modes->SetAnchoredPosition({0, 420});
  Text* premiumCaption = nullptr;
  Text* dopCaption = nullptr;
  Button* premium = ModeButton("BtnPremium", modes, "icons/star", Theme::Purple, -240, &premiumCaption);
  Button* dop = ModeButton("BtnNewAdventure", modes, "icons/hand", Theme::Orange, 240, &dopCaption);
  screen->premiumBtn = premium;
  screen->premiumBtnImgs = ButtonImages(premium);
  screen->premiumTxt = premiumCaption;
  screen->newAdvantureBtn = dop;
  screen->newAdvantureImgs = ButtonImages(dop);
  screen->newAdvantureTxt = dopCaption;

  // ---- the shop tutorial: the room dims and a hand points at the shop
  Image* cover = UIBuilder::RoundedImage("ImgCover", root, {0, 0}, Theme::Overlay, 0);
  static_cast<RectTransform*>(cover->transform())->Stretch();
  cover->raycastTarget = false;
  // Index 1 puts the cover just above the root's first child and below the later ones: the room
  // dims while the buttons stay bright. It takes no raycasts, so taps still reach what lies under
  // it.
  cover->transform()->SetSiblingIndex(1);
  cover->gameObject()->SetActive(false);
  screen->imgCover = cover->gameObject();
  // A child of the shop button, so the hand follows it wherever the side column is placed.
  Image* hand = Icon("HandTut", shop->transform(), "icons/hand", {130, 130});
  // Beside the button, pointing at it, clear of its caption.
  UIBuilder::Place(static_cast<RectTransform*>(hand->transform()), {1, 0.5f}, {0.5f, 0.5f}, {80, -6});
  hand->transform()->SetLocalRotation(Quat::Euler(0, 0, 90));
  hand->gameObject()->AddComponent<UIPulse>()->scale = 1.2f;
  hand->gameObject()->SetActive(false);
  screen->handTut = hand->gameObject();

  shop->onClick.AddListener(screen, [screen] { screen->Ins_BtnShopClick(); });
  lucky->onClick.AddListener(screen, [screen] { screen->Ins_BtnLuckySpinClick(); });
  gift->onClick.AddListener(screen, [screen] { screen->Ins_BtnRandomGift(); });
  play->onClick.AddListener(screen, [screen] { screen->Ins_BtnPlayClick(); });
  premium->onClick.AddListener(screen, [screen] { screen->Ins_BtnPremiumClick(); });
  dop->onClick.AddListener(screen, [screen] { screen->Ins_BtnNewAdventureClick(); });
  levels->onClick.AddListener(screen, [screen] { screen->Ins_BtnLevelsClick(); });
  settings->onClick.AddListener(screen, [screen] { screen->Ins_BtnSettingsClick(); });
  // Written again in the new language, since the captions carry numbers.
  LocalizedManager::onSetLocalized().Subscribe(screen, [screen] {
    // The language can be set before any user data exists, and then there is no progress to write
    // into the captions.
    if (DataManager::UserData()) screen->Refresh();
  });
  return screen;
}

void UIMainScreen::Awake() {
  // Create has already set this for the screen it builds; setting it here also covers a component
  // that came about in another way, such as a clone. The same goes for the panel lookup below.
  S().instance = this;
  if (!anim) anim = GetComponent<UIAnimation>();
  SetShown(imgCover.get(), false);
  SetShown(handTut.get(), false);
}

// The unlock event is heard only while the screen is enabled. Nothing is lost when it is hidden,
// because Show refreshes everything.
void UIMainScreen::OnEnable() {
  if (auto* bus = EventDispatcher::Instance())
    bus->RegisterListener(EventID::OnUnlockedAllLevel, Callback::Of(this, &UIMainScreen::OnUnlockedAllLevel));
  // Restarted on each enable, since OnDisable stops the pulse.
  if (playBtn)
    if (auto* pulse = playBtn->GetComponent<UIPulse>()) pulse->Play(playPulseDelay);
}

void UIMainScreen::OnDisable() {
  if (auto* bus = EventDispatcher::Existing())
    bus->RemoveListener(EventID::OnUnlockedAllLevel, Callback::Of(this, &UIMainScreen::OnUnlockedAllLevel));
  if (playBtn)
    if (auto* pulse = playBtn->GetComponent<UIPulse>()) pulse->Stop();
}

void UIMainScreen::OnDestroy() {
  // Cleared only if it still points here, so destroying an old screen does not drop a newer one.
  if (S().instance == this) S().instance = nullptr;
  // Create subscribed with the screen as owner, and that subscription lasts through hiding, unlike
  // the unlock event. It must end here, as its lambda holds a raw pointer to the screen.
  LocalizedManager::onSetLocalized().UnsubscribeAll(this);
}

// A screen without its panel counts as hidden.
UIAnimStatus UIMainScreen::Status() const { return anim ? anim->Status() : UIAnimStatus::IsHide; }

void UIMainScreen::Show(Action onStart, Action onCompleted) {
  if (!anim) return;
  // The start callback keeps a weak reference and tests it after onStart, because the screen may
  // be gone by the time it runs or be destroyed by onStart itself.
  WeakRef<UIMainScreen> self(this);
  anim->Show(
      [self, onStart] {
        if (onStart) onStart();
        if (self) self->Refresh();
      },
      std::move(onCompleted), false);
}

void UIMainScreen::Hide() {
  if (anim) anim->Hide();
  // The tutorial goes away with the screen; the next Refresh decides afresh whether it is due.
  if (handTut && handTut->activeSelf()) {
    SetShown(imgCover.get(), false);
    SetShown(handTut.get(), false);
  }
}

// Without user data everything is left as it was, so a later call has to fill the screen.
void UIMainScreen::Refresh() {
  UserData* user = DataManager::UserData();
  if (!user) return;
  // Level 4 is the first at which the shop opens with its default unlock level of 3. The test is
  // for equality, so a player already at level 5 does not get the tutorial. At level 4 it returns
  // on each refresh until the shop button is tapped.
  const bool shopTut = !user->isShopTutShowed && user->level == 4 && ScreenFeatures::Current().shop;
  SetShown(imgCover.get(), shopTut);
  SetShown(handTut.get(), shopTut);
  if (handTut)
    if (auto* pulse = handTut->GetComponent<UIPulse>()) pulse->Play(0.9f);
  RefreshUnlockables();
  // The stored level counts from zero, so 4 reads as 5. It is widened before the addition so that
  // the largest int cannot overflow.
  if (levelText) levelText->text = Tr("base_Level", std::to_string(int64_t{user->level} + 1));
  RefreshShopNotice();
  RefreshLuckyNotice();
}

// Two separate conditions apply: a feature that is not available hides its button, while a level
// not yet reached only darkens and disables it. The last four buttons have no unlock level and are
// just shown or hidden.
void UIMainScreen::RefreshUnlockables() {
  const ScreenFeatures& f = ScreenFeatures::Current();
  RefreshButton(shopDecorBtn.get(), shopDecorBtnImgs, shopTxt.get(), levelToUnlockShop, "base_Shop", f.shop);
  RefreshButton(premiumBtn.get(), premiumBtnImgs, premiumTxt.get(), levelToUnlockBtnPremium, "base_PremiumStory",
                static_cast<bool>(f.openPremiumSelection));
  // Drag mode needs both its flag and a function that opens its list; with either one absent the
  // button is hidden.
  RefreshButton(newAdvantureBtn.get(), newAdvantureImgs, newAdvantureTxt.get(), levelToUnlockBtnNewAdvanture,
                "base_DOPMode", f.dopMode && static_cast<bool>(f.openDopSelection));
  SetShown(luckySpinBtn.get(), f.luckyWheel);
  SetShown(randomGiftBtn.get(), f.randomGift);
  SetShown(levelsBtn.get(), static_cast<bool>(f.openLevelSelection));
  SetShown(settingsBtn.get(), UISettings::instance() != nullptr);
}

void UIMainScreen::RefreshButton(Button* btn, const std::vector<WeakRef<Image>>& imgs, Text* caption, int unlockLevel,
                                 const std::string& unlockedKey, bool available) {
  if (!btn) return;
  btn->gameObject()->SetActive(available);
  const UserData* user = DataManager::UserData();
  // Missing user data counts as locked, so the button cannot be used before progress is known.
  const bool unlocked = user && IsUnlocked(unlockLevel, user->level);
  for (const auto& img : imgs)
    if (img) img->color = unlocked ? kUnlockedColor : kLockedColor;
  btn->SetInteractable(unlocked);
  // The level shown is two above the unlock level: one because the player must be past it, one
  // because captions count from one. Unlock level 3 opens at stored level 4, which the player sees
  // as level 5.
  if (caption) caption->text = unlocked ? Tr(unlockedKey) : Tr("base_UnlockLevel", std::to_string(unlockLevel + 2));
}

void UIMainScreen::RefreshShopNotice() {
  GameObject* notice = iconNoticeShop.get();
  if (!notice) return;
  const int32_t cheapest = DataManager::MinItemCoinValue();
  // A cheapest price of 0 means no notice, whatever the coins. Otherwise having exactly the price
  // is enough: 300 coins show the dot for an item at 300.
  const bool show = cheapest != 0 && CoinManager::totalCoin() >= cheapest;
  notice->SetActive(show);
  if (auto* pulse = notice->GetComponent<UIPulse>()) {
    if (show) pulse->Play(noticePulseDelay);
    else pulse->Stop();
  }
}

// Also advances the stored countdown, so calling it changes the user data and not just the dot.
// With 100 seconds left and 40 elapsed it stores 60 and keeps the dot off; 70 seconds later the
// result is -10, stored as -1, and the dot appears.
void UIMainScreen::RefreshLuckyNotice() {
  GameObject* notice = iconNoticeLucky.get();
  UserData* user = DataManager::UserData();
  if (!notice || !user) return;
  // Switched off first, so that the early return below leaves no dot or pulse from an earlier
  // refresh.
  notice->SetActive(false);
  if (auto* pulse = notice->GetComponent<UIPulse>()) pulse->Stop();
  // The minimum date means no quit time is recorded; there is nothing to count down and the notice
  // shows at once.
  if (user->timeOnQuitSpinner != DateTime::MinValue()) {
    const DateTime now = DateTime::Now();
    const int64_t elapsed = static_cast<int64_t>(std::floor(now.SecondsSince(user->timeOnQuitSpinner)));
    // Elapsed time below zero, as after the device clock was set back, counts as none, so the wait
    // cannot grow. The 64-bit sum holds even after a very long absence.
    int64_t remain = int64_t(user->remainSpinTime) - std::max<int64_t>(elapsed, 0);
    // The elapsed time is counted once: the next refresh measures from now, not again from the quit.
    user->timeOnQuitSpinner = now;
    // Every negative result becomes -1, which fits the 32-bit field and stays negative on later
    // refreshes, so the notice remains until the time is set anew.
    user->remainSpinTime = remain < 0 ? -1 : int32_t(remain);
    if (remain >= 0) return;
  }
  notice->SetActive(true);
  if (auto* pulse = notice->GetComponent<UIPulse>()) pulse->Play(noticePulseDelay);
}

// The level caption and the notices wait for the next Refresh; only the buttons are updated at
// once.
void UIMainScreen::OnUnlockedAllLevel() { RefreshUnlockables(); }

void UIMainScreen::Ins_BtnPlayClick() {
  // Taps count only while the game is idle, so a second tap after the state has moved on does
  // nothing. The other handlers with this check rely on it in the same way.
  if (GameStateManager::CurrentState() != GameState::Idle) return;
  DataManager::flags().playMode = PlayMode::ABChoice;
  GameStateManager::LoadGame();
}

void UIMainScreen::Ins_BtnShopClick() {
  if (GameStateManager::CurrentState() != GameState::Idle) return;
  // Set before the state changes, so that the refresh on coming back no longer starts the
  // tutorial.
  if (auto* user = DataManager::UserData()) user->isShopTutShowed = true;
  GameStateManager::InShop();
}

void UIMainScreen::Ins_BtnLuckySpinClick() {
  if (GameStateManager::CurrentState() != GameState::Idle) return;
  GameStateManager::LuckyWheel();
}

// No idle check here or in the next handler: both only post an event and leave the response to its
// listeners.
void UIMainScreen::Ins_BtnRandomGift() { PostEvent(this, EventID::OnGetRandomGift); }

void UIMainScreen::Ins_ChangeHomeAnim() { PostEvent(this, EventID::OnChangeHomeAnim); }

void UIMainScreen::Ins_BtnPremiumClick() {
  if (GameStateManager::CurrentState() != GameState::Idle) return;
  // An empty std::function throws when called, hence the test. The same condition hides the button
  // in RefreshUnlockables, so the two should stay alike.
  if (auto& open = ScreenFeatures::Current().openPremiumSelection) open();
}

void UIMainScreen::Ins_BtnNewAdventureClick() {
  if (GameStateManager::CurrentState() != GameState::Idle) return;
  if (auto& open = ScreenFeatures::Current().openDopSelection) open();
}

void UIMainScreen::Ins_BtnSettingsClick() {
  if (GameStateManager::CurrentState() != GameState::Idle) return;
  // The popup is looked up at each tap instead of being stored, so a settings screen created after
  // this one is found too.
  if (UISettings* s = UISettings::instance()) s->Show();
}

void UIMainScreen::Ins_BtnLevelsClick() {
  if (GameStateManager::CurrentState() != GameState::Idle) return;
  if (auto& open = ScreenFeatures::Current().openLevelSelection) open();
}

}  // namespace tt
