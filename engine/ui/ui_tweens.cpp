#include "engine/ui/ui_tweens.h"

#include <cmath>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace tt {

namespace {
// A tween with no target does nothing and completes at once, so callers' callbacks still run.
Tween Nothing(float duration) { return DelayedCall(duration, [] {}); }
}  // namespace

Tween DOFade(CanvasGroup* g, float to, float duration) {
  if (!g) return Nothing(duration);
  return To<float>([g] { return g->alpha; }, [g](float v) { g->alpha = v; }, to, duration).SetTarget(g);
}

Tween DOFade(Graphic* g, float to, float duration) {
  if (!g) return Nothing(duration);
  return To<float>([g] { return g->color.a; }, [g](float v) { g->color.a = v; }, to, duration).SetTarget(g);
}

Tween DOColor(Graphic* g, Color to, float duration) {
  if (!g) return Nothing(duration);
  return To<Color>([g] { return g->color; }, [g](Color c) { g->color = c; }, to, duration).SetTarget(g);
}

Tween DOAnchorPos(RectTransform* rt, Vec2 to, float duration) {
  if (!rt) return Nothing(duration);
  return To<Vec2>([rt] { return rt->anchoredPosition(); }, [rt](Vec2 v) { rt->SetAnchoredPosition(v); }, to, duration)
      .SetTarget(rt);
}

Tween DOAnchorPosX(RectTransform* rt, float to, float duration) {
  if (!rt) return Nothing(duration);
  return To<float>([rt] { return rt->anchoredPosition().x; },
                   [rt](float v) { rt->SetAnchoredPosition({v, rt->anchoredPosition().y}); }, to, duration)
      .SetTarget(rt);
}

Tween DOAnchorPosY(RectTransform* rt, float to, float duration) {
  if (!rt) return Nothing(duration);
  return To<float>([rt] { return rt->anchoredPosition().y; },
                   [rt](float v) { rt->SetAnchoredPosition({rt->anchoredPosition().x, v}); }, to, duration)
      .SetTarget(rt);
}

Tween DOSizeDelta(RectTransform* rt, Vec2 to, float duration) {
  if (!rt) return Nothing(duration);
  return To<Vec2>([rt] { return rt->sizeDelta(); }, [rt](Vec2 v) { rt->SetSizeDelta(v); }, to, duration).SetTarget(rt);
}

Tween DOFillAmount(Image* img, float to, float duration) {
  if (!img) return Nothing(duration);
  return To<float>([img] { return img->fillAmount(); }, [img](float v) { img->SetFillAmount(v); }, to, duration)
      .SetTarget(img);
}

Tween DOValue(Slider* s, float to, float duration) {
  if (!s) return Nothing(duration);
  return To<float>([s] { return s->value(); }, [s](float v) { s->SetValue(v); }, to, duration).SetTarget(s);
}

Tween DOVerticalNormalizedPos(ScrollRect* s, float to, float duration) {
  if (!s) return Nothing(duration);
  return To<float>([s] { return s->verticalNormalizedPosition(); }, [s](float v) { s->SetVerticalNormalizedPosition(v); },
                   to, duration)
      .SetTarget(s);
}

namespace {
// Byte ends of the units that appear one at a time: whole UTF-8 characters; with rich text,
// opening tags come with the character after them and closing tags with the one before, so no
// tag ever shows half typed.
std::vector<size_t> TypingUnits(const std::string& s, bool rich) {
  std::vector<size_t> ends;
  auto tagEnd = [&](size_t i) -> size_t {
    if (!rich || i >= s.size() || s[i] != '<') return 0;
    size_t close = s.find('>', i);
    return close == std::string::npos ? 0 : close + 1;
  };
  for (size_t i = 0; i < s.size();) {
    while (size_t e = tagEnd(i)) {
      if (e >= s.size()) break;
      i = e;
    }
    size_t next = i + 1;
    while (next < s.size() && (static_cast<unsigned char>(s[next]) & 0xC0) == 0x80) ++next;
    while (next + 1 < s.size() && s[next] == '<' && s[next + 1] == '/' && tagEnd(next)) next = tagEnd(next);
    ends.push_back(next);
    i = next;
  }
  if (!ends.empty()) ends.back() = s.size();
  return ends;
}
}  // namespace

Tween DOText(Text* t, std::string to, float duration) {
  if (!t) return Nothing(duration);
  struct State {
    std::string from, to;
    std::vector<size_t> fromUnits, toUnits;
  };
  auto st = std::make_shared<State>();
  st->to = std::move(to);
  // The old text is read when the tween starts (after its delay); the new one types over it.
  return To<float>(
             [t, st] {
               st->from = t->text;
               st->fromUnits = TypingUnits(st->from, t->supportRichText);
               st->toUnits = TypingUnits(st->to, t->supportRichText);
               return 0.f;
             },
             [t, st](float p) {
               // Over the longer of the two, so a shorter new text still wipes the whole old one.
               size_t total = std::max(st->toUnits.size(), st->fromUnits.size());
               size_t n = std::min(total, static_cast<size_t>(std::floor(p * static_cast<float>(total) + 1e-4f)));
               size_t shown = std::min(n, st->toUnits.size());
               std::string out = shown == 0 ? std::string() : st->to.substr(0, st->toUnits[shown - 1]);
               if (n < st->fromUnits.size()) out += st->from.substr(n == 0 ? 0 : st->fromUnits[n - 1]);
               t->text = std::move(out);
             },
             1.f, duration)
      .SetEase(Ease::Linear)
      .SetTarget(t);
}

}  // namespace tt
