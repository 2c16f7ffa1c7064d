/*
 * Builds and runs the lucky wheel: a spin is drawn by weight first, then animated to the wedge
 * already chosen. Create lays out the screen, and enabling it fills the wheel and bar through
 * FillData. Both spin buttons go through GetRandomGift and SpinTo, whose end posts OnSpinDone;
 * that handler counts the spin, unlocks a gift box, saves, and a second later asks for the reward
 * popup. The free spin rests on two player values, the seconds left and the moment they were last
 * true, which must be kept in step; seconds below zero mean the spin is ready.
 */
#include "game/meta/lucky_spin.h"

#include <algorithm>
#include <cmath>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/bus/game_state_manager.h"
#include "game/data/data_manager.h"
#include "game/meta/gift_box_content.h"
#include "game/meta/just_rotate.h"
#include "game/meta/meta_ads.h"
#include "game/meta/meta_kit.h"
#include "game/meta/spin_content.h"
#include "game/screens/screen_kit.h"
#include "game/ui/localization/localized_manager.h"
#include "game/ui/ui_builder.h"
#include "game/ui/ui_toast.h"
#include "game/util/date_time_converter.h"
#include "game/util/object_pool.h"
#include "game/util/saturating.h"

namespace tt {

namespace {

using namespace meta_kit;

// While the free spin counts down its button is greyed; it still answers a tap with the time left.
void ShadeFreeSpin(Button* button, bool waiting) {
  if (!button) return;
  const Color tint = waiting ? Color{0.62f, 0.62f, 0.62f, 1} : Color{1, 1, 1, 1};
  // Only these two parts are tinted, and a part that is absent is skipped.
  for (const char* part : {"Edge", "Face"})
    if (Transform* t = button->transform()->Find(part))
      if (auto* img = t->gameObject()->GetComponent<Image>()) img->color = tint;
}

constexpr const char* kTag = "[LuckySpin] ";
constexpr float kBarWidth = 760;
constexpr float kWheelSize = 800;

// Kept in the App's statics, so the pointer belongs to the current App and not to the whole
// process.
struct WheelStatics {
  LuckySpin* instance = nullptr;
};
WheelStatics& S() { return App::Current().Statics<WheelStatics>(); }

using screen_kit::Tr;

// For log lines. The names follow the numeric order of LuckyRewardsTypes, so a new type needs its
// name at the same position and a higher bound below.
const char* KindName(LuckyRewardsTypes t) {
  static constexpr const char* kNames[] = {"Coins",    "Wall",  "Floor", "Windows", "Carpet",
                                           "Ceilling", "Chair", "Table", "Lamp"};
  const int i = static_cast<int>(t);
  return i >= 0 && i < 9 ? kNames[i] : "?";
}

// The coin picture that shows an amount, where the art has one.
std::string CoinIcon(int32_t amount, const std::string& fallback) {
  // An amount of 100 looks for "wheel/coins_100" and keeps the fallback when there is no such
  // picture.
  const std::string key = "wheel/coins_" + std::to_string(amount);
  return Art(key) ? key : fallback;
}

}  // namespace

LuckySpin* LuckySpin::instance() { return S().instance; }

// With the default weights a draw of 0.5 passes totals of 0.2 and 0.4 and stops at 0.6, giving
// wedge 2.
int LuckySpin::PickWedge(std::span<const float> weights, float r) {
  float total = 0;
  int lastWeighted = -1;
  for (size_t i = 0; i < weights.size(); ++i) {
    total += weights[i];
    if (weights[i] > 0) lastWeighted = static_cast<int>(i);
    if (total >= r) return static_cast<int>(i);
  }
  // The weights add up to a hair under 1 in single precision: a draw of exactly 1 lands here.
  return lastWeighted >= 0 ? lastWeighted : 0;
}

// Wedges count upwards and wrap past the last one. With 8 wedges a step is 45 degrees: 2 to 5 is 3
// steps or 135, and 6 to 1 is 1 + 8 - 6 = 3 steps, also 135. The same wedge again needs no steps,
// so ownTurn is returned.
int LuckySpin::SettleDegrees(int from, int to, int n, int ownTurn) {
  if (from == to) return ownTurn;
  const int step = 360 / std::max(n, 1);
  return (to > from ? to - from : to + n - from) * step;
}

// Lays out the objects first, then adds the component, hands it the references and wires the
// buttons. No wedge or gift box is spawned here; that waits for FillData.
LuckySpin* LuckySpin::Create(Transform& canvas, std::shared_ptr<LuckySpinAsset> asset) {
  UIAnimation* anim = PopupPanel("LuckySpin", canvas);
  Transform* root = anim->transform();
  UIBuilder::Background(root, Color::FromRGBA8(0x5E, 0x3B, 0xC9), Color::FromRGBA8(0x2B, 0x1B, 0x6B));

  RectTransform* titleRt = UIBuilder::CreateRect("Title", root, {760, 120});
  UIBuilder::Place(titleRt, {0.5f, 1}, {0.5f, 1}, {0, -170});
  Localize(UIBuilder::ShadowLabel("Text", titleRt, "", Theme::FontHero), "base_LuckyWheel");
  Button* back = UIBuilder::RoundButton("BtnBack", root, "✕", Theme::Red, Theme::ButtonHeightSmall);
  UIBuilder::Place(back->rectTransform(), {1, 1}, {0.5f, 0.5f}, {-90, -230});

  // The wheel: rays turning slowly behind, the wedges on the turning content, the rim, hub and
  // pointer standing still over them.
  RectTransform* wheel = UIBuilder::CreateRect("Wheel", root, {kWheelSize, kWheelSize});
  UIBuilder::Place(wheel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 190});
  Image* rays = Icon("Rays", wheel, "wheel/rays", {kWheelSize * 1.45f, kWheelSize * 1.45f});
  rays->gameObject()->AddComponent<JustRotate>();
  RectTransform* content = UIBuilder::CreateRect("Content", wheel, {SpinContent::kSize, SpinContent::kSize});
  // The scale is 0.92 at the present wheel size and follows kWheelSize if that changes.
  content->SetLocalScale({kWheelSize / 800 * 0.92f, kWheelSize / 800 * 0.92f, 1});
  Icon("Rim", wheel, "wheel/rim", {kWheelSize, kWheelSize});
  Icon("Hub", wheel, "wheel/hub", {170, 170});
  Image* pointer = Icon("Pointer", wheel, "wheel/pointer", {110, 146});
  UIBuilder::Place(static_cast<RectTransform*>(pointer->transform()), {0.5f, 1}, {0.5f, 0.5f}, {0, -16});

