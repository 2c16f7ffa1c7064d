/*
 * Draws the test network's ads out of plain UI objects and runs the full-screen one on a clock.
 * Open builds the card and returns the overlay, after which the caller sets its callbacks. From
 * then on Update adds up real time, grants the reward and has Refresh bring the widgets into line.
 * Close and Click serve the buttons, and canClose is the single rule that decides both whether the
 * close button shows and whether Close acts. BuildTestBanner stands apart: it returns a static
 * canvas without a clock.
 */
#include "engine/sdk/ads/test_ad_overlay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/screen.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_factory.h"

namespace tt::sdk {

namespace {

const Color kBackdrop(0.02f, 0.02f, 0.06f, 0.92f);
const Color kCard(0.97f, 0.97f, 0.95f);
const Color kBadge(1.f, 0.8f, 0.1f);
const Color kInk(0.1f, 0.1f, 0.14f);
const Color kAccent(0.16f, 0.45f, 0.9f);
const Color kCreative(0.85f, 0.3f, 0.35f);

// Both anchors are the same point, so size is the real size and pos is the offset of the box's
// centre from that point of the parent. A box at the parent's right edge therefore needs a
// negative x to lie inside it.
RectTransform* Box(const std::string& name, Transform* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
  RectTransform* r = CreateUIObject(name, parent);
  r->SetAnchors(anchor, anchor);
  r->SetPivot({0.5f, 0.5f});
  r->SetAnchoredPosition(pos);
  r->SetSizeDelta(size);
  return r;
}

// A radius of 0 leaves the image's default shape untouched.
Image* Panel(const std::string& name, Transform* parent, Vec2 anchor, Vec2 pos, Vec2 size, Color color, float radius = 0) {
  Image* img = Box(name, parent, anchor, pos, size)->gameObject()->AddComponent<Image>();
  img->color = color;
  if (radius > 0) {
    img->shape = ImageShape::RoundedRect;
    img->cornerRadius = radius;
  }
  return img;
}

Text* Label(const std::string& name, Transform* parent, Vec2 anchor, Vec2 pos, Vec2 size, const std::string& text,
            int fontSize, Color color, FontStyle style = FontStyle::Normal) {
  Text* t = Box(name, parent, anchor, pos, size)->gameObject()->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->fontStyle = style;
  t->alignment = TextAnchor::MiddleCenter;
  return t;
}

// The button component sits on the background image's object, and the caption is a child of the
// same size.
Button* MakeButton(const std::string& name, Transform* parent, Vec2 anchor, Vec2 pos, Vec2 size, Color color,
                   const std::string& caption, int fontSize, float radius) {
  Image* bg = Panel(name, parent, anchor, pos, size, color, radius);
  auto* b = bg->gameObject()->AddComponent<Button>();
  Text* t = Label("Label", bg->transform(), {0.5f, 0.5f}, {0, 0}, size, caption, fontSize, Color::White(), FontStyle::Bold);
  // The caption must not catch the tap meant for the button's image beneath it.
  t->raycastTarget = false;
  return b;
}

const char* FormatTitle(AdFormat f) {
  switch (f) {
    case AdFormat::Interstitial: return "Interstitial";
    case AdFormat::Rewarded: return "Rewarded video";
    case AdFormat::AppOpen: return "App open";
    case AdFormat::Banner: return "Banner";
    case AdFormat::MediumRectangle: return "Medium rectangle";
  }
  return "";
}

}  // namespace

TestAdOverlay* TestAdOverlay::Open(const Spec& spec) {
  GameObject* canvas = CreateCanvas("TestAdCanvas", kSortingOrder, 0.5f);
  // The ad has to outlive a scene change made while it is open; Close destroys the canvas.
  GameObject::DontDestroyOnLoad(canvas);
  // The zero size is only a start value, since Stretch then fits the backdrop to the canvas.
  Image* backdrop = Panel("TestAd", canvas->transform(), {0.5f, 0.5f}, {0, 0}, {0, 0}, kBackdrop);
  RectOf(backdrop)->Stretch();
  auto* overlay = canvas->AddComponent<TestAdOverlay>();
  // Stored before the Refresh at the end, which reads the format and the times from it.
  overlay->_spec = spec;

  Transform* card = Panel("Card", backdrop->transform(), {0.5f, 0.5f}, {0, 0}, {940, 1400}, kCard, 48)->transform();
  Image* badge = Panel("Badge", card, {0, 1}, {130, -60}, {200, 70}, kBadge, 20);
  Label("Text", badge->transform(), {0.5f, 0.5f}, {0, 0}, {200, 70}, "Test ad", 38, kInk, FontStyle::Bold);
  Label("Network", card, {0.5f, 1}, {0, -170}, {860, 80}, spec.network + " test network", 54, kInk, FontStyle::Bold);
  // The placement is appended only when there is one: a rewarded ad with placement "shop" reads
  // "Rewarded video - shop".
  Label("Format", card, {0.5f, 1}, {0, -250}, {860, 60},
        std::string(FormatTitle(spec.format)) + (spec.placement.empty() ? "" : " - " + spec.placement), 36, kInk);
  // A supplied picture keeps its proportions within 820 by 760; without one a coloured panel with
  // "AD" fills the same area.
  if (spec.creative) {
    Image* pic = Box("Creative", card, {0.5f, 0.5f}, {0, 40}, {820, 760})->gameObject()->AddComponent<Image>();
    pic->sprite = Sprite::Create(spec.creative);
    pic->preserveAspect = true;
  } else {
    Image* pic = Panel("Creative", card, {0.5f, 0.5f}, {0, 40}, {820, 760}, kCreative, 36);
    Label("Text", pic->transform(), {0.5f, 0.5f}, {0, 0}, {820, 760}, "AD", 220, Color::White(), FontStyle::Bold);
  }
  overlay->_countdown = Label("Countdown", card, {0.5f, 0}, {0, 300}, {860, 70}, "", 44, kInk, FontStyle::Bold);
  // Other formats leave _progress and _hint null, which is why Refresh tests them.
  if (spec.format == AdFormat::Rewarded) {
    Panel("ProgressBack", card, {0.5f, 0}, {0, 240}, {800, 28}, Color(0.8f, 0.8f, 0.82f), 14);
    // Lies exactly over the grey bar, so the fill amount from 0 to 1 covers that share of it.
    Image* fill = Panel("Progress", card, {0.5f, 0}, {0, 240}, {800, 28}, kAccent, 14);
    fill->type = ImageType::Filled;
    fill->fillMethod = FillMethod::Horizontal;
    fill->SetFillAmount(0);
    overlay->_progress = fill;
    overlay->_hint = Label("Hint", card, {0.5f, 0}, {0, 200}, {860, 40}, "", 28, Color(0.35f, 0.35f, 0.4f));
  }
  Button* learn = MakeButton("BtnLearnMore", card, {0.5f, 0}, {0, 120}, {560, 110}, kAccent, "Learn more", 44, 55);
  learn->onClick.AddListener(overlay, [overlay] { overlay->Click(); });
  overlay->_close = MakeButton("BtnClose", card, {1, 1}, {-80, -70}, {96, 96}, kInk, "X", 48, 48);
  overlay->_close->onClick.AddListener(overlay, [overlay] { overlay->Close(); });
  // Sets the first texts and hides the close button before any Update has run. It calls none of
  // the callbacks, which are not set yet.
  overlay->Refresh();
  return overlay;
}

// Earning the reward opens the way out even if skipAfter is longer than the video. With skipAfter
// 3 and rewardSeconds 15, closing is possible from 3 s, but for nothing until 15 s.
bool TestAdOverlay::canClose() const {
  if (_spec.format == AdFormat::Rewarded) return _rewardEarned || _elapsed >= _spec.skipAfter;
  return _elapsed >= _spec.closeAfter;
}

std::string TestAdOverlay::countdownText() const {
  if (_spec.format == AdFormat::Rewarded) {
    if (_rewardEarned) return "Reward granted";
    // Rounded up, so the count never reads 0 while time is left: 14.2 s into a 15 s video gives
    // 0.8, shown as 1.
    const int left = int(std::ceil(std::max(0.0, _spec.rewardSeconds - _elapsed)));
    return "Reward in " + std::to_string(left) + " s";
  }
  if (canClose()) return "";
  const int left = int(std::ceil(std::max(0.0, _spec.closeAfter - _elapsed)));
  return "Close in " + std::to_string(left) + " s";
}

void TestAdOverlay::Update() {
  if (_closed) return;
  // Unscaled time keeps running when the game's time scale is 0.
  _elapsed += Time::unscaledDeltaTime();
  // The flag is set before the callback and tested here, so the reward is reported once. This
  // comes before the auto-skip below, so a long frame that passes both times still grants the
  // reward first.
  if (_spec.format == AdFormat::Rewarded && !_rewardEarned && _elapsed >= _spec.rewardSeconds) {
    _rewardEarned = true;
    if (onRewarded) onRewarded();
  }
  Refresh();
  // With skipAfter 3 and rewardSeconds 15 this closes at about 3 s and reports no reward.
  if (_spec.autoSkip && _spec.format == AdFormat::Rewarded && canClose()) Close();
}

void TestAdOverlay::Refresh() {
  if (_countdown) _countdown->text = countdownText();
  // The floor of 0.001 avoids dividing by zero for a video of length 0, and the cap keeps the bar
  // at full once the time has passed.
  if (_progress) _progress->SetFillAmount(float(std::min(1.0, _elapsed / std::max(0.001, _spec.rewardSeconds))));
  if (_close) _close->gameObject()->SetActive(canClose());
  // A player who may close early should know what it costs.
  if (_hint) _hint->text = canClose() && !_rewardEarned ? "Closing now earns no reward" : "";
}

// Ignored until canClose allows it, so calling it from code cannot cut an ad short any more than
// the button can.
void TestAdOverlay::Close() {
  if (_closed || !canClose()) return;
  // Set first, so a second call, even from within the callback, does nothing and onClose runs at
  // most once.
  _closed = true;
  // The callback and the result are taken into locals before Destroy, so nothing after it reads a
  // member of the object being destroyed.
  auto done = std::move(onClose);
  const bool earned = _rewardEarned;
  GameObject::Destroy(gameObject());
  if (done) done(earned);
}

// The ad stays open and its clock keeps running; each click is reported anew.
void TestAdOverlay::Click() {
  if (_closed) return;
  Log::Info("[AdSdk] " + _spec.network + " test ad clicked: the store page would open here");
  if (onClick) onClick();
}

GameObject* BuildTestBanner(AdFormat format, const std::string& network, BannerPosition position,
                            std::optional<Vec2> customTopLeft, std::function<void()> onClick) {
  GameObject* canvas = CreateCanvas(format == AdFormat::Banner ? "TestBannerCanvas" : "TestRectangleCanvas",
                                    TestAdOverlay::kSortingOrder - 1, 0);
  GameObject::DontDestroyOnLoad(canvas);
  Vec2 anchor{0.5f, 1}, size{0, 68}, pos{0, -34};
  if (format == AdFormat::Banner) {
    // A strip spans the whole width, so left and right make no difference, and Center goes to the
    // top with the rest. customTopLeft is not used for it.
    const bool bottom = position == BannerPosition::Bottom || position == BannerPosition::BottomLeft ||
                        position == BannerPosition::BottomRight;
    anchor = {0.5f, bottom ? 0.f : 1.f};
    pos = {0, bottom ? 34.f : -34.f};
  } else {
    size = {810, 675};
    // Each offset is half the size inward from the anchor, which puts the rectangle flush with its
    // edge or corner.
    switch (position) {
      case BannerPosition::Top: anchor = {0.5f, 1}; pos = {0, -size.y / 2}; break;
      case BannerPosition::Bottom: anchor = {0.5f, 0}; pos = {0, size.y / 2}; break;
      case BannerPosition::TopLeft: anchor = {0, 1}; pos = {size.x / 2, -size.y / 2}; break;
      case BannerPosition::TopRight: anchor = {1, 1}; pos = {-size.x / 2, -size.y / 2}; break;
      case BannerPosition::BottomLeft: anchor = {0, 0}; pos = {size.x / 2, size.y / 2}; break;
      case BannerPosition::BottomRight: anchor = {1, 0}; pos = {-size.x / 2, size.y / 2}; break;
      case BannerPosition::Center: anchor = {0.5f, 0.5f}; pos = {0, 0}; break;
    }
    if (customTopLeft) {
      // Screen pixels (origin top-left) to the canvas's reference units.
      const float scale = Screen::width() > 0 ? 1080.f / float(Screen::width()) : 1.f;
      // Replaces the position chosen above. On a screen 540 pixels wide the scale is 2, so (100,
      // 200) becomes (200 + 405, -400 - 337.5) = (605, -737.5), the rectangle's centre measured
      // from the top left.
      anchor = {0, 1};
      pos = {customTopLeft->x * scale + size.x / 2, -customTopLeft->y * scale - size.y / 2};
    }
  }
  Image* strip = Panel(format == AdFormat::Banner ? "TestBanner" : "TestRectangle", canvas->transform(), anchor, pos, size,
                       Color(0.12f, 0.16f, 0.3f), format == AdFormat::Banner ? 0 : 24);
  if (format == AdFormat::Banner) {
    RectTransform* r = RectOf(strip);
    // Spreading the anchors from 0 to 1 makes the width of 0 mean no difference from the canvas's
    // width; the height stays 68.
    r->SetAnchors({0, anchor.y}, {1, anchor.y});
  }
  Image* badge = Panel("Badge", strip->transform(), {0, 0.5f}, {90, 0}, {150, 48}, kBadge, 12);
  Label("Text", badge->transform(), {0.5f, 0.5f}, {0, 0}, {150, 48}, "Test ad", 28, kInk, FontStyle::Bold);
  Label("Network", strip->transform(), {0.5f, 0.5f}, {60, 0}, {size.x > 0 ? size.x - 200 : 700, 60},
        network + (format == AdFormat::Banner ? " banner" : " medium rectangle"), 32, Color::White(), FontStyle::Bold);
  // Without a handler the strip gets no button at all.
  if (onClick) strip->gameObject()->AddComponent<Button>()->onClick.AddListener(strip, std::move(onClick));
  return canvas;
}

}  // namespace tt::sdk
