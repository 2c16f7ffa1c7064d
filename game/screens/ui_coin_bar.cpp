/*
 * Shows the coin balance in a pill at the top of the screen and flies coin icons to it. AttachTo,
 * called once Create has built the bar, makes its counter the coin manager's; the counter then
 * passes each change on to the number widget. FlyCoins works apart from the balance: it puts icons
 * in a layer of their own, and each one destroys itself on landing and punches the pill. The parts
 * are held by weak references, so the methods test them before use.
 */
#include "game/screens/ui_coin_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "engine/ui/ui_effects.h"
#include "game/data/coin_manager.h"
#include "game/screens/screen_kit.h"
#include "game/ui/ui_builder.h"
#include "game/ui/widgets/ui_text_number.h"

namespace tt {

namespace {
struct CoinBarStatics {
  UICoinBar* instance = nullptr;
};
CoinBarStatics& S() { return App::Current().Statics<CoinBarStatics>(); }
}  // namespace

// The base class runs first because the jump below shows the text it has just worked out. A zero
// duration with a delay still goes to the widget; a jump needs both to be zero or less.
void CoinBarCounter::DOAnimation(int32_t startValue, int32_t endValue, float timeAnimation, float delayTime,
                                 const std::string& format) {
  CoinCounter::DOAnimation(startValue, endValue, timeAnimation, delayTime, format);
  UITextNumber* n = number.get();
  if (!n) return;
  // A jump (no duration) writes the value at once; the widget would count it up.
  if (timeAnimation <= 0 && delayTime <= 0) n->SetText(text());
  else n->DOAnimation(startValue, endValue, timeAnimation, delayTime, format);
}

UICoinBar* UICoinBar::instance() { return S().instance; }

UICoinBar* UICoinBar::Create(Transform& canvas) {
  using namespace screen_kit;
  UIAnimation* anim = ScreenPanel("CoinBar", canvas, UIAnimation::NavigationType::None,
                                  UIAnimation::Type::SlideIn, UIAnimation::Type::SlideOut);
  // Replaces the bottom edge that ScreenPanel sets, so the bar slides in and out at the top.
  anim->startPos = UIAnimation::MovePosition::TopScreenEdge;
  anim->endPos = UIAnimation::MovePosition::TopScreenEdge;
  auto* rt = static_cast<RectTransform*>(anim->transform());
  // Only the pill is drawn; the bar itself is a strip along the top that lets touches through.
  rt->SetAnchors({0, 1}, {1, 1});
  rt->SetPivot({0.5f, 1});
  rt->SetSizeDelta({0, 200});
  rt->SetAnchoredPosition({0, 0});

  Image* pill = UIBuilder::RoundedImage("Pill", rt, {340, 104}, Color::White(), 52);
  pill->gradient = Theme::Vertical(Theme::Card, Theme::CardTint);
  pill->outlineWidth = 5;
  pill->outlineColor = Theme::Yellow.edge;
  pill->raycastTarget = false;
  UIBuilder::Place(static_cast<RectTransform*>(pill->transform()), {1, 1}, {1, 1}, {-Theme::ScreenMargin + 10, -54});
  auto* edge = pill->gameObject()->AddComponent<Shadow>();
  edge->effectColor = Color(0.16f, 0.09f, 0.30f, 0.25f);
  edge->effectDistance = {0, -8};
  Image* coin = Icon("Coin", pill->transform(), "icons/coin", {96, 96});
  UIBuilder::Place(static_cast<RectTransform*>(coin->transform()), {0, 0.5f}, {0, 0.5f}, {-14, 0});
  RectTransform* amountRt = UIBuilder::CreateStretched("Amount", pill->transform(), 96, 30, 6, 6);
  Text* amount = UIBuilder::Label("Text", amountRt, "0", Theme::FontHeading, Theme::Ink, TextAnchor::MiddleRight);

  auto* number = amountRt->gameObject()->AddComponent<UITextNumber>();
  number->text = amount;
  auto* counter = amountRt->gameObject()->AddComponent<CoinBarCounter>();
  counter->number = number;

  // A sibling of the bar and not a child, so coins under way are not hidden or moved along with
  // it.
  RectTransform* flights = UIBuilder::CreateStretched("CoinFlights", &canvas);

  auto* bar = anim->gameObject()->AddComponent<UICoinBar>();
  // Reachable before its first showing (the object stays inactive until then).
  S().instance = bar;
  bar->anim = anim;
  bar->number = number;
  bar->counter = counter;
  bar->coinTarget = coin->transform();
  bar->flights = flights;
  return bar;
}

void UICoinBar::Awake() {
  S().instance = this;
  if (!anim) anim = GetComponent<UIAnimation>();
}

// A newer bar may have taken over the instance already; destroying the old one must not clear it.
void UICoinBar::OnDestroy() {
  if (S().instance == this) S().instance = nullptr;
}

// With no duration and no delay the counter takes its jump path, so the balance appears without
// counting up from 0.
void UICoinBar::AttachTo(CoinManager& manager) {
  manager.number = counter.get();
  manager.defaultTarget = coinTarget.get();
  // The balance may be loaded already; show it at once.
  if (counter) counter->DOAnimation(0, CoinManager::totalCoin(), 0, 0, "{0}");
}

void UICoinBar::Show() {
  if (anim) anim->Show();
}

void UICoinBar::Hide() {
  if (anim) anim->Hide();
}

int UICoinBar::coinsInFlight() const { return flights ? flights->transform()->childCount() : 0; }

void UICoinBar::FlyCoins(Transform* from, int amount) {
  RectTransform* layer = flights.get();
  auto* fromRt = dynamic_cast<RectTransform*>(from);
  auto* toRt = dynamic_cast<RectTransform*>(coinTarget.get());
  if (!layer || !fromRt || !toRt || amount <= 0) return;
  // Screens added to the canvas since the last flight would otherwise cover the coins.
  layer->SetAsLastSibling();
  // Both centres go through world space into the layer's own space, so start and end can be
  // compared although the two rects have different parents.
  const Vec3 a = layer->InverseTransformPoint(fromRt->TransformPoint(Vec3(fromRt->rect().center())));
  const Vec3 b = layer->InverseTransformPoint(toRt->TransformPoint(Vec3(toRt->rect().center())));
  const int count = amount >= 9 ? 10 : amount + 1;  // no overflow at the int limit
  WeakRef<Transform> pill(toRt->transform()->parent());
  for (int i = 0; i < count; ++i) {
    _seed = _seed * 1664525u + 1013904223u;
    // The top 24 bits over 2^24 give a share of a full turn, from 0 up to but not including 1. The
    // seed lives on in the bar, so two bursts in a row scatter differently.
    const float angle = float(_seed >> 8) / float(1u << 24) * 6.2831853f;
    Image* coin = screen_kit::Icon("Coin", layer, "icons/coin", {84, 84});
    auto* rt = static_cast<RectTransform*>(coin->transform());
    rt->SetAnchoredPosition({a.x, a.y});
    const Vec2 burst{a.x + std::cos(angle) * 140, a.y + std::sin(angle) * 110};
    WeakRef<GameObject> obj(coin->gameObject());
    const float delay = 0.05f * float(i);
    DOAnchorPos(rt, burst, 0.25f).SetEase(Ease::OutQuad).SetUpdate(true);
    // Starts after the 0.25 second burst, so the two tweens do not pull at the same position. Coin
    // 0 lands after 0.8 seconds; coin 9 waits 0.45 longer and lands after 1.25.
    DOAnchorPos(rt, {b.x, b.y}, 0.55f)
        .SetDelay(0.25f + delay)
        .SetEase(Ease::InQuad)
        .SetUpdate(true)
        .OnComplete([obj, pill] {
          if (obj) GameObject::Destroy(obj.get());
          if (pill) {
            // Coins land 0.05 seconds apart but a punch takes 0.15, so the running punch is
            // finished first, or the pill's scale would drift.
            Tweens::Complete(pill.get());
            DOPunchScale(pill.get(), {0.08f, 0.08f, 0}, 0.15f).SetUpdate(true);
          }
        });
  }
}

UIAnimStatus UICoinBar::Status() const { return anim ? anim->Status() : UIAnimStatus::IsHide; }

}  // namespace tt