  RectTransform* templates = UIBuilder::CreateRect("Templates", root, {0, 0});
  // Inactive, so the templates placed under it are not shown themselves; Build spawns the visible
  // copies.
  templates->gameObject()->SetActive(false);

  // The count-down: its first child is the clock shown while it runs.
  RectTransform* timer = UIBuilder::CreateRect("Timer", root, {620, 80});
  UIBuilder::Place(timer, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -270});
  Text* timerText = UIBuilder::ShadowLabel("Text", timer, "", Theme::FontHeading);
  Image* clock = Icon("Clock", timerText->transform(), "icons/clock", {64, 64});
  UIBuilder::Place(static_cast<RectTransform*>(clock->transform()), {0, 0.5f}, {1, 0.5f}, {0, 0});
  // ShowSpinNow and ShowRemaining switch the text's child 0 on and off, so the clock has to stay
  // first.
  clock->transform()->SetAsFirstSibling();

  RectTransform* buttons = UIBuilder::CreateRect("Buttons", root, {900, Theme::ButtonHeightLarge});
  UIBuilder::Place(buttons, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -400});
  Button* spin = Pill("BtnSpin", buttons, "base_FreeSpin", Theme::Green, {400, Theme::ButtonHeightLarge});
  // This button's right edge is 20 left of the centre and the video button's left edge 20 right of
  // it, leaving a gap of 40 between them.
  UIBuilder::Place(spin->rectTransform(), {0.5f, 0.5f}, {1, 0.5f}, {-20, 0});
  Button* adsSpin = Pill("BtnAdsSpin", buttons, "base_Spin", Theme::Orange, {400, Theme::ButtonHeightLarge});
  UIBuilder::Place(adsSpin->rectTransform(), {0.5f, 0.5f}, {0, 0.5f}, {20, 0});
  // The icon goes on the button's face, or on the button itself when it has no such child.
  Transform* face = adsSpin->transform()->Find("Face") ? adsSpin->transform()->Find("Face") : adsSpin->transform();
  Image* video = Icon("Video", face, "icons/ads", {72, 72});
  UIBuilder::Place(static_cast<RectTransform*>(video->transform()), {0, 0.5f}, {0, 0.5f}, {28, 0});
  if (Text* label = UIBuilder::ButtonLabel(adsSpin)) {
    auto* lrt = static_cast<RectTransform*>(label->transform());
    // Moves the label's left edge in by 70 to make room for the video icon.
    lrt->SetOffsetMin({lrt->offsetMin().x + 70, lrt->offsetMin().y});
  }

  // The gift-box bar: a track, its fill, a marker at the fill's end and the boxes above it.
  RectTransform* bar = UIBuilder::CreateRect("GiftBar", root, {kBarWidth, 40});
  UIBuilder::Place(bar, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -770});
  Image* track = UIBuilder::RoundedImage("Track", bar, {kBarWidth, 40}, Color(1, 1, 1, 0.25f), 20);
  track->raycastTarget = false;
  Image* fill = UIBuilder::RoundedImage("Fill", bar, {kBarWidth, 40}, Theme::Yellow.face, 20);
  fill->type = ImageType::Filled;
  fill->fillMethod = FillMethod::Horizontal;
  fill->raycastTarget = false;
  // Matches the starting _barValue of 0, from which the first UpdateBar animates.
  fill->SetFillAmount(0);
  Image* marker = UIBuilder::RoundedImage("Marker", bar, {56, 56}, Theme::Yellow.light, 28);
  marker->shape = ImageShape::Ellipse;
  marker->outlineWidth = 6;
  marker->outlineColor = Color::White();
  marker->raycastTarget = false;
  // Anchored to the bar's left end, so SetBar can use the distance along the bar directly as x.
  UIBuilder::Place(static_cast<RectTransform*>(marker->transform()), {0, 0.5f}, {0.5f, 0.5f}, {0, 0});
  RectTransform* boxes = UIBuilder::CreateRect("Boxes", bar, {kBarWidth, 0});
  UIBuilder::Place(boxes, {0.5f, 1}, {0.5f, 0}, {0, 6});
  RectTransform* barCaption = UIBuilder::CreateRect("Caption", bar, {kBarWidth, 60});
  UIBuilder::Place(barCaption, {0.5f, 0}, {0.5f, 1}, {0, -16});
  Localize(UIBuilder::ShadowLabel("Text", barCaption, "", Theme::FontCaption), "base_GiftBarHint");

  auto* screen = anim->gameObject()->AddComponent<LuckySpin>();
  // Set here as well as in Awake, so instance() does not depend on when Awake runs.
  S().instance = screen;
  screen->anim = anim;
  screen->spinAsset = asset ? std::move(asset) : LuckySpinAsset::LoadFromContent();
  screen->wedgeTemplate = SpinContent::CreateTemplate(templates)->gameObject();
  screen->giftBoxTemplate = GiftBoxContent::CreateTemplate(templates)->gameObject();
  screen->contentContainer = content;
  screen->giftBoxContainer = boxes;
  screen->giftBoxProgressImg = fill;
  screen->currentProgressImg = static_cast<RectTransform*>(marker->transform());
  screen->timerTxt = timerText;
  screen->btnSpin = spin;
  screen->btnAdsSpin = adsSpin;
  screen->btnBack = back;
  spin->onClick.AddListener(screen, [screen] { screen->Ins_BtnSpinClick(); });
  adsSpin->onClick.AddListener(screen, [screen] { screen->Ins_BtnAdsSpinClick(); });
  // Goes through Hide and not ClosePanel, so leaving is refused while the wheel turns.
  back->onClick.AddListener(screen, [screen] { screen->Hide(); });
  return screen;
}

