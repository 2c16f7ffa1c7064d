#include "engine/ui/ui_tweens.h"

#include <cmath>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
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

Tween DOText(Text* t, std::string to, float duration) {
  if (!t) return Nothing(duration);
  // Visible characters appear one at a time: opening tags come with the character after them,
  // closing tags with the one before, so no tag ever shows half typed.
  auto ends = std::make_shared<std::vector<size_t>>();
  bool rich = t->supportRichText;
  auto tagEnd = [&](size_t i) -> size_t {
    if (!rich || to[i] != '<') return 0;
    size_t close = to.find('>', i);
    return close == std::string::npos ? 0 : close + 1;
  };
  for (size_t i = 0; i < to.size();) {
    while (size_t e = tagEnd(i)) {
      if (e >= to.size()) break;
      i = e;
    }
    size_t next = i + 1;
    while (next < to.size() && (static_cast<unsigned char>(to[next]) & 0xC0) == 0x80) ++next;
    while (next < to.size() && to[next] == '<' && next + 1 < to.size() && to[next + 1] == '/' && tagEnd(next)) next = tagEnd(next);
    ends->push_back(next);
    i = next;
  }
  if (!ends->empty()) ends->back() = to.size();
  auto full = std::make_shared<std::string>(std::move(to));
  return DOValue(0.f, 1.f, duration, [t, ends, full](float p) {
           size_t n = static_cast<size_t>(std::floor(p * static_cast<float>(ends->size()) + 1e-4f));
           t->text = n == 0 ? std::string() : full->substr(0, (*ends)[std::min(n, ends->size()) - 1]);
         })
      .SetEase(Ease::Linear)
      .SetTarget(t);
}

}  // namespace tt
