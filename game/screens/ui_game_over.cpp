/*
 * Builds the result screen of a level and takes the player on from there. Show picks the win or
 * the loss and ShowResult fills it in; as the panels arrive, OnShowResult brings out the buttons
 * and OnResultAnimDone fills the offer bar and may open an offer. On a win the slider events keep
 * bonusAdsReward up to date for the claim. The exit buttons test Leaving first, then hide the
 * screen and choose the route in the hide callback. User data and the DataManager flags are shared
 * state, so the order of reading and clearing them matters.
 */
#include "game/screens/ui_game_over.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"
#include "engine/render/sprite.h"
#include "engine/sdk/crash_reporter.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/bus/game_state_manager.h"
#include "game/data/coin_manager.h"
#include "game/data/data_manager.h"
#include "game/data/game_statistics_manager.h"
#include "game/levels/slider_reward_controller.h"
#include "game/screens/screen_ads.h"
#include "game/screens/screen_features.h"
#include "game/screens/screen_kit.h"
#include "game/screens/ui_coin_bar.h"
#include "game/ui/localization/localized_manager.h"
#include "game/ui/ui_builder.h"
#include "game/ui/ui_sound.h"
#include "game/ui/ui_toast.h"

namespace tt {

using namespace screen_kit;

namespace {

struct GameOverStatics {
  UIGameOver* instance = nullptr;
};
GameOverStatics& S() { return App::Current().Statics<GameOverStatics>(); }

void RecordNonFatal(const std::string& text) { CrashReporter::RecordNonFatal(text); }

// A burst of paper bits falling over the win, on real time.
class ConfettiBurst : public Component {
 public:
  int count = 40;
  // Bits start 40 above the area and end 60 below it, so they neither appear nor vanish inside it.
  // The size is read here and not when the panel is built, and each bit destroys its own object
  // when it lands.
  void Play() {
    auto* area = static_cast<RectTransform*>(transform());
    const Vec2 size = area->size();
    static constexpr Color kColors[] = {Theme::Yellow.face, Theme::Red.face, Theme::Blue.face, Theme::Green.face,
                                        Theme::Purple.face, Theme::Orange.face};
    for (int i = 0; i < count; ++i) {
      _seed = _seed * 1664525u + 1013904223u;
      // The top 24 bits over 2^24 give a value from 0 up to but not including 1. The first draw
      // sets the place across and the start delay, the second the drift, turn and fall time.
      const float a = float(_seed >> 8) / float(1u << 24);
      _seed = _seed * 1664525u + 1013904223u;
      const float b = float(_seed >> 8) / float(1u << 24);
      Image* bit = UIBuilder::RoundedImage("Bit", area, {18 + 14 * b, 30 + 10 * a}, kColors[i % 6], 5);
      bit->raycastTarget = false;
      auto* rt = static_cast<RectTransform*>(bit->transform());
      const float x = (a - 0.5f) * size.x;
      rt->SetAnchoredPosition({x, size.y * 0.5f + 40});
      rt->SetLocalRotation(Quat::Euler({0, 0, 360 * b}));
      // Between 1.6 and 2.8 seconds; with the delay of up to 0.4 the last bit is gone within 3.2.
      const float time = 1.6f + 1.2f * b;
      WeakRef<GameObject> obj(bit->gameObject());
      DOAnchorPos(rt, {x + (b - 0.5f) * 300, -size.y * 0.5f - 60}, time)
          .SetEase(Ease::InQuad)
          .SetDelay(0.4f * a)
          .SetUpdate(true)
          .OnComplete([obj] {
            if (obj) GameObject::Destroy(obj.get());
          });
      DOLocalRotate(rt, {0, 0, 360 * b + 540}, time).SetDelay(0.4f * a).SetUpdate(true);
    }
  }
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 private:
  uint32_t _seed = 12345;
};

// A title over a sub-panel: big shadowed display text.
Text* Banner(Transform* parent, const std::string& key, float top, Color color) {
  RectTransform* rt = UIBuilder::CreateRect("Title", parent, {980, 150});
  UIBuilder::Place(rt, {0.5f, 1}, {0.5f, 1}, {0, -top});
  Text* t = UIBuilder::ShadowLabel("Text", rt, "", Theme::FontHero, color);
  // Translations differ in length, so the title may shrink from the hero size down to 40 to fit
  // its box.
  t->resizeTextForBestFit = true;
  t->resizeTextMinSize = 40;
  t->resizeTextMaxSize = Theme::FontHero;
  return Localize(t, key);
}

// A character picture for a result: a big icon with a soft halo.
GameObject* Character(const std::string& name, Transform* parent, const std::string& icon, Color halo, float top) {
  Image* glow = UIBuilder::RoundedImage(name, parent, {300, 300}, halo, 150);
  glow->shape = ImageShape::Ellipse;
  glow->raycastTarget = false;
  UIBuilder::Place(static_cast<RectTransform*>(glow->transform()), {0.5f, 1}, {0.5f, 0.5f}, {0, -top});
  // The halo is the root, so showing or hiding it takes the picture along. Create looks the
  // picture up by this name to tint the heart of the loss.
  Icon("Picture", glow->transform(), icon, {230, 230});
  return glow->gameObject();
}

// The five bands of the multiplier under the swinging pointer.
void MultiplierBands(RectTransform* track) {
  // These values must agree with MultiplierFor, which works out the payout. Band i covers i * 0.2
  // to (i + 1) * 0.2 of the track, so band 2 is 0.4 to 0.6 and shows x6.
  static constexpr int kMult[] = {2, 4, 6, 4, 2};
  static const Swatch* kSwatch[] = {&Theme::Blue, &Theme::Purple, &Theme::Orange, &Theme::Purple, &Theme::Blue};
  for (int i = 0; i < 5; ++i) {
    Image* band = UIBuilder::RoundedImage("X" + std::to_string(kMult[i]) + "_" + std::to_string(i), track, {0, 0},
                                          Color::White(), i == 0 || i == 4 ? 30.f : 6.f);
    auto* rt = static_cast<RectTransform*>(band->transform());
    rt->SetAnchors({i * 0.2f, 0}, {(i + 1) * 0.2f, 1});
    rt->SetSizeDelta({-6, 0});
    rt->SetAnchoredPosition({0, 0});
    band->gradient = Theme::Vertical(kSwatch[i]->light, kSwatch[i]->face);
    band->outlineWidth = 4;
    band->outlineColor = kSwatch[i]->edge;
    band->raycastTarget = false;
    UIBuilder::ShadowLabel("Text", rt, "x" + std::to_string(kMult[i]), Theme::FontHeading, Theme::OnColor);
  }
}

// An offer: a dimmed backdrop and a card with a title, a picture, a play and a dismiss button.
UIAnimation* OfferPanel(const std::string& name, Transform* parent, const std::string& playName,
                        const std::string& playKey, Text** title, Image** picture, Button** play, Button** dismiss) {
  // The four out pointers are written without a check, so none may be null. The title and picture
  // start empty and the buttons do nothing yet; that is left to the caller.
  UIAnimation* panel = SubPanel(name, parent, UIAnimation::Type::FadeIn, UIAnimation::Type::FadeOut);
  Image* dim = UIBuilder::RoundedImage("Dim", panel->transform(), {0, 0}, Theme::Overlay, 0);
  static_cast<RectTransform*>(dim->transform())->Stretch();
  RectTransform* card = UIBuilder::Card("Card", panel->transform(), {880, 1080});
  UIBuilder::Place(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
  Image* chip = UIBuilder::Chip("ChipNew", card, "", Theme::Red, {200, 70});
  Localize(chip->transform()->Find("Label")->gameObject()->GetComponent<Text>(), "base_New");
  UIBuilder::Place(static_cast<RectTransform*>(chip->transform()), {0.5f, 1}, {0.5f, 0.5f}, {0, 0});
  RectTransform* titleRt = UIBuilder::CreateRect("Title", card, {780, 130});
  UIBuilder::Place(titleRt, {0.5f, 1}, {0.5f, 1}, {0, -70});
  *title = UIBuilder::Label("Text", titleRt, "", Theme::FontTitle, Theme::Ink, TextAnchor::MiddleCenter, true,
                            Theme::DisplayFont);
  (*title)->resizeTextForBestFit = true;
  (*title)->resizeTextMinSize = 32;
  (*title)->resizeTextMaxSize = Theme::FontTitle;
  Image* frame = UIBuilder::RoundedImage("Frame", card, {520, 520}, Theme::Well, Theme::RadiusPanel);
  UIBuilder::Place(static_cast<RectTransform*>(frame->transform()), {0.5f, 1}, {0.5f, 1}, {0, -220});
  *picture = UIBuilder::RoundedImage("Picture", frame->transform(), {480, 480}, Color::White(), 0);
  (*picture)->preserveAspect = true;
  (*picture)->raycastTarget = false;
  *play = Pill(playName, card, playKey, Theme::Green, {620, Theme::ButtonHeightLarge});
  UIBuilder::Place((*play)->rectTransform(), {0.5f, 0}, {0.5f, 0}, {0, 170});
  // SetPremiumInfo finds this icon by name and hides it for a story that is already unlocked.
  Image* ad = Icon("AdsIcon", (*play)->transform(), "icons/ads", {84, 84});
  UIBuilder::Place(static_cast<RectTransform*>(ad->transform()), {0, 1}, {0.5f, 0.5f}, {24, -18});
  *dismiss = Pill("BtnNoThanks", card, "base_NoThanks", Theme::Grey, {420, Theme::ButtonHeightSmall});
  UIBuilder::Place((*dismiss)->rectTransform(), {0.5f, 0}, {0.5f, 0}, {0, 40});
  return panel;
}

}  // namespace

UIGameOver* UIGameOver::instance() { return S().instance; }

int UIGameOver::GoldEarn() { return GameStatisticsManager::goldEarn(); }

// Expects 0 to 1, the pointer's place along the track. The outer fifths pay 2, the next two 4 and
// the middle 6. On a border the lower multiplier wins: 0.2 and 0.8 give 2, 0.4 and 0.6 give 4,
// while 0.5 gives 6.
int UIGameOver::MultiplierFor(float v) {
  if ((v >= 0 && v <= 0.2f) || (v >= 0.8f && v <= 1)) return 2;
  if ((v > 0.2f && v <= 0.4f) || (v >= 0.6f && v < 0.8f)) return 4;
  return 6;
}

UIGameOver* UIGameOver::Create(Transform& canvas) {
  UIAnimation* anim = ScreenPanel("GameOver", canvas, UIAnimation::NavigationType::Screen);
  auto* root = static_cast<RectTransform*>(anim->transform());
  auto* screen = root->gameObject()->AddComponent<UIGameOver>();
  // Reachable before its first showing (the object stays inactive until then).
  S().instance = screen;
  screen->anim = anim;

  // Children are added from back to front: the dimmer, the win, the loss and then the offers, so
  // that an offer lies over the result it follows.
  Image* dim = UIBuilder::RoundedImage("Dim", root, {0, 0}, Theme::Overlay, 0);
  static_cast<RectTransform*>(dim->transform())->Stretch();

  // ---- the win
  UIAnimation* win = SubPanel("Win", root, UIAnimation::Type::SlideIn, UIAnimation::Type::FadeOut);
  screen->animWin = win;
  RectTransform* confetti = UIBuilder::CreateStretched("Confetti", win->transform());
  confetti->gameObject()->AddComponent<ConfettiBurst>();
  screen->confettiParticle = confetti->gameObject();
  Banner(win->transform(), "base_LevelComplete", 250, Theme::Yellow.face);
  screen->plumoWinSkel = Character("Character", win->transform(), "icons/star", Color(1, 1, 1, 0.35f), 560);
  screen->superHerroWinSkel = Character("Hero", win->transform(), "icons/vip", Color(1, 1, 1, 0.35f), 560);

  RectTransform* card = UIBuilder::Card("Card", win->transform(), {940, 860});
  UIBuilder::Place(card, {0.5f, 0}, {0.5f, 0}, {0, 300});
  RectTransform* levelRt = UIBuilder::CreateRect("Level", card, {800, 80});
  UIBuilder::Place(levelRt, {0.5f, 1}, {0.5f, 1}, {0, -40});
  screen->txtLevel = UIBuilder::Label("Text", levelRt, "", Theme::FontHeading, Theme::InkSoft, TextAnchor::MiddleCenter,
                                      true, Theme::DisplayFont);
  RectTransform* coins = UIBuilder::CreateRect("Coins", card, {600, 120});
  UIBuilder::Place(coins, {0.5f, 1}, {0.5f, 1}, {0, -130});
  Image* coin = Icon("Coin", coins, "icons/coin", {110, 110});
  UIBuilder::Place(static_cast<RectTransform*>(coin->transform()), {0.5f, 0.5f}, {1, 0.5f}, {-20, 0});
  RectTransform* coinTextRt = UIBuilder::CreateRect("Amount", coins, {300, 120});
  UIBuilder::Place(coinTextRt, {0.5f, 0.5f}, {0, 0.5f}, {0, 0});
  screen->txtCoin = UIBuilder::Label("Text", coinTextRt, "+0", Theme::FontHero, Theme::Ink, TextAnchor::MiddleLeft, true,
                                     Theme::DisplayFont);
  screen->coinsRow = coins->gameObject();

  // The swinging multiplier: five bands and a pointer the level's slider moves.
  RectTransform* sliderRt = UIBuilder::CreateRect("Slider", card, {840, 190});
  UIBuilder::Place(sliderRt, {0.5f, 1}, {0.5f, 1}, {0, -280});
  RectTransform* track = UIBuilder::CreateStretched("Track", sliderRt, 0, 0, 40, 20);
  MultiplierBands(track);
  RectTransform* handleArea = UIBuilder::CreateStretched("HandleArea", sliderRt, 0, 0, 0, 0);
  RectTransform* handle = UIBuilder::CreateRect("Handle", handleArea, {44, 190});
  handle->SetAnchors({0, 0.5f}, {0, 0.5f});
  Image* needle = UIBuilder::RoundedImage("Needle", handle, {22, 170}, Color::White(), 11);
  needle->outlineWidth = 5;
  needle->outlineColor = Theme::Ink;
  UIBuilder::Place(static_cast<RectTransform*>(needle->transform()), {0.5f, 0}, {0.5f, 0}, {0, 0});
  Image* tip = UIBuilder::RoundedImage("Tip", handle, {48, 48}, Color::White(), 24);
  tip->shape = ImageShape::Ellipse;
  tip->outlineWidth = 6;
  tip->outlineColor = Theme::Ink;
  UIBuilder::Place(static_cast<RectTransform*>(tip->transform()), {0.5f, 1}, {0.5f, 1}, {0, 0});
  auto* slider = sliderRt->gameObject()->AddComponent<Slider>();
  slider->SetHandleRect(handle);
  slider->transition = Transition::None;
  // The player stops it with the claim button, never by dragging.
  slider->SetInteractable(false);
  screen->slider = slider;
  // The swing hears the level's Complete while this screen is still hidden (inactive), so it
  // lives on an object of its own that is always there.
  auto* swing = GameObject::Create("RewardSwing", &canvas)->AddComponent<SliderRewardController>();
  // The screen keeps no reference to the controller; it learns the pointer's place from the slider
  // events it registers for in OnEnable.
  swing->sliderReward = slider;

  Button* claim = UIBuilder::PillButton("BtnClaim", card, "", Theme::Green, {660, 170});
  UIBuilder::Place(claim->rectTransform(), {0.5f, 0}, {0.5f, 0}, {0, 190});
  {
    Text* label = UIBuilder::ButtonLabel(claim);
    auto* labelRt = static_cast<RectTransform*>(label->transform());
    // Holds the amount between the icons: the ad icon takes 40 to 140 from the left and the coin
    // 60 to 156 from the right.
    labelRt->SetOffsetMin({140, labelRt->offsetMin().y});
    labelRt->SetOffsetMax({-170, labelRt->offsetMax().y});
    label->alignment = TextAnchor::MiddleCenter;
    label->fontSize = Theme::FontHero - 12;
    label->resizeTextMaxSize = Theme::FontHero - 12;
    screen->txtX5Coin = label;
    Image* c = Icon("Coin", claim->transform()->Find("Face"), "icons/coin", {96, 96});
    UIBuilder::Place(static_cast<RectTransform*>(c->transform()), {1, 0.5f}, {1, 0.5f}, {-60, 0});
    Image* ad = Icon("AdsIcon", claim->transform()->Find("Face"), "icons/ads", {100, 100});
    UIBuilder::Place(static_cast<RectTransform*>(ad->transform()), {0, 0.5f}, {0, 0.5f}, {40, 0});
    screen->adsImage = ad->gameObject();
    Image* hand = Icon("HandTut", claim->transform(), "icons/hand", {130, 130});
    UIBuilder::Place(static_cast<RectTransform*>(hand->transform()), {0.5f, 0}, {0.2f, 0.8f}, {80, 10});
    // Adding the pulse does not start it; OnShowResult calls Play when the hint is due.
    hand->gameObject()->AddComponent<UIPulse>()->scale = 1.2f;
    hand->gameObject()->SetActive(false);
    screen->handTut = hand->gameObject();
  }
  screen->x5Button = claim;
  Button* next = Pill("BtnContinue", card, "base_Continue", Theme::Blue, {440, Theme::ButtonHeightSmall});
  UIBuilder::Place(next->rectTransform(), {0.5f, 0}, {0.5f, 0}, {0, 50});
  screen->backButton = next;

  // Progress towards the next bonus offer, under the card.
  RectTransform* offerBar = UIBuilder::CreateRect("OfferProgress", win->transform(), {820, 150});
  UIBuilder::Place(offerBar, {0.5f, 0}, {0.5f, 0}, {0, 120});
  Image* barBg = UIBuilder::RoundedImage("Bg", offerBar, {700, 64}, Theme::Well, 32);
  barBg->outlineWidth = 5;
  barBg->outlineColor = Color::White();
  UIBuilder::Place(static_cast<RectTransform*>(barBg->transform()), {1, 0}, {1, 0}, {0, 10});
  Image* barFill = UIBuilder::RoundedImage("Fill", barBg->transform(), {0, 0}, Color::White(), 28);
  static_cast<RectTransform*>(barFill->transform())->Stretch();
  static_cast<RectTransform*>(barFill->transform())->SetOffsetMin({6, 6});
  static_cast<RectTransform*>(barFill->transform())->SetOffsetMax({-6, -6});
  barFill->gradient = Theme::Vertical(Theme::Yellow.light, Theme::Yellow.face);
  barFill->type = ImageType::Filled;
  barFill->fillMethod = FillMethod::Horizontal;
  Image* barIcon = UIBuilder::RoundedImage("Icon", offerBar, {130, 130}, Color::White(), 65);
  barIcon->shape = ImageShape::Ellipse;
  barIcon->outlineWidth = 6;
  barIcon->outlineColor = Color::White();
  UIBuilder::Place(static_cast<RectTransform*>(barIcon->transform()), {0, 0.5f}, {0, 0.5f}, {-10, -10});
  RectTransform* barTextRt = UIBuilder::CreateRect("Caption", offerBar, {700, 64});
  UIBuilder::Place(barTextRt, {1, 1}, {1, 1}, {0, 0});
  Text* barText = UIBuilder::ShadowLabel("Text", barTextRt, "", Theme::FontCaption, Theme::OnColor,
                                         TextAnchor::MiddleCenter, Theme::TextFont);
  barText->resizeTextForBestFit = true;
  barText->resizeTextMinSize = 20;
  barText->resizeTextMaxSize = Theme::FontCaption;
  screen->premiumStoryProgressObj = offerBar->gameObject();
  screen->premiumStoryProgressImg = barFill;
  screen->premiumStoryrogressBg = barBg;
  screen->premiumStoryProgressIcon = barIcon;
  screen->premiumStoryProgressTxt = barText;
  screen->premiumSprite = Art("icons/star");
  screen->newAdvantureSprite = Art("icons/hand");

  Button* shop = UIBuilder::RoundButton("BtnShop", win->transform(), "", Theme::Blue, 150);
  Icon("Icon", shop->transform()->Find("Face"), "icons/shop", {92, 92});
  UIBuilder::Place(shop->rectTransform(), {0, 1}, {0, 1}, {Theme::ScreenMargin, -80});
  shop->gameObject()->AddComponent<UIPulse>()->scale = 1.12f;
  screen->shopButton = shop;

  // The shop tutorial at level 4: the result dims and a hand points at the shop.
  Image* cover = UIBuilder::RoundedImage("ImgCover", win->transform(), {0, 0}, Theme::Overlay, 0);
  static_cast<RectTransform*>(cover->transform())->Stretch();
  // Takes the shop's place among the children, which moves the shop one up. With the shop at 6 and
  // the cover at 7, the cover goes to 6 and the shop to 7, so the rest is dimmed while the shop
  // stays bright and can be tapped.
  cover->transform()->SetSiblingIndex(shop->transform()->GetSiblingIndex());
  screen->imgCover = cover->gameObject();
  Image* shopHand = Icon("HandTut", shop->transform(), "icons/hand", {130, 130});
  UIBuilder::Place(static_cast<RectTransform*>(shopHand->transform()), {1, 0}, {0.2f, 0.8f}, {0, 20});
  shopHand->gameObject()->AddComponent<UIPulse>()->scale = 1.2f;
  screen->handTutObject = shopHand->gameObject();
  cover->gameObject()->SetActive(false);
  shopHand->gameObject()->SetActive(false);

  // ---- the loss
  UIAnimation* lose = SubPanel("Lose", root, UIAnimation::Type::SlideIn, UIAnimation::Type::FadeOut);
  screen->animLose = lose;
  Banner(lose->transform(), "base_LevelFailed", 250, Theme::Red.light);
  screen->plumoLoseSkel = Character("Character", lose->transform(), "icons/heart", Color(1, 1, 1, 0.25f), 640);
  // A paler heart for a lost level.
  if (Transform* pic = screen->plumoLoseSkel->transform()->Find("Picture"))
    pic->gameObject()->GetComponent<Image>()->color = Color(0.75f, 0.72f, 0.85f, 1);
  screen->superHerroLoseSkel = Character("Hero", lose->transform(), "icons/vip", Color(1, 1, 1, 0.25f), 640);
  RectTransform* loseCard = UIBuilder::Card("Card", lose->transform(), {860, 560});
  UIBuilder::Place(loseCard, {0.5f, 0}, {0.5f, 0}, {0, 420});
  RectTransform* loseLevelRt = UIBuilder::CreateRect("Level", loseCard, {760, 80});
  UIBuilder::Place(loseLevelRt, {0.5f, 1}, {0.5f, 1}, {0, -40});
  Text* loseLevel = UIBuilder::Label("Text", loseLevelRt, "", Theme::FontHeading, Theme::InkSoft,
                                     TextAnchor::MiddleCenter, true, Theme::DisplayFont);
  screen->_loseLevel = loseLevel;
  RectTransform* loseMsgRt = UIBuilder::CreateRect("Message", loseCard, {760, 80});
  UIBuilder::Place(loseMsgRt, {0.5f, 1}, {0.5f, 1}, {0, -125});
  Localize(UIBuilder::Label("Text", loseMsgRt, "", Theme::FontBody, Theme::Ink, TextAnchor::MiddleCenter),
           "base_TryAgain");
  Button* restart = Pill("BtnRestart", loseCard, "base_Restart", Theme::Green, {620, Theme::ButtonHeightLarge});
  UIBuilder::Place(restart->rectTransform(), {0.5f, 0}, {0.5f, 0}, {0, 180});
  Icon("Icon", restart->transform()->Find("Face"), "icons/retry", {80, 80})->transform();
  UIBuilder::Place(static_cast<RectTransform*>(restart->transform()->Find("Face/Icon")), {0, 0.5f}, {0, 0.5f}, {36, 0});
  screen->restartButton = restart;
  Button* home = Pill("BtnHome", loseCard, "base_Home", Theme::Orange, {420, Theme::ButtonHeightSmall});
  UIBuilder::Place(home->rectTransform(), {0.5f, 0}, {0.5f, 0}, {0, 50});
  screen->homeButton = home;

  // ---- the offers
  Text* storyTitle = nullptr;
  Image* storyPicture = nullptr;
  Button* playStory = nullptr;
  Button* noThanks = nullptr;
  screen->animOffer =
      OfferPanel("Offer", root, "BtnPlayStory", "base_Play", &storyTitle, &storyPicture, &playStory, &noThanks);
  screen->storyTitleTxt = storyTitle;
  screen->storyAvatarImg = storyPicture;
  screen->nextButton = playStory;
  screen->noThanksBtn = noThanks;
  Text* dopTitle = nullptr;
  Image* dopPicture = nullptr;
  Button* playDop = nullptr;
  Button* noThanksDop = nullptr;
  screen->animDOPOffer =
      OfferPanel("DOPOffer", root, "BtnPlayDOP", "base_Play", &dopTitle, &dopPicture, &playDop, &noThanksDop);
  // The drag offer has one title and picture, so both are set once here. Those of the story offer
  // depend on the story and are set in SetPremiumInfo.
  Localize(dopTitle, "base_TryDOPMode");
  dopPicture->sprite = Art("levels/dop/avatar_0");
  screen->buttonPlayDOP = playDop;
  screen->nothanksDOPButton = noThanksDop;
  return screen;
}

void UIGameOver::Awake() {
  S().instance = this;
  if (!anim) anim = GetComponent<UIAnimation>();
}

// These listeners stay on for the life of the screen. The claim button and the play buttons of the
// offers are left out: they are wired anew each time their result or offer is prepared.
void UIGameOver::Start() {
  if (backButton) backButton->onClick.AddListener(this, [this] { Btn_Back_Handle(); });
  if (restartButton) restartButton->onClick.AddListener(this, [this] { Btn_Restart_Handle(); });
  if (shopButton) shopButton->onClick.AddListener(this, [this] { GoToShop(); });
  if (homeButton) homeButton->onClick.AddListener(this, [this] { Ins_BtnHome(); });
  for (const WeakRef<Button>* b : {&noThanksBtn, &nothanksDOPButton}) {
    if (!*b) continue;
    // The address tells which of the two buttons this is, so each one closes its own offer and
    // leaves the result beneath it open.
    const bool story = b == &noThanksBtn;
    (*b)->onClick.AddListener(this, [this, story] {
      if (auto* p = (story ? animOffer : animDOPOffer).get()) p->Hide();
    });
  }
}

void UIGameOver::OnEnable() {
  // A continue still waiting from an earlier claim would leave the new result by itself, so it is
  // cancelled here.
  Tweens::Kill(rewardId);
  auto* bus = EventDispatcher::Instance();
  bus->RegisterListener(EventID::OnValueSliderReward, Callback::Of(this, &UIGameOver::OnSliderValue));
  bus->RegisterListener(EventID::OnValueSliderRewardRealTime, Callback::Of(this, &UIGameOver::OnSliderRealTime));
}

void UIGameOver::OnDisable() {
  // Unlike Instance, Existing is tested for null: with no bus there is nothing to take off. The
  // callbacks must name the same methods as in OnEnable to be found.
  if (auto* bus = EventDispatcher::Existing()) {
    bus->RemoveListener(EventID::OnValueSliderReward, Callback::Of(this, &UIGameOver::OnSliderValue));
    bus->RemoveListener(EventID::OnValueSliderRewardRealTime, Callback::Of(this, &UIGameOver::OnSliderRealTime));
  }
}

void UIGameOver::OnDestroy() {
  if (S().instance == this) S().instance = nullptr;
  Tweens::Kill(rewardId);
}

void UIGameOver::OnApplicationQuit() { PassLevelWhenQuitAppOrPressShop(); }

bool UIGameOver::Leaving() const {
  // One way out per result: a second tap while the screen fades would pay and route again.
  return _status == UIAnimStatus::IsAnimationHide || _status == UIAnimStatus::IsHide;
}

// Also false when there is no user data, so false alone does not prove that a story is being
// played.
bool UIGameOver::OutsidePremium() {
  const UserData* user = DataManager::UserData();
  return user && !user->isInPremiumProgress;
}

// Sets the status before starting any animation, which makes Leaving false again after an earlier
// hide. A state other than Complete or GameOver fills in no result, though the shop parts below
// are still set.
void UIGameOver::Show(GameState gameState, const EventParam& data) {
  _status = UIAnimStatus::IsAnimationShow;
  if (gameState == GameState::Complete) {
    ShowResult(true);
  } else if (gameState == GameState::GameOver) {
    if (!data.IsEmpty()) UISound::Play("sfx_type");
    ShowResult(false);
  }
  const UserData* user = DataManager::UserData();
  const int level = user ? user->level : 0;
  const bool shop = ScreenFeatures::Current().shop;
  // The shop tutorial is shown until the player has taken it: a premium story or a replay played
  // at level 4 afterwards is not sent to the shop again after every win.
  const bool cover = shop && level == 4 && gameState == GameState::Complete && user && !user->isShopTutShowed;
  SetShown(imgCover.get(), cover);
  SetShown(handTutObject.get(), cover);
  if (cover && handTutObject)
    if (auto* pulse = handTutObject->GetComponent<UIPulse>()) pulse->Play(0.9f);
  SetShown(shopButton.get(), shop && level > 3);
  StartShopHighlight();
}

// The status changes first, so Leaving answers true from the first tap on. The sub-panels do not
// play with their parent and are hidden one by one; a hidden one is skipped. onHideDone may be
// empty, and done calls it even if the screen is gone, so the callers check their own weak
// reference.
void UIGameOver::Hide(Action onHideDone) {
  _status = UIAnimStatus::IsAnimationHide;
  for (auto* p : {animLose.get(), animWin.get(), animOffer.get(), animDOPOffer.get()})
    if (p && p->Status() != UIAnimStatus::IsHide) p->Hide();
  if (imgCover && imgCover->activeSelf()) {
    SetShown(imgCover.get(), false);
    SetShown(handTutObject.get(), false);
    SetShown(shopButton.get(), false);
  }
  StopShopHighlight();
  WeakRef<UIGameOver> self(this);
  auto done = [self, onHideDone] {
    if (self) self->_status = UIAnimStatus::IsHide;
    if (onHideDone) onHideDone();
  };
  // A panel already hidden reports nothing; the route must still be taken.
  if (!anim || anim->Status() == UIAnimStatus::IsHide) done();
  else anim->Hide(done);
}

void UIGameOver::StartShopHighlight() {
  if (shopButton)
    if (auto* pulse = shopButton->GetComponent<UIPulse>()) pulse->Play(1);
}

void UIGameOver::StopShopHighlight() {
  if (shopButton)
    if (auto* pulse = shopButton->GetComponent<UIPulse>()) pulse->Stop();
}

// Fills in the chosen result and hides the buttons, which OnShowResult brings back later. With the
// screen already up, just the win or loss part is brought in; otherwise the whole screen is shown
// and brings in the part from its callback.
void UIGameOver::ShowResult(bool isWin) {
  UIToast::ShowLoading("", 1);
  UserData* user = DataManager::UserData();
  const int level = user ? user->level : 0;
  const int gold = GoldEarn();
  SetShown(coinsRow.get(), isWin);
  // Widened to 64 bits so that adding 1 cannot overflow at the int limit.
  const std::string caption = Tr("base_LevelCaps", std::to_string(int64_t{level} + 1));
  if (txtLevel) txtLevel->text = caption;
  if (_loseLevel) _loseLevel->text = caption;
  if (txtCoin) txtCoin->text = isWin ? "+" + std::to_string(gold) : "0";
  SetShown(backButton.get(), false);
  SetShown(restartButton.get(), false);
  SetShown(homeButton.get(), false);
  SetShown(x5Button.get(), false);
  SetShown(handTut.get(), false);
  auto& flags = DataManager::flags();
  // Copied before it is cleared. A win uses the flag up, while a loss keeps it, so a retry can
  // still show the hero.
  const bool hero = flags.isSuperHeroLevel;
  if (isWin) {
    SetShown(plumoWinSkel.get(), !hero);
    SetShown(superHerroWinSkel.get(), hero);
    flags.isSuperHeroLevel = false;
  } else {
    SetShown(plumoLoseSkel.get(), !hero);
    SetShown(superHerroLoseSkel.get(), hero);
  }
  WeakRef<UIGameOver> self(this);
  UIAnimation* part = (isWin ? animWin : animLose).get();
  auto partShown = [self, isWin] {
    if (self) self->OnShowResult(isWin);
  };
  if (anim && anim->Status() == UIAnimStatus::IsShow) {
    if (part) part->Show(nullptr, partShown, false);
    return;
  }
  if (!anim) return;
  // The first callback has to run before the second: it stores the fill values that
  // OnResultAnimDone animates between. It also picks the panel again through the weak reference,
  // since a raw pointer kept from here could be stale by then.
  anim->Show(
      [self, isWin, partShown] {
        if (!self) return;
        UIAnimation* p = (isWin ? self->animWin : self->animLose).get();
        if (p) p->Show(nullptr, partShown, false);
        if (isWin) self->SetUpOfferProgress();
      },
      [self, isWin] {
        if (self) self->OnResultAnimDone(isWin);
      },
      false);
}

// Counts this win as well as drawing it, so it must run once a win. Replays, premium stories,
// other play modes and levels above 24 neither count nor show the bar.
void UIGameOver::SetUpOfferProgress() {
  UserData* user = DataManager::UserData();
  auto& flags = DataManager::flags();
  _offerBarShown = false;
  if (user) {
    bool visible = !user->isInPremiumProgress && !flags.lastLevelIsPremium && user->selectedLevel == -1 &&
                   flags.playMode == PlayMode::ABChoice && !flags.playLevelPrevCurrentLevel && user->level <= 24;
    const auto& offers = DataManager::levelAndModeToOfferDict();
    // Finds the first offer at this level or later. With offers at 3 and 7, level 4 and level 7
    // both lead to 7, while level 8 finds none and gets no bar.
    auto entry = offers.lower_bound(user->level);
    if (visible && entry != offers.end()) {
      const int offerLevel = entry->first;
      const auto& steps = DataManager::stepToNextOfferDict();
      const auto s = steps.find(offerLevel);
      // The number of wins the bar takes to fill. A missing entry counts as 0, which skips the
      // block and so avoids dividing by zero below.
      const int wins = s == steps.end() ? 0 : s->second;
      if (wins > 0) {
        const bool dop = entry->second == PlayMode::DOP;
        const std::shared_ptr<Sprite>& sprite = dop ? newAdvantureSprite : premiumSprite;
        if (premiumStoryProgressIcon) {
          premiumStoryProgressIcon->sprite = sprite;
          premiumStoryProgressIcon->gradient = Theme::Vertical(dop ? Theme::Orange.light : Theme::Purple.light,
                                                               dop ? Theme::Orange.face : Theme::Purple.face);
        }
        if (premiumStoryProgressTxt) {
          // The offer's own title, in the player's language where we have it.
          const std::string key = "base_OfferTitle_" + std::to_string(offerLevel);
          const auto& table = LocalizedManager::localizedData();
          const auto titles = DataManager::offerTitleByLevel();
          auto title = titles.find(offerLevel);
          premiumStoryProgressTxt->text = table.count(key)   ? table.at(key)
                                          : title != titles.end() ? title->second
                                                                  : "";
        }
        // With 4 wins needed and 1 stored, the bar goes from 0.25 to 0.5 and 2 is stored. With 3
        // stored it goes from 0.75 to 1 and the count returns to 0 for the next offer; the reset
        // comes after the fill is worked out, or the bar would drop to empty.
        _offerFillFrom = float(user->currentStepToNextOffer) / float(wins);
        user->currentStepToNextOffer += 1;
        _offerFillTo = float(user->currentStepToNextOffer) / float(wins);
        if (user->currentStepToNextOffer >= wins) user->currentStepToNextOffer = 0;
        if (premiumStoryProgressImg) premiumStoryProgressImg->SetFillAmount(_offerFillFrom);
        // The drag offer waits for the drag mode; its bar would fill towards nothing.
        _offerBarShown = !dop || ScreenFeatures::Current().dopMode;
      }
    }
  }
  SetShown(premiumStoryProgressObj.get(), _offerBarShown);
  // Holds for one result, so it is cleared whether or not the bar was shown.
  flags.playLevelPrevCurrentLevel = false;
}

// Runs the end of a win in order: confetti, then the bar, then an offer if one is due. Play modes
// other than ABChoice stop after the confetti and just clear the premium mark.
void UIGameOver::OnResultAnimDone(bool isWin) {
  if (!isWin) return;
  if (confettiParticle)
    if (auto* c = confettiParticle->GetComponent<ConfettiBurst>()) c->Play();
  auto& flags = DataManager::flags();
  if (flags.playMode != PlayMode::ABChoice) {
    flags.lastLevelIsPremium = false;
    return;
  }
  WeakRef<UIGameOver> self(this);
  // CheckOffer reads lastLevelIsPremium, so the flag is cleared after it and not before. It is
  // cleared even when the screen is gone, or the next result would see an old value.
  auto check = [self] {
    if (self) self->CheckOffer();
    DataManager::flags().lastLevelIsPremium = false;
  };
  if (premiumStoryProgressImg) {
    premiumStoryProgressImg->SetFillAmount(_offerFillFrom);
    DOFillAmount(premiumStoryProgressImg.get(), _offerFillTo, 0.25f).SetUpdate(true).OnComplete(check);
  } else {
    check();
  }
}

// Needs an offer at exactly this level, unlike the bar, which looks ahead. With an offer at 7 the
// bar may fill at level 5, but nothing opens until level 7. A story offer also needs an entry for
// the level in the story table; without one nothing opens.
void UIGameOver::CheckOffer() {
  const UserData* user = DataManager::UserData();
  if (!user) return;
  const auto& flags = DataManager::flags();
  if (user->isInPremiumProgress || flags.lastLevelIsPremium || user->selectedLevel != -1) return;
  const auto& offers = DataManager::levelAndModeToOfferDict();
  auto entry = offers.find(user->level);
  if (entry == offers.end()) return;
  if (entry->second == PlayMode::DOP) {
    if (ScreenFeatures::Current().dopMode) SetDOPInfo();
    return;
  }
  const auto& stories = DataManager::storyToOfferByLevelDict();
  if (auto s = stories.find(user->level); s != stories.end()) SetPremiumInfo(s->second);
}

// Brings out the buttons 0.25 real seconds after the panel has arrived. The level is read here and
// captured, so the delayed step uses the value of this result.
void UIGameOver::OnShowResult(bool isWin) {
  _status = UIAnimStatus::IsShow;
  const UserData* user = DataManager::UserData();
  const int level = user ? user->level : 0;
  // Ins_BtnClaim uses the same limit to ask for a video, so the two must change together or the
  // icon would mislead.
  SetShown(adsImage.get(), level > 2);
  WeakRef<UIGameOver> self(this);
  DelayedCall(
      0.25f,
      [self, isWin, level] {
        if (!self) return;
        if (!isWin) {
          SetShown(self->restartButton.get(), true);
          SetShown(self->homeButton.get(), true);
          return;
        }
        // Opens the claim again and lets the slider write the amount on its button; a claim on the
        // previous result left this set.
        self->isWaitingReward = false;
        const bool tut = level == 1 && OutsidePremium();
        SetShown(self->handTut.get(), tut);
        if (tut && self->handTut)
          if (auto* pulse = self->handTut->GetComponent<UIPulse>()) pulse->Play(0.9f);
        DataManager::Save(false);
        self->ShowContinueLater();
        if (self->txtX5Coin) self->txtX5Coin->text = std::to_string(GoldEarn());
        if (Button* claim = self->x5Button.get()) {
          claim->SetInteractable(true);
          // This runs on each win with the same button, so the listener of the last win is dropped
          // first instead of piling up.
          claim->onClick.RemoveAllListeners();
          claim->onClick.AddListener(self.get(), [self] {
            if (self) self->Ins_BtnClaim();
          });
          claim->gameObject()->SetActive(true);
        }
      },
      true)
      .SetTarget(this);
}

// Hides the button now and shows it after the delay, growing from nothing in x and y. Both run on
// real time. The weak reference covers a button destroyed during the wait, and a null button is
// ignored.
void UIGameOver::PopInLater(Button* b, float delay, float duration, Ease ease) {
  if (!b) return;
  b->gameObject()->SetActive(false);
  WeakRef<Button> ref(b);
  DelayedCall(
      delay,
      [ref, duration, ease] {
        if (!ref) return;
        ref->gameObject()->SetActive(true);
        ref->transform()->SetLocalScale({0, 0, 1});
        DOScale(ref->transform(), 1.f, duration).SetEase(ease).SetUpdate(true);
      },
      true)
      .SetTarget(this);
}

void UIGameOver::ShowContinueLater() { PopInLater(backButton.get(), timeDelayBtnBack, 0.25f, Ease::OutBack); }

// Follows the moving pointer and keeps the last value if the event carries none. With 50 coins
// earned, a pointer at 0.3 gives 4 and the button reads 200. Once a claim is running the label
// stays as it is, though the multiplier is still updated.
void UIGameOver::OnSliderRealTime(const EventParam& data) {
  bonusAdsReward = MultiplierFor(data.ValueOr<float>(_sliderValue));
  _sliderValue = data.ValueOr<float>(_sliderValue);
  if (txtX5Coin && !isWaitingReward && x5Button && x5Button->gameObject()->activeSelf())
    txtX5Coin->text = std::to_string(bonusAdsReward * GoldEarn());
}

void UIGameOver::OnSliderValue(const EventParam& data) {
  _sliderValue = data.ValueOr<float>(_sliderValue);
  bonusAdsReward = MultiplierFor(_sliderValue);
}

void UIGameOver::PlayCoinEffect(int amount) {
  // The coins are paid before they fly, so the balance does not depend on the animation or on a
  // coin bar being there.
  CoinManager::Add(amount);
  // A claimed reward is kept at once, not only at the next result screen or on quit.
  DataManager::Save(false);
  if (UICoinBar* bar = UICoinBar::instance(); bar && x5Button) bar->FlyCoins(x5Button->transform(), amount);
}

// The flag turns away a second tap and freezes the label. Above level 2 the coins come after a
// watched video, up to level 2 at once. With 50 earned and a multiplier of 4 the claim pays 200;
// an exit through Btn_Back_Handle then adds the 50 as well.
void UIGameOver::Ins_BtnClaim() {
  if (isWaitingReward) return;
  isWaitingReward = true;
  if (x5Button) x5Button->SetInteractable(false);
  const UserData* user = DataManager::UserData();
  const int level = user ? user->level : 0;
  const int gold = GoldEarn();
  WeakRef<UIGameOver> self(this);
  if (level > 2) {
    if (txtX5Coin) txtX5Coin->text = std::to_string(bonusAdsReward * gold);
    PostEvent(this, EventID::OnClickBtnSlider);
    ScreenAds::ShowVideoReward(
        [self, gold](int adEvent) {
          if (adEvent != ScreenAds::kShowSuccess) {
            ScreenAds::ShowNotice(adEvent);
            return;
          }
          if (!self) return;
          // Worked out when the video ends and not when the button was tapped, so a slider value
          // that arrived in between counts. The gold was fixed at the tap.
          const int amount = self->bonusAdsReward * gold;
          self->PlayCoinEffect(amount);
          if (!OutsidePremium()) {
            // Inside a story the game moves on at once; elsewhere ContinueLater leaves the paid
            // amount on view.
            GameStateManager::Next();
            self->Hide();
            return;
          }
          if (self->txtX5Coin) self->txtX5Coin->text = std::to_string(amount);
          self->ContinueLater();
        },
        "gameover_x_coin", "default");
    return;
  }
  if (level == 1 && OutsidePremium()) SetShown(handTut.get(), false);
  PostEvent(this, EventID::OnClickBtnSlider);
  // Read after the event is posted, so a slider value sent during the post is the one paid.
  const int amount = bonusAdsReward * gold;
  if (txtX5Coin) txtX5Coin->text = std::to_string(amount);
  PlayCoinEffect(amount);
  ContinueLater();
}

// Leaves by the normal way after 3 real seconds. The id lets OnEnable, OnDestroy and
// Btn_Back_Handle cancel it, so a tap on Continue in the meantime does not lead to a second exit.
void UIGameOver::ContinueLater() {
  WeakRef<UIGameOver> self(this);
  DelayedCall(
      3.f,
      [self] {
        if (self) self->Btn_Back_Handle();
      },
      true)
      .SetId(rewardId);
}

void UIGameOver::AddGold() { CoinManager::Add(GoldEarn()); }

// The guard comes before the payment, so a second tap does not add the earned coins again. The
// route is chosen after the hide, from the user data as it stands then.
void UIGameOver::Btn_Back_Handle() {
  if (Leaving()) return;
  Tweens::Kill(rewardId);
  AddGold();
  const UserData* user = DataManager::UserData();
  if (user && user->level == 1 && OutsidePremium()) SetShown(handTut.get(), false);
  WeakRef<UIGameOver> self(this);
  Hide([self] {
    UserData* u = DataManager::UserData();
    if (!self || !u) return;
    if (DataManager::flags().playMode == PlayMode::DOP) {
      // -1 means the frontier level is being played; anything else is a replay, which goes on
      // without an ad.
      if (u->selectedDopLevel != -1) {
        GameStateManager::Next();
        return;
      }
      self->CheckToShowInterstitialAds("dop_level");
      const auto* dops = DataManager::DOPLevelAsset();
      const int count = dops ? int(dops->allDopLevels.size()) : 0;
      // With 10 drag levels the last index is 9. Coming here the first time raises the count and
      // goes on; the next time the count is reset and the player goes home.
      if (count > 0 && u->dopLevel >= count - 1) {
        // The last drag level plays once more, then the player goes home.
        if (self->lastLevelCount == 0) {
          ++self->lastLevelCount;
          GameStateManager::Next();
        } else {
          self->lastLevelCount = 0;
          GameStateManager::Idle();
        }
        return;
      }
      GameStateManager::Next();
      return;
    }
    if (!u->isInPremiumProgress) {
      self->rebornCount = 0;
      u->selectedStory = -1;
      u->selectedPremiumLevel = -1;
      // Set below when a story level asked for an ad. The first exit after the story then goes
      // home without another one, and the mark is used up.
      if (self->lastInterIsInPremium) {
        self->lastInterIsInPremium = false;
        GameStateManager::Idle();
        return;
      }
      const auto* config = DataManager::GameConfig();
      // Strictly above the limit: with a minimum of 5 the ad is asked for from level 6 on.
      if (config && config->minLevelToShowInter() < u->level) self->CheckToShowInterstitialAds("Back");
      GameStateManager::Next();
      return;
    }
    // Every other story level asks for an ad: 0, 2, 4. A value of -1 leaves -1 as remainder and
    // does not count as even.
    if (u->selectedPremiumLevel % 2 == 0) {
      self->CheckToShowInterstitialAds("premium_story");
      self->lastInterIsInPremium = true;
    }
    GameStateManager::Next();
  });
}

// Adds no coins, unlike Btn_Back_Handle. rebornCount starts over for the new attempt, and the
// event goes out before the restart.
void UIGameOver::Btn_Restart_Handle() {
  if (Leaving()) return;
  WeakRef<UIGameOver> self(this);
  Hide([self] {
    if (!self) return;
    self->rebornCount = 0;
    self->CheckToShowInterstitialAds("Restart");
    PostEvent(self.get(), EventID::OnNextOrRetryLevel);
    GameStateManager::Restart();
  });
}

void UIGameOver::HandleNextBtn() {
  if (Leaving()) return;
  AddGold();
  WeakRef<UIGameOver> self(this);
  Hide([self] {
    if (!self) return;
    self->rebornCount = 0;
    self->CheckToShowInterstitialAds("Restart");
    PostEvent(self.get(), EventID::OnNextOrRetryLevel);
    GameStateManager::Next();
  });
}

void UIGameOver::Btn_Next_Handle() {
  if (Leaving()) return;
  WeakRef<UIGameOver> self(this);
  Hide([self] {
    if (!self) return;
    self->rebornCount = 0;
    self->CheckToShowInterstitialAds("Next");
    GameStateManager::Play();
  });
}

// Pays the earned coins here, since this way out does not pass through Btn_Back_Handle. Any visit
// from this screen ends the shop tutorial, not just one made while the cover is up. The final call
// closes a finished story, if there is one.
void UIGameOver::GoToShop() {
  if (Leaving()) return;
  AddGold();
  WeakRef<UIGameOver> self(this);
  Hide([self] {
    GameStateManager::Idle();
    DataManager::flags().forceShowShop = true;
    if (auto* u = DataManager::UserData()) u->isShopTutShowed = true;
    if (self) self->PassLevelWhenQuitAppOrPressShop();
  });
}

void UIGameOver::Ins_BtnHome() {
  if (Leaving()) return;
  WeakRef<UIGameOver> self(this);
  Hide([self] {
    if (self) self->rebornCount = 0;
    // Leaving a lost replay ends it, as leaving from the pause does.
    if (auto* u = DataManager::UserData()) u->selectedLevel = -1;
    GameStateManager::Idle();
  });
}

// Closes a finished story for the two ways out that skip Btn_Back_Handle. With 5 levels in the
// story the last index is 4, so 4 + 1 equals 5 and the selection is cleared, provided that the
// story is no longer in progress. At earlier levels the selection is kept.
void UIGameOver::PassLevelWhenQuitAppOrPressShop() {
  UserData* user = DataManager::UserData();
  // -1 is "no story chosen yet": nothing to end and nothing wrong.
  if (!user || user->currentStory < 0) return;
  // A missing catalog or a bad story index is thrown and caught here, so it clears the selection
  // and is reported instead of breaking off the quit or the way to the shop.
  try {
    const auto* asset = DataManager::PremiumAsset();
    if (!asset) throw std::runtime_error("no premium story catalog");
    if (user->currentStory >= int(asset->allStories.size()) ||
        !asset->allStories[size_t(user->currentStory)])
      throw std::out_of_range("no premium story " + std::to_string(user->currentStory));
    const auto& story = *asset->allStories[size_t(user->currentStory)];
    if (int64_t{user->selectedPremiumLevel} + 1 == int64_t(story.premiumLevels.size()) && !user->isInPremiumProgress) {
      rebornCount = 0;
      user->selectedStory = -1;
      user->selectedPremiumLevel = -1;
    }
  } catch (const std::exception& e) {
    user->selectedStory = -1;
    user->selectedPremiumLevel = -1;
    RecordNonFatal(std::string("UIGAMEOVER: ") + e.what());
  }
}

// Makes no decision of its own; a caller that has a condition tests it first. The callers route on
// without waiting for the ad, and the callback just takes down the toast.
void UIGameOver::CheckToShowInterstitialAds(const std::string& item) {
  ScreenAds::ShowInterstitial([](int) { UIToast::Hide(true); }, item, "default", false);
}

// Opens a locked story's offer once and marks it as shown as soon as it opens, whether or not it
// is taken. The play button is prepared in either case. A bad index is reported and leaves the
// panel as it was.
void UIGameOver::SetPremiumInfo(int story) {
  UserData* user = DataManager::UserData();
  const auto* asset = DataManager::PremiumAsset();
  if (!user || !asset || story < 0 || story >= int(asset->allStories.size()) || !asset->allStories[size_t(story)] ||
      story >= int(user->isStoryUnlocked.size())) {
    RecordNonFatal("UIGAMEOVER: no premium story " + std::to_string(story) + " to offer");
    return;
  }
  const PremiumStory& s = *asset->allStories[size_t(story)];
  if (storyTitleTxt) storyTitleTxt->text = screen_kit::StoryTitle(s);
  if (storyAvatarImg) storyAvatarImg->sprite = Art(s.storyAvatar);
  if (!user->isStoryUnlocked[size_t(story)] && !user->isPremiumOfferShowed[size_t(story)]) {
    if (animOffer) animOffer->Show();
    user->isPremiumOfferShowed[size_t(story)] = true;
    ShowNoThanksLater(noThanksBtn.get());
  }
  if (Button* play = nextButton.get()) {
    // An unlocked story starts without a video, so its button carries no ad icon.
    if (Transform* ad = play->transform()->Find("AdsIcon")) ad->gameObject()->SetActive(!user->isStoryUnlocked[size_t(story)]);
    // The listener of a story offered earlier would stay on the button and start that story too.
    play->onClick.RemoveAllListeners();
    WeakRef<UIGameOver> self(this);
    // Built from the catalog name and not from the shown title, so it is the same in each
    // language.
    const std::string placement = "play_premium_story_" + s.storyName;
    play->onClick.AddListener(this, [self, story, placement] {
      // The user data is read again at the tap, as the story may have been unlocked since the
      // button was prepared.
      const UserData* u = DataManager::UserData();
      if (!self || !u) return;
      if (u->isStoryUnlocked[size_t(story)]) {
        self->PlayPremium(story);
        return;
      }
      ScreenAds::ShowVideoReward(
          [self, story](int adEvent) {
            if (adEvent != ScreenAds::kShowSuccess) {
              ScreenAds::ShowNotice(adEvent);
              return;
            }
            if (self) self->PlayPremium(story);
          },
          placement, "default");
    });
  }
}

// Expects a valid story index; SetPremiumInfo has checked it. The user data is complete before
// LoadGame is called, so that loading starts from the story's first level. The story is also
// marked as unlocked, which spares the video next time.
void UIGameOver::PlayPremium(int story) {
  UserData* user = DataManager::UserData();
  if (!user) return;
  user->currentStory = story;
  user->selectedStory = story;
  user->selectedPremiumLevel = 0;
  user->isStoryUnlocked[size_t(story)] = true;
  user->isInPremiumProgress = true;
  GameStateManager::LoadGame();
  if (animOffer) animOffer->Hide();
  Hide();
}

// The panel opens once, but the play button is wired on each call. There is no unlocked state as
// with stories: a tap asks for a video each time.
void UIGameOver::SetDOPInfo() {
  UserData* user = DataManager::UserData();
  if (!user) return;
  if (!user->isDOPOfferShowed) {
    if (animDOPOffer) animDOPOffer->Show();
    user->isDOPOfferShowed = true;
    ShowNoThanksLater(nothanksDOPButton.get());
  }
  if (Button* play = buttonPlayDOP.get()) {
    play->onClick.RemoveAllListeners();
    WeakRef<UIGameOver> self(this);
    play->onClick.AddListener(this, [self] {
      ScreenAds::ShowVideoReward(
          [self](int adEvent) {
            if (adEvent != ScreenAds::kShowSuccess) {
              ScreenAds::ShowNotice(adEvent);
              return;
            }
            // Set ahead of LoadGame so that the load starts the drag mode. Both happen even if the
            // screen has gone while the video ran, so the player still gets what was promised.
            DataManager::flags().playMode = PlayMode::DOP;
            if (self) {
              if (self->animDOPOffer) self->animDOPOffer->Hide();
              self->Hide();
            }
            GameStateManager::LoadGame();
          },
          "play_dop_mode", "default");
    });
  }
}

void UIGameOver::ShowNoThanksLater(Button* b) { PopInLater(b, timeDelayNoThanks, 0.15f, Ease::InBack); }

}  // namespace tt