void LuckySpin::Awake() {
  S().instance = this;
  if (!anim) anim = GetComponent<UIAnimation>();
  // The pools are sized for a full wheel and the longest bar the asset allows.
  if (wedgeTemplate) ObjectPool::CreatePool(wedgeTemplate.get(), LuckySpinAsset::kWedges);
  if (giftBoxTemplate) ObjectPool::CreatePool(giftBoxTemplate.get(), LuckySpinAsset::kMaxBoxes);
  // Whatever leaves the wheel's state closes the wheel.
  GameStateManager::OnStateChanged().Subscribe(this, [this](GameState current, GameState last, const EventParam&) {
    if (last == GameState::LuckySpin && current != GameState::LuckySpin) ClosePanel();
  });
  // Before the data manager's own quit save, so the moment is in the file.
  App::Current().applicationQuitting.Subscribe(this, [this] {
    UserData* user = DataManager::UserData();
    // Only a shown wheel has its seconds counted down up to now. After closing, a new stamp would
    // drop the time passed since then from the wait, as those seconds have not been taken off
    // here.
    if (user && anim && anim->Status() == UIAnimStatus::IsShow) user->SetTimeOnQuitSpinner(DateTime::Now());
  });
}

void LuckySpin::OnDestroy() {
  // A newer wheel may have taken the place already; its pointer is left alone.
  if (S().instance == this) S().instance = nullptr;
}

