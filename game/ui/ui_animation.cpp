/*
 * Moves panels through a cycle of hidden, animating in, shown and animating out. Show and Hide
 * start sequences that wait for a running animation, set the animating status and let Play choose
 * a slide, a fade or a plain switch. The tweens and the sequence runner are hooks held per App,
 * which must be installed before a panel can animate. When a tween ends, its callbacks bring in
 * child panels and settle the status in FinishShow or FinishHide. The static effects for scale,
 * depth and counting numbers work on their own targets and do not touch that status.
 */
#include "game/ui/ui_animation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tt {

namespace {

struct AnimStatics {
  UIAnimation::Hooks hooks;
};

struct AnimManagerStatics {
  WeakRef<UIAnimManager> instance;
  WeakRef<Transform> rootTransform;
  WeakRef<RectTransform> rootRectTransform;
};

// Turns an empty hook into an exception that names it. Play catches it and returns the panel to
// IsHide.
template <class F>
const F& Require(const F& hook, const char* name) {
  if (!hook) throw std::runtime_error(std::string("the ") + name + " hook is not installed (no UIManager)");
  return hook;
}

}  // namespace

const char* UIAnimStatusName(UIAnimStatus s) {
  switch (s) {
    case UIAnimStatus::IsHide: return "IsHide";
    case UIAnimStatus::IsAnimationShow: return "IsAnimationShow";
    case UIAnimStatus::IsAnimationHide: return "IsAnimationHide";
    case UIAnimStatus::IsShow: return "IsShow";
  }
  return "?";
}

UIAnimation::Hooks& UIAnimation::hooks() { return App::Current().Statics<AnimStatics>().hooks; }

// The new status is stored before the callback runs, so the callback can read it. Setting the same
// status again stays silent.
void UIAnimation::SetStatus(UIAnimStatus value) {
  if (value == _status) return;
  _status = value;
  if (OnStatusChanged) OnStatusChanged(value);
}

RectTransform* UIAnimation::GetRectTransform() {
  if (!_rectTransform) _rectTransform = dynamic_cast<RectTransform*>(transform());
  return _rectTransform.get();
}

// Fades pass create = true because they need a group to animate. Slides pass false and only
// restore the alpha of a group that is already there.
CanvasGroup* UIAnimation::GetCanvasGroup(bool create) {
  if (!_canvasGroup) _canvasGroup = GetComponent<CanvasGroup>();
  if (!_canvasGroup && create) _canvasGroup = gameObject()->AddComponent<CanvasGroup>();
  return _canvasGroup.get();
}

void UIAnimation::Awake() { GetRectTransform(); }

void UIAnimation::Start() {
  // A panel that a parent's cascade already brought in keeps its place.
  if (!_played) gameObject()->SetActive(!hideAtStart);
  // Showing still works if the panel was just deactivated, as SlideIn and FadeIn both activate it
  // again.
  if (!animationAtStart) return;
  try {
    Show(nullptr, nullptr, false);
  } catch (const std::exception& e) {
    Log::Error("[UIAnimation] " + name() + " " + e.what());
  }
}

bool UIAnimation::StartSequenceThroughHook(Sequence seq) {
  auto& h = hooks();
  if (!h.DoStartSequence) {
    Log::Error("[UIAnimation] " + name() + " cannot animate: no UIManager has installed the sequence runner");
    return false;
  }
  h.DoStartSequence(std::move(seq));
  return true;
}

void UIAnimation::Show(Action onStart, Action onCompleted, bool playback) {
  Show(std::move(onStart), std::move(onCompleted), nullptr, playback);
}

void UIAnimation::Show(Action onStart, Action onCompleted, Action onHide, bool playback) {
  // Each show replaces the stored hide action, and the shorter overload replaces it with none.
  // FinishHide runs it once.
  onHideCompleted = std::move(onHide);
  StartSequenceThroughHook(ShowSequence(this, std::move(onStart), std::move(onCompleted), playback));
}

void UIAnimation::Hide(Action onCompleted) { StartSequenceThroughHook(HideSequence(this, std::move(onCompleted))); }

