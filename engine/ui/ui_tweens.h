#pragma once
// Tweens of widget properties, bound to the widget so they die with it:
//
//   DOFade(group, 0.f, 0.25f).SetUpdate(true).OnComplete([=] { panel->SetActive(false); });
#include <string>

#include "engine/core/tween.h"

namespace tt {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;
class ScrollRect;
class Slider;
class Text;

Tween DOFade(CanvasGroup* group, float to, float duration);
Tween DOFade(Graphic* graphic, float to, float duration);
Tween DOColor(Graphic* graphic, Color to, float duration);
Tween DOAnchorPos(RectTransform* rt, Vec2 to, float duration);
Tween DOAnchorPosX(RectTransform* rt, float to, float duration);
Tween DOAnchorPosY(RectTransform* rt, float to, float duration);
Tween DOSizeDelta(RectTransform* rt, Vec2 to, float duration);
Tween DOFillAmount(Image* image, float to, float duration);
Tween DOValue(Slider* slider, float to, float duration);
Tween DOVerticalNormalizedPos(ScrollRect* scroll, float to, float duration);
// Types the new text over the old one, character by character (UTF-8 aware; with rich text,
// tags appear whole): at each step the new text's first characters, then the old text's rest.
Tween DOText(Text* text, std::string to, float duration);

}  // namespace tt