void LuckySpin::OnEnable() {
  // The flag pairs each registration with one removal, so repeated enabling cannot make one spin
  // count twice.
  if (!_listening) {
    EventDispatcherExtension::RegisterListener(this, EventID::OnSpinDone, Callback::Of(this, &LuckySpin::OnSpinDone));
    EventDispatcherExtension::RegisterListener(this, EventID::OnReceiverGift,
                                               Callback::Of(this, &LuckySpin::OnReceiverGift));
    _listening = true;
  }
  // Every opening: the free spin may have come round while the wheel was away.
  FillData();
}

void LuckySpin::OnDisable() {
  if (_listening) {
    EventDispatcherExtension::RemoveListener(this, EventID::OnSpinDone, Callback::Of(this, &LuckySpin::OnSpinDone));
    EventDispatcherExtension::RemoveListener(this, EventID::OnReceiverGift,
                                             Callback::Of(this, &LuckySpin::OnReceiverGift));
    _listening = false;
  }
  // No ticking while hidden. The next OnEnable reaches RefreshFreeSpin, which takes off the time
  // away in one go.
  if (_countdown.IsRunning()) StopSequence(_countdown);
}

void LuckySpin::Show() {
  if (anim) anim->Show();
}

// ---- building

ItemData* LuckySpin::DrawItem(LuckyRewardsTypes type) const {
  DecorKind kind{};
  // Null covers both coins and a kind with fewer than two items; Build then turns the reward into
  // coins.
  if (!DecorKindOf(type, &kind)) return nullptr;
  const std::vector<ItemData*> items = decor::Items(kind);
  // Every item but the first, which stands for no decoration.
  if (items.size() < 2) return nullptr;
  return items[static_cast<size_t>(Random::Range(1, static_cast<int>(items.size())))];
}