// The panel is held weakly and checked again after each wait, since it may be destroyed between
// frames.
Sequence UIAnimation::ShowSequence(WeakRef<UIAnimation> self, Action onStart, Action onCompleted, bool playback) {
  if (!self) co_return;
  {
    auto& h = hooks();
    // Another screen (or popup) of this kind is coming in: two never animate in together.
    bool busy = (h.CheckScreenExist && h.CheckScreenExist(self->navigation)) ||
                (h.CheckPopupExist && h.CheckPopupExist(self->navigation));
    // The request is dropped here, not queued, and neither callback runs.
    if (busy) co_return;
  }
  while (self && self->IsAnimation()) co_await WaitFrame{};
  // Tested after the wait because the animation waited for may have ended in the wanted state. A
  // second Show during a show stops here, while a Show during a hide waits and then plays.
  if (!self || self->_status == UIAnimStatus::IsShow) co_return;
  // Set before Play, which reads the status to tell a hide from a show when the type has no
  // animation. It also makes later sequences wait.
  self->SetStatus(UIAnimStatus::IsAnimationShow);
  self->Play(self->animationIn, playback, std::move(onStart), std::move(onCompleted), nullptr);
}

Sequence UIAnimation::HideSequence(WeakRef<UIAnimation> self, Action onCompleted) {
  while (self && self->IsAnimation()) co_await WaitFrame{};
  // Hiding a panel that is already hidden ends here without running onCompleted.
  if (!self || self->_status == UIAnimStatus::IsHide) co_return;
  self->SetStatus(UIAnimStatus::IsAnimationHide);
  self->Play(self->animationOut, false, nullptr, nullptr, std::move(onCompleted));
}

// playBack swaps the two slide positions; fades ignore it. With startPos at the right edge and
// endPos at the left, a normal show enters from the right and a playback show enters from the
// left.
void UIAnimation::Play(Type type, bool playBack, Action onStart, Action onShowCompleted, Action onHideCompleted) {
  // Start reads this flag so that it does not hide a child its parent has already brought in.
  _played = true;
  try {
    auto& h = hooks();
    // The panel is registered before it moves. Other navigation values need no registration hook.
    if (navigation == NavigationType::Popup) Require(h.AddNewPopup, "AddNewPopup")(this);
    else if (navigation == NavigationType::Screen) Require(h.AddNewScreen, "AddNewScreen")(this);

    switch (type) {
      case Type::SlideIn:
        SlideIn(GetPosition(playBack ? endPos : startPos), timeAnimationIn, timeDelayIn, std::move(onStart),
                std::move(onShowCompleted), Ease::OutCubic);
        break;
      case Type::SlideOut:
        SlideOut(GetPosition(playBack ? startPos : endPos), timeAnimationOut, timeDelayOut, std::move(onHideCompleted),
                 Ease::InCubic);
        break;
      case Type::FadeIn:
        FadeIn(timeAnimationIn, timeDelayIn, std::move(onStart), std::move(onShowCompleted), Ease::OutCubic);
        break;
      case Type::FadeOut:
        FadeOut(timeAnimationOut, timeDelayOut, std::move(onHideCompleted), Ease::InCubic);
        break;
      default: {
        Log::Warning("[UIAnimation] " + name() + ": no animation of type " + std::to_string(static_cast<int>(type)));
        // Without an animation the panel simply appears or disappears, so its status never sticks
        // half-way (which would hold every later show or hide forever).
        WeakRef<UIAnimation> self(this);
        if (_status == UIAnimStatus::IsAnimationHide) {
          HideElements(nullptr);
          if (self) FinishHide(std::move(onHideCompleted));
        } else {
          gameObject()->SetActive(true);
          if (auto* g = GetCanvasGroup(false)) g->alpha = 1;
          if (auto* rt = GetRectTransform()) rt->SetAnchoredPosition(h.startAnchoredPosition2D);
          // No tween will call these phase callbacks, so they are invoked on the spot. The first
          // may destroy the panel, hence the check before the second.
          ShowStarted(std::move(onStart))();
          if (self) ShowArrived(std::move(onShowCompleted))();
        }
        break;
      }
    }
  } catch (const std::exception& e) {
    // Leaving the animating status lets sequences that wait on this panel continue.
    SetStatus(UIAnimStatus::IsHide);
    Log::Error("[UIAnimation] " + name() + " animation failed: " + e.what());
  }
}