// Spawns the wedges and boxes once; FillData skips it when built() holds. Rewards are worked on as
// copies, so drawn items and switches to coins stay out of the shared asset. Items are drawn only
// here and so stay the same for as long as this wheel lives.
void LuckySpin::Build() {
  if (!spinAsset) spinAsset = LuckySpinAsset::BuiltIn();
  // A wheel built by hand (or changed since loading) is brought to eight wedges here too.
  for (const std::string& m : spinAsset->Mend()) Log::Warning(std::string(kTag) + m);
  // SpinTo and _currentReward point into this vector, so it must not be resized or replaced once
  // the wheel is in use.
  _rewards = spinAsset->luckySpinRewards;
  const int n = static_cast<int>(_rewards.size());
  // Relies on Mend having left wedges in the asset: an empty list would divide by zero here and
  // break front() below.
  const int step = 360 / n;
  for (int i = 0; i < n; ++i) {
    LuckySpinReward& reward = _rewards[static_cast<size_t>(i)];
    if (reward.rewardsTypes != LuckyRewardsTypes::Coins) {
      reward.item = DrawItem(reward.rewardsTypes);
      if (!reward.item) {
        // Nothing of that kind to hand out: the wedge pays coins rather than nothing.
        Log::Warning(std::string(kTag) + "wedge " + std::to_string(i) + ": no " + KindName(reward.rewardsTypes) +
                     " item to give; it pays coins instead");
        reward.rewardsTypes = LuckyRewardsTypes::Coins;
        // A reward that was meant as an item may carry no amount, so it gets 100 coins.
        if (reward.rewardAmount <= 0) reward.rewardAmount = 100;
        reward.rewardSpriteIcon = "icons/coin";
      }
    }
    if (reward.rewardsTypes == LuckyRewardsTypes::Coins)
      reward.rewardSpriteIcon = CoinIcon(reward.rewardAmount, reward.rewardSpriteIcon);
    // The reward stays in _rewards even when no wedge can be shown for it, so _wedges may be
    // shorter; draw results index _rewards only.
    if (!wedgeTemplate || !contentContainer) continue;
    GameObject* obj = ObjectPool::Spawn(wedgeTemplate.get(), contentContainer.get());
    auto* wedge = obj ? obj->GetComponent<SpinContent>() : nullptr;
    if (!wedge) continue;
    obj->transform()->SetAsFirstSibling();
    // Whole degrees: with 8 wedges the step is 45 and its half 22, so wedge 0 stands at 22, wedge
    // 1 at -23 and wedge 2 at -68.
    obj->transform()->SetLocalEulerAngles({0, 0, static_cast<float>(-step * i + step / 2)});
    // The wedge's face points from the hub towards the pointer while the wheel stands at 180.
    if (Transform* face = obj->transform()->Find("Face"))
      face->SetLocalEulerAngles({0, 0, static_cast<float>(-(step / 2) - 180)});
    wedge->Fill(reward);
    _wedges.push_back(wedge);
  }
  // Wedge 0 starts as the current one with the wheel at 180. SpinTo counts its steps from this
  // pair, so index and angle must be changed together.
  _currentIndex = 0;
  _currentReward = &_rewards.front();
  _angle = 180;
  if (contentContainer) contentContainer->SetLocalEulerAngles({0, 0, _angle});

  const int32_t last = spinAsset->LargestRequirement();
  if (last <= 0 && !spinAsset->giftBoxRewards.empty())
    Log::Warning(std::string(kTag) + "no gift box asks for any spins; the boxes are spread along the bar");
  // SetBar takes its width the same way, which keeps the marker in line with the boxes.
  const float width = giftBoxContainer ? giftBoxContainer->sizeDelta().x : kBarWidth;
  const size_t count = spinAsset->giftBoxRewards.size();
  for (size_t i = 0; i < count; ++i) {
    GiftBoxReward gift = spinAsset->giftBoxRewards[i];
    if (!giftBoxTemplate || !giftBoxContainer) break;
    GameObject* obj = ObjectPool::Spawn(giftBoxTemplate.get(), giftBoxContainer.get());
    auto* box = obj ? obj->GetComponent<GiftBoxContent>() : nullptr;
    if (!box) continue;
    if (gift.rewardsTypes != LuckyRewardsTypes::Coins) {
      // The drawn item travels in the box's own reward, which later openings reuse.
      gift.item = DrawItem(gift.rewardsTypes);
      if (!gift.item) {
        Log::Warning(std::string(kTag) + "gift box " + std::to_string(gift.index) + ": no " +
                     KindName(gift.rewardsTypes) + " item to give; it holds coins instead");
        gift.rewardsTypes = LuckyRewardsTypes::Coins;
        if (gift.rewardAmount <= 0) gift.rewardAmount = 100;
        gift.rewardSpriteIcon = "icons/coin";
      }
    }
    if (gift.rewardsTypes == LuckyRewardsTypes::Coins)
      gift.rewardSpriteIcon = CoinIcon(gift.rewardAmount, gift.rewardSpriteIcon);
    box->Init(gift);
    // Along the bar by the spins it asks for; evenly when none asks for any.
    const float x = last > 0 ? width / static_cast<float>(last) * static_cast<float>(gift.spinTimeRequiredToGetThisGift)
                             : width * static_cast<float>(i + 1) / static_cast<float>(count);
    // On a bar 760 wide whose largest requirement is 50, a box asking for 20 spins sits at x =
    // 304. With no requirements, the first of four boxes sits at 190 and the last at 760.
    UIBuilder::Place(static_cast<RectTransform*>(obj->transform()), {0, 0}, {0.5f, 0}, {x, 0});
    _giftBoxContents.push_back(box);
  }
  UpdateBar();
}

void LuckySpin::FillData() {
  UserData* user = DataManager::UserData();
  if (!built()) {
    Build();
    // The cool-down starts full before the first spin ever; a wait left at 0 by an earlier visit
    // is nearly over and is not started again.
    if (user && user->RemainSpinTime() == 0 && user->TimeOnQuitSpinner() == DateTime::MinValue())
      user->SetRemainSpinTime(spinAsset->timeBetweenTwoFreeSpinInSeconds);
  } else {
    // Set up again from the reward each box holds, so its look follows the player's present spin
    // count and gift flags without drawing a new item.
    for (GiftBoxContent* box : _giftBoxContents) box->Init(box->gift());
    UpdateBar();
  }
  RefreshFreeSpin();
}

// ---- the free spin

void LuckySpin::RefreshFreeSpin() {
  UserData* user = DataManager::UserData();
  if (!user) return;
  // Stopped before the values are recalculated, or the old count-down would go on taking seconds
  // off the new ones.
  if (_countdown.IsRunning()) StopSequence(_countdown);
  // No moment was ever recorded, so there is no wait to measure and the free spin is ready at
  // once.
  if (user->TimeOnQuitSpinner() == DateTime::MinValue()) {
    user->SetRemainSpinTime(-1);
    return ShowSpinNow();
  }
  const DateTime now = DateTime::Now();
  // Part seconds are dropped, and a device clock set back counts as no time passed, so it cannot
  // lengthen the wait.
  const int64_t elapsed = std::max<int64_t>(static_cast<int64_t>(std::floor(now.SecondsSince(user->TimeOnQuitSpinner()))), 0);
  // 300 seconds left and 120 away leave 180. A ready spin, stored as -1, stays below zero however
  // long the player was away.
  const int64_t remain = int64_t{user->RemainSpinTime()} - elapsed;
  // The time away is counted once: the main screen measures from here on, not from the quit.
  user->SetTimeOnQuitSpinner(now);
  if (remain < 0) {
    user->SetRemainSpinTime(-1);
    return ShowSpinNow();
  }
  user->SetRemainSpinTime(static_cast<int32_t>(std::min<int64_t>(remain, INT32_MAX)));
  StartCountdown();
}

void LuckySpin::StartCountdown() {
  // Two count-downs at once would each take off a second and halve the wait.
  if (_countdown.IsRunning()) StopSequence(_countdown);
  _countdown = StartSequence(Countdown());
}

// Shows the seconds left, waits, takes one off and repeats. Zero is still shown and waited out:
// from 2 it shows 2, 1 and 0, and the spin is ready at -1.
Sequence LuckySpin::Countdown() {
  while (true) {
    UserData* user = DataManager::UserData();
    if (!user) co_return;
    if (user->RemainSpinTime() < 0) {
      user->SetRemainSpinTime(-1);
      ShowSpinNow();
      co_return;
    }
    ShowRemaining(user->RemainSpinTime());
    // Real seconds: the cool-down is wall-clock time, and a video freezes the game's clock.
    co_await WaitRealSeconds{1};
    // Fetched again because the player data may have been replaced or dropped during the wait.
    if ((user = DataManager::UserData())) user->SetRemainSpinTime(user->RemainSpinTime() - 1);
  }
}

void LuckySpin::ShowSpinNow() {
  ShadeFreeSpin(btnSpin.get(), false);
  if (!timerTxt) return;
  timerTxt->text = Tr("base_SpinNow");
  if (timerTxt->transform()->childCount() > 0) timerTxt->transform()->GetChild(0)->gameObject()->SetActive(false);
}

void LuckySpin::ShowRemaining(int32_t seconds) {
  ShadeFreeSpin(btnSpin.get(), true);
  if (!timerTxt) return;
  // Minutes and seconds within the hour, as the cool-downs are shorter than one.
  const int32_t minutes = seconds / 60 % 60, secs = seconds % 60;
  // 125 seconds pass 2 and 5 to the text, without leading zeros.
  timerTxt->text = Tr("base_NextSpinIn", Tr("base_TimeMinSec", std::to_string(minutes), std::to_string(secs)));
  if (timerTxt->transform()->childCount() > 0) timerTxt->transform()->GetChild(0)->gameObject()->SetActive(true);
}