// Slides from the given position to the shared rest position in the hooks.
void UIAnimation::SlideIn(Vec2 from, float time, float delay, Action onStart, Action onDone, Ease ease) {
  RectTransform* rt = GetRectTransform();
  if (!rt) throw std::runtime_error("the panel has no RectTransform");
  if (auto* g = GetCanvasGroup(false)) g->alpha = 1;
  gameObject()->SetActive(true);
  // A slide still running (a hide cut short) stops where it is; its callbacks must not run.
  Tweens::Kill(rt, false);
  // Placed before the tween is requested, so the panel is already at its starting point during any
  // delay.
  rt->SetAnchoredPosition(from);
  Require(hooks().SlideAnim, "SlideAnim")(
      rt, hooks().startAnchoredPosition2D, time, delay, ShowStarted(std::move(onStart)), ShowArrived(std::move(onDone)),
      ease);
}

void UIAnimation::SlideOut(Vec2 to, float time, float delay, Action onDone, Ease ease) {
  RectTransform* rt = GetRectTransform();
  if (!rt) throw std::runtime_error("the panel has no RectTransform");
  // Unlike the Kill in SlideIn, this jumps a running tween to its end and lets its callbacks run
  // before the hide begins.
  Tweens::Complete(rt);
  WeakRef<UIAnimation> self(this);
  Require(hooks().SlideAnim, "SlideAnim")(
      rt, to, time, delay, HideStarted(), HideArrived(std::move(onDone)), ease);
  // Children leave together with the panel, whereas on a show they wait until it has arrived. The
  // check covers a panel destroyed by a callback during the hook call.
  if (self) HideElements(nullptr);
}

// Works in two steps: a slide of zero duration puts the panel at its rest position, and its
// completion starts the fade to alpha 1.
void UIAnimation::FadeIn(float time, float delay, Action onStart, Action onDone, Ease ease) {
  RectTransform* rt = GetRectTransform();
  if (!rt) throw std::runtime_error("the panel has no RectTransform");
  CanvasGroup* group = GetCanvasGroup(true);
  // Completing a fade-out that is still running would hide the object; do it before showing.
  Tweens::Complete(group);
  Tweens::Complete(rt);
  // Made transparent before activation so the panel does not flash at full opacity.
  group->alpha = 0;
  gameObject()->SetActive(true);
  WeakRef<UIAnimation> self(this);
  auto& h = hooks();
  // Copied because the callback below may run later. Checking it here also reports a missing hook
  // before the slide starts.
  auto fade = Require(h.FadeCanvasAnim, "FadeCanvasAnim");
  Require(h.SlideAnim, "SlideAnim")(
      rt, h.startAnchoredPosition2D, 0, 0, nullptr,
      [self, fade, time, delay, started = ShowStarted(std::move(onStart)), arrived = ShowArrived(std::move(onDone)),
       ease] {
        // The group is fetched again, since the earlier one may have been removed by the time this
        // runs.
        if (self) fade(self->GetCanvasGroup(true), time, delay, 1, started, arrived, ease);
      },
      Ease::Linear);
}

void UIAnimation::FadeOut(float time, float delay, Action onDone, Ease ease) {
  CanvasGroup* group = GetCanvasGroup(true);
  // A fade still running on the group is finished first, so two tweens do not compete for its
  // alpha.
  Tweens::Complete(group);
  WeakRef<UIAnimation> self(this);
  Require(hooks().FadeCanvasAnim, "FadeCanvasAnim")(
      group, time, delay, 0, HideStarted(), HideArrived(std::move(onDone)), ease);
  if (self) HideElements(nullptr);
}

// The callbacks every show and hide animation ends its phases with; each holds the panel weakly.
UIAnimation::Action UIAnimation::ShowStarted(Action onStart) {
  return [self = WeakRef<UIAnimation>(this), onStart = std::move(onStart)] {
    if (onStart) onStart();
    // Checked after onStart, which may have destroyed the panel.
    if (self) self->m_StartEvent.Raise();
  };
}

// The panel keeps its animating status while its children come in; FinishShow follows the last of
// them, or runs at once if there are none.
UIAnimation::Action UIAnimation::ShowArrived(Action onDone) {
  return [self = WeakRef<UIAnimation>(this), onDone = std::move(onDone)] {
    if (!self) return;
    self->ShowElements([self, onDone] {
      if (self) self->FinishShow(onDone);
    });
  };
}

UIAnimation::Action UIAnimation::HideStarted() {
  return [self = WeakRef<UIAnimation>(this)] {
    if (self) self->m_HideStartEvent.Raise();
  };
}

UIAnimation::Action UIAnimation::HideArrived(Action onDone) {
  return [self = WeakRef<UIAnimation>(this), onDone = std::move(onDone)] {
    if (self) self->FinishHide(onDone);
  };
}