void LuckySpin::Ins_BtnSpinClick() {
  if (_isSpinning) return UIToast::ShowNotice(Tr("base_ToastPleaseWait"));
  UserData* user = DataManager::UserData();
  if (!user || !built()) return;
  if (user->RemainSpinTime() < 0) {
    SpinTo(GetRandomGift().index);
    // The new wait begins with the turn, not at its end, so the free spin is used up as soon as
    // the wheel moves.
    user->SetRemainSpinTime(spinAsset->timeBetweenTwoFreeSpinInSeconds);
    StartCountdown();
    return;
  }
  UIToast::ShowNotice(Tr("base_ToastFreeSpinIn", std::to_string(user->RemainSpinTime())));
}

void LuckySpin::Ins_BtnAdsSpinClick() {
  if (_isSpinning) return UIToast::ShowNotice(Tr("base_ToastPleaseWait"));
  if (!built()) return;
  // The video's answer may come after the wheel is destroyed, so the callback holds a weak
  // reference. It also checks _isSpinning again, as a free spin could have begun in between. The
  // free-spin wait is not touched.
  WeakRef<LuckySpin> self(this);
  MetaAds::ShowVideoReward(
      [self](int adEvent) {
        if (adEvent == MetaAds::kShowSuccess && self && !self->_isSpinning)
          self->SpinTo(self->GetRandomGift().index);
        MetaAds::ShowNotice(adEvent);
      },
      "lucky_spin", "default");
}

// The result refers into _rewards. Callers hand its index field to SpinTo as a position, so each
// reward's index must equal its place in that vector.
const LuckySpinReward& LuckySpin::GetRandomGift() {
  if (!built()) Build();
  const int i = PickWedge(probabilities, Random::Range(0.f, 1.f));
  const LuckySpinReward& r = _rewards[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(_rewards.size()) - 1))];
  Log::Info("Your reward is: " + std::string(KindName(r.rewardsTypes)) + " with amount: " +
            std::to_string(r.rewardAmount));
  return r;
}

// ---- the turn

void LuckySpin::SpinTo(int index) {
  if (_rewards.empty()) return;
  index = std::clamp(index, 0, static_cast<int>(_rewards.size()) - 1);
  const LuckySpinReward& drawn = _rewards[static_cast<size_t>(index)];
  // The screen's own rotation, used only when the same wedge comes up again; at 0 the wheel makes
  // exactly eleven full turns.
  const int own = static_cast<int>(std::lround(transform()->localEulerAngles().z));
  const int a = SettleDegrees(_currentIndex, index, static_cast<int>(_rewards.size()), own);
  // From wedge 0 to 3 the settle is 135, so the wheel turns 3960 - 135 = 3825 degrees. Starting at
  // 180 it ends at -3645, the same direction as 315, which brings wedge 3 to where wedge 0 stood.
  _targetAngle = kFullTurns - a;
  _isSpinning = true;
  // Kept small between spins, so many spins never lose precision in the angle.
  _angle = std::fmod(_angle, 360.f);
  const float from = _angle, to = _angle - static_cast<float>(_targetAngle);
  // Set at the start, so currentReward() already names the result while the wheel is turning.
  _currentIndex = index;
  _currentReward = &drawn;
  WeakRef<LuckySpin> self(this);
  DOValue(from, to, timeSpin,
          [self](float v) {
            if (!self) return;
            self->_angle = v;
            if (self->contentContainer) self->contentContainer->SetLocalEulerAngles({0, 0, v});
          })
      .SetEase(Ease::OutExpo)
      .SetTarget(this)
      .OnComplete([self, index] {
        if (!self) return;
        // Cleared before the event goes out, so its listeners see a wheel at rest.
        self->_isSpinning = false;
        EventDispatcherExtension::PostEvent(self.get(), EventID::OnSpinDone, self->_rewards[static_cast<size_t>(index)]);
      });
}