// The status settles first, so an action that calls Hide finds the panel shown and need not wait
// for an animation.
void UIAnimation::FinishShow(Action onShowCompleted) {
  WeakRef<UIAnimation> self(this);
  SetStatus(UIAnimStatus::IsShow);
  if (onShowCompleted) onShowCompleted();
  if (self) m_ShowCompletedEvent.Raise();
}

// The order is status, the action given to Hide, the event, the action given to Show, then
// deactivation. Each of these calls may destroy the panel, so it is checked before its members are
// used again.
void UIAnimation::FinishHide(Action onHideCompletedNow) {
  WeakRef<UIAnimation> self(this);
  SetStatus(UIAnimStatus::IsHide);
  if (onHideCompletedNow) onHideCompletedNow();
  if (!self) return;
  m_HideCompletedEvent.Raise();
  if (!self) return;
  if (onHideCompleted) {
    // Moved out and cleared before the call, so that a new hide action set from inside it by
    // another Show is not erased.
    Action once = std::move(onHideCompleted);
    onHideCompleted = nullptr;
    once();
    if (!self) return;
  }
  // Comes last so the callbacks above run before the object is switched off. With hideAtEnd false
  // it stays active.
  gameObject()->SetActive(!hideAtEnd);
}

// Looks at direct children only. Deeper panels are reached when their own parent panel plays, so
// one below a plain object without a UIAnimation is not found.
std::vector<UIAnimation*> UIAnimation::ChildPanels() const {
  std::vector<UIAnimation*> out;
  Transform* t = transform();
  for (int i = 0; i < t->childCount(); ++i) {
    auto* child = t->GetChild(i)->gameObject()->GetComponent<UIAnimation>();
    if (child && !child->dontPlayWithParent) out.push_back(child);
  }
  return out;
}

// Children are played directly, without ShowSequence, so they skip the busy check and the wait.
// Their status changes when FinishShow runs.
void UIAnimation::ShowElements(Action onCompleted) {
  auto children = ChildPanels();
  if (children.empty()) {
    if (onCompleted) onCompleted();
    return;
  }
  // Weak references, because playing one child can run callbacks that destroy another.
  std::vector<WeakRef<UIAnimation>> refs(children.begin(), children.end());
  for (size_t i = 0; i < refs.size(); ++i) {
    if (!refs[i]) continue;
    // Completion follows the last child in order, not the slowest. With children of 0.5 s and 0.2
    // s and no delays, it comes after 0.2 s while the first is still moving.
    bool last = i + 1 == refs.size();
    refs[i]->Play(refs[i]->animationIn, false, nullptr, last ? onCompleted : nullptr, nullptr);
  }
}

// Mirrors ShowElements with the out animations. The hide paths above pass no action, so a panel's
// own hide does not wait for its children.
void UIAnimation::HideElements(Action onCompleted) {
  auto children = ChildPanels();
  if (children.empty()) {
    if (onCompleted) onCompleted();
    return;
  }
  std::vector<WeakRef<UIAnimation>> refs(children.begin(), children.end());
  for (size_t i = 0; i < refs.size(); ++i) {
    if (!refs[i]) continue;
    bool last = i + 1 == refs.size();
    refs[i]->Play(refs[i]->animationOut, false, nullptr, nullptr, last ? onCompleted : nullptr);
  }
}

Vec2 UIAnimation::GetPosition(MovePosition movePosition) {
  // Stands in as the parent when the panel's own parent is missing or is not a RectTransform.
  RectTransform* fallback = hooks().GetUIParent ? hooks().GetUIParent() : nullptr;
  if (!GetRectTransform()) {
    Log::Error("[UIAnimaion] GetPosition: " + name() + " the panel has no RectTransform\n");
    return {0, 0};
  }
  return ComputePosition(GetRectTransform(), movePosition, fallback);
}

// Turns a named position into an anchored one. Failures are logged and give {0, 0} instead of
// reaching the caller.
Vec2 UIAnimation::ComputePosition(RectTransform* rt, MovePosition movePosition, RectTransform* fallbackParent) {
  std::string panel = rt ? rt->name() : "(none)";
  try {
    if (!rt) throw std::runtime_error("the rect is missing");
    auto* parent = dynamic_cast<RectTransform*>(rt->parent());
    if (!parent) parent = fallbackParent;

    Canvas* canvas = nullptr;
    // A panel with its own canvas is measured against that canvas's root; otherwise the search
    // starts from the top of the hierarchy.
    if (auto* own = rt->gameObject()->GetComponent<Canvas>()) canvas = own->rootCanvas();
    else canvas = rt->root()->gameObject()->GetComponentInChildren<Canvas>(true);
    if (!canvas || !canvas->rectTransform()) throw std::runtime_error("no canvas above the panel");
    // A canvas made this frame has not been fitted to the screen yet.
    if (canvas->isRootCanvas()) canvas->FitToScreen(UIScreenSize());

    Vec2 canvasSize = canvas->rectTransform()->size();
    Vec2 size = rt->size();
    Vec2 pivot = rt->pivot();
    // Half the canvas plus the panel's extent up to its pivot. On a 1080 x 1920 canvas an 800 x
    // 600 panel with a central pivot gives w = 540 + 400 = 940 and h = 960 + 300 = 1260, which
    // puts a centre-anchored panel just outside the edge.
    float w = canvasSize.x * 0.5f + size.x * pivot.x;
    float h = canvasSize.y * 0.5f + size.y * pivot.y;
    Vec2 rest = hooks().startAnchoredPosition2D;
    switch (movePosition) {
      // Both parent-based cases fall back to the rest position when there is no parent.
      case MovePosition::ParentPosition: return parent ? parent->anchoredPosition() : rest;
      case MovePosition::LocalPosition: return parent ? Vec2{0, 0} : rest;
      case MovePosition::TopScreenEdge: return {rest.x, h};
      case MovePosition::RightScreenEdge: return {w, rest.y};
      case MovePosition::BottomScreenEdge: return {rest.x, -h};
      case MovePosition::LeftScreenEdge: return {-w, rest.y};
    }
    return rest;
  } catch (const std::exception& e) {
    Log::Error("[UIAnimaion] GetPosition: " + panel + " " + e.what() + "\n");
    return {0, 0};
  }
}

// ---- effect helpers

void UIAnimation::DoScale(Transform* transform, float scaleTo, float time, float delay, bool autoReverse) {
  if (!transform) {
    Log::Error("[UIAnimation] DoScale: the transform is missing");
    return;
  }
  // Stops earlier tweens on this transform so that two do not write it at once.
  Tweens::Kill(transform, false);
  if (!autoReverse) {
    DOScale(transform, scaleTo, time).SetDelay(delay).SetEase(Ease::OutCubic);
    return;
  }
  WeakRef<Transform> t(transform);
  DOScale(transform, scaleTo, time * 0.35f).SetDelay(delay).SetEase(Ease::InCubic).OnComplete([t, time] {
    if (t) DOScale(t.get(), 1.f, time * 0.65f).SetEase(Ease::OutCubic);
  });
}

namespace {

Tween LocalZTo(Transform* transform, float to, float duration) {
  WeakRef<Transform> t(transform);
  return To<float>(
             [t] { return t ? t->localPosition().z : 0.f; },
             [t](float z) {
               if (!t) return;
               // The position is read afresh at each step and only z is replaced, so x and y
               // changes made elsewhere survive.
               Vec3 p = t->localPosition();
               p.z = z;
               t->SetLocalPosition(p);
             },
             to, duration)
      .SetTarget(transform);
}

}  // namespace

// The move starts at the current z; from is used only as the target of the return. With
// autoReverse, 1 s is split into 0.7 s out and 0.3 s back, and onDone runs after the return.
void UIAnimation::DoMoveZ(Transform* transform, float from, float to, float time, float delay, bool autoReverse,
                          Action onDone) {
  if (!transform) {
    Log::Error("[UIAnimation] DoMoveZ: the transform is missing");
    return;
  }
  Tweens::Kill(transform, false);
  if (!autoReverse) {
    LocalZTo(transform, to, time).SetDelay(delay).SetEase(Ease::OutCubic).OnComplete([onDone] {
      if (onDone) onDone();
    });
    return;
  }
  WeakRef<Transform> t(transform);
  LocalZTo(transform, to, time * 0.7f).SetDelay(delay).SetEase(Ease::InCubic).OnComplete([t, from, time, onDone] {
    if (!t) return;
    LocalZTo(t.get(), from, time * 0.3f).SetEase(Ease::OutCubic).OnComplete([onDone] {
      if (onDone) onDone();
    });
  });
}