void LuckySpin::OnSpinDone(const EventParam& data) {
  UserData* user = DataManager::UserData();
  const auto* reward = data.TryGet<LuckySpinReward>();
  if (!user || !reward) return;
  // Stops at the largest int32 value and does not wrap to a negative count.
  user->SetTotalSpinTime(SaturatingAdd(user->TotalSpinTime(), int32_t{1}));
  UpdateBar();
  for (GiftBoxContent* box : _giftBoxContents)
    if (box->gift().spinTimeRequiredToGetThisGift == user->TotalSpinTime()) {
      // The total grows by one per spin, so an exact match finds a box on the very spin that
      // reaches its requirement.
      box->Unlock();
      break;
    }
  // The spin and the count-down it started are kept even if the game is killed before a claim.
  user->SetTimeOnQuitSpinner(DateTime::Now());
  // Comes after the new total and the time stamp, so both are in the saved file before the popup
  // is asked for.
  DataManager::Save(true);
  // Copied, since the event's data need not outlive this call while the popup waits another
  // second.
  const LuckySpinReward won = *reward;
  WeakRef<LuckySpin> self(this);
  DelayedCall(1.f, [self, won] {
    if (self) EventDispatcherExtension::PostEvent(self.get(), EventID::OnShowRewardPopup, won);
  }).SetTarget(this);
}

void LuckySpin::OnReceiverGift(const EventParam& data) {
  // Passes a gift box's reward on to the same popup event the wheel uses; data of another type is
  // ignored.
  if (const auto* gift = data.TryGet<GiftBoxReward>())
    EventDispatcherExtension::PostEvent(this, EventID::OnShowRewardPopup, *gift);
}

// ---- the bar

void LuckySpin::UpdateBar() {
  const UserData* user = DataManager::UserData();
  const int32_t last = spinAsset ? spinAsset->LargestRequirement() : 0;
  const int32_t spins = user ? user->TotalSpinTime() : 0;
  // With no box asking for spins, every box is reached: the bar is full.
  const float target = last > 0 ? std::min(1.f, 1.f / static_cast<float>(last) * static_cast<float>(spins)) : 1.f;
  // An earlier animation still running would fight this one over the bar. The new one starts from
  // _barValue, the place reached so far, so the bar does not jump. With 20 spins of 50 it heads
  // for 0.4.
  _barTween.Kill();
  WeakRef<LuckySpin> self(this);
  _barTween = DOValue(_barValue, target, timeAnimateSliderValue, [self](float v) {
                if (self) self->SetBar(v);
              }).SetTarget(this);
}

void LuckySpin::SetBar(float value) {
  _barValue = value;
  if (giftBoxProgressImg) giftBoxProgressImg->SetFillAmount(value);
  const float width = giftBoxContainer ? giftBoxContainer->sizeDelta().x : kBarWidth;
  if (currentProgressImg) {
    Vec2 p = currentProgressImg->anchoredPosition();
    // At 0.4 on a bar 760 wide the marker stands at 304, level with a box that asks for 20 of 50
    // spins.
    currentProgressImg->SetAnchoredPosition({width * value, p.y});
  }
}

// ---- leaving

void LuckySpin::Hide() {
  if (_isSpinning) return UIToast::ShowNotice(Tr("base_ToastPleaseWait"));
  if (!anim || anim->Status() != UIAnimStatus::IsShow) return;
  // Leaving the state can already close the panel through the subscription made in Awake. The call
  // below covers the case where the wheel was shown in another state.
  if (GameStateManager::CurrentState() == GameState::LuckySpin) GameStateManager::Idle();
  ClosePanel();
}

void LuckySpin::ClosePanel() {
  // Lets the state change and Hide both call this: once hiding is under way, the second call does
  // nothing.
  if (!anim || anim->Status() == UIAnimStatus::IsHide || anim->Status() == UIAnimStatus::IsAnimationHide) return;
  if (_countdown.IsRunning()) StopSequence(_countdown);
  // With the count-down stopped, this marks the moment for which the stored seconds are right; the
  // next opening measures the time away from it.
  if (UserData* user = DataManager::UserData()) user->SetTimeOnQuitSpinner(DateTime::Now());
  anim->Hide();
}

}  // namespace tt