// Depends on the end value alone. At 0.01 per unit, 10 gives 0.1 and is raised to 0.25 s, 80 gives
// 0.8 s, and 500 gives 5 and is cut to 1.5 s.
float UIAnimation::DoNumberDuration(int endValue, float timeAnimationScale) {
  return std::clamp(static_cast<float>(endValue) * timeAnimationScale, 0.25f, 1.5f);
}

Tween UIAnimation::DoNumber(Text* text, int startValue, int endValue, std::string format, Action onDone) {
  return DoNumber(text, startValue, endValue, std::move(format), 0.01f, "sfx_score_loop", "sfx_score_stop",
                  std::move(onDone));
}

Tween UIAnimation::DoNumber(Text* text, int startValue, int endValue, std::string format, float timeAnimationScale,
                            std::string soundCount, std::string soundCompleted, Action onDone) {
  if (!text) {
    Log::Error("[UIAnimation] DoNumber: the text is missing");
    return {};
  }
  text->text = std::to_string(startValue);
  WeakRef<Text> label(text);
  // Shared, so that copies of the update callback agree on the last number shown.
  auto shown = std::make_shared<int>(startValue);
  auto play = [](const std::string& sound) {
    if (!sound.empty() && hooks().SoundPlay) hooks().SoundPlay(sound);
  };
  return DOValue(static_cast<float>(startValue), static_cast<float>(endValue),
                 DoNumberDuration(endValue, timeAnimationScale),
                 [label, shown, format, soundCount, play](float v) {
                   int now = static_cast<int>(std::floor(v));
                   // Steps within the same whole number are skipped, so the text and the sound
                   // change only when the number does: 2.1 and 2.9 both count as 2.
                   if (now == *shown || !label) return;
                   *shown = now;
                   play(soundCount);
                   label->text = FormatComposite(format, std::to_string(now));
                 })
      .SetTarget(text)
      .SetEase(Ease::Linear)
      .OnComplete([label, endValue, format, soundCompleted, play, onDone] {
        play(soundCompleted);
        // Writes the exact end value, since a last step just below it, such as 9.99, would have
        // been floored to 9.
        if (label) label->text = FormatComposite(format, std::to_string(endValue));
        if (onDone) onDone();
      });
}

// Fills the {0} placeholder and unescapes doubled braces. Any format part is dropped, so "Score:
// {0:N0}" with 12 gives "Score: 12". Other placeholders such as {1} are copied unchanged, and
// "{{{0}}}" with 5 gives "{5}".
std::string FormatComposite(const std::string& format, const std::string& value) {
  std::string out;
  out.reserve(format.size() + value.size());
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') { out += '{'; ++i; continue; }
    if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') { out += '}'; ++i; continue; }
    if (c == '{') {
      size_t close = format.find('}', i);
      if (close != std::string::npos && format.compare(i + 1, 1, "0") == 0 &&
          (close == i + 2 || format[i + 2] == ':' || format[i + 2] == ',')) {
        out += value;
        // Jumps to the closing brace; the loop's increment then moves past it.
        i = close;
        continue;
      }
    }
    out += c;
  }
  return out;
}

// ---- UIAnimManager

UIAnimManager* UIAnimManager::instance() { return App::Current().Statics<AnimManagerStatics>().instance.get(); }
// A root that went with an earlier instance's object gives way to the current instance's.
Transform* UIAnimManager::RootTransform() {
  auto& s = App::Current().Statics<AnimManagerStatics>();
  if (!s.rootTransform && s.instance) s.rootTransform = s.instance->transform();
  return s.rootTransform.get();
}

RectTransform* UIAnimManager::RootRectTransform() {
  auto& s = App::Current().Statics<AnimManagerStatics>();
  // Stays null when the manager's transform is not a RectTransform.
  if (!s.rootRectTransform && s.instance) s.rootRectTransform = dynamic_cast<RectTransform*>(s.instance->transform());
  return s.rootRectTransform.get();
}

// The newest manager wins and the earlier one's whole object is destroyed. Roots are filled only
// when empty, so one still alive from the earlier manager stays until it goes, and the getters
// above then replace it.
void UIAnimManager::Awake() {
  auto& s = App::Current().Statics<AnimManagerStatics>();
  if (s.instance && s.instance.get() != this) GameObject::Destroy(s.instance->gameObject());
  s.instance = this;
  if (!s.rootTransform) s.rootTransform = transform();
  if (!s.rootRectTransform) s.rootRectTransform = dynamic_cast<RectTransform*>(transform());
}

}  // namespace tt
