#pragma once
// The show/hide component of every screen, popup and panel: owns the panel's status, plays its
// entry and exit animation (slide from a screen edge, or fade), cascades it to child panels and
// reports progress. Everything it needs from outside (tweens, a sequence runner, the registry of
// screens and popups) goes through class-wide hooks that the UIManager installs, so the component
// itself knows nothing of the rest of the game.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ease.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/sequence.h"
#include "engine/core/tween.h"

namespace tt {

class CanvasGroup;
class Image;
class RectTransform;
class Text;

enum class UIAnimStatus { IsHide = 0, IsAnimationShow = 1, IsAnimationHide = 2, IsShow = 3 };
// A style choice of the score widget and the "perfect" toast.
enum class UIAnimType { Scale = 0, Zoom = 1 };

const char* UIAnimStatusName(UIAnimStatus s);

class UIAnimation : public Component {
 public:
  enum class Type { None = 0, SlideIn = 1, SlideOut = 2, FadeIn = 3, FadeOut = 4 };
  enum class MovePosition {
    ParentPosition = 0,
    LocalPosition = 1,
    TopScreenEdge = 2,
    RightScreenEdge = 3,
    BottomScreenEdge = 4,
    LeftScreenEdge = 5,
  };
  enum class NavigationType { None = 0, Screen = 1, Menu = 2, Popup = 3, Toast = 4 };

  using Action = std::function<void()>;
  using AnimEvent = Event<>;
  using OnStatusChangedDelegate = std::function<void(UIAnimStatus)>;

  // Everything the component asks of the outside world; the UIManager installs the standard set.
  struct Hooks {
    std::function<void(RectTransform*, Vec2 target, float time, float delay, Action onStart, Action onDone, Ease)> SlideAnim;
    std::function<void(CanvasGroup*, float time, float delay, float endAlpha, Action onStart, Action onDone, Ease)> FadeCanvasAnim;
    std::function<void(Image*, float time, float delay, float endAlpha, Action onStart, Action onDone, Ease)> FadeImageAnim;
    std::function<void(Sequence)> DoStartSequence;
    std::function<bool(NavigationType)> CheckScreenExist;
    std::function<bool(NavigationType)> CheckPopupExist;
    std::function<void(UIAnimation*)> AddNewScreen;
    std::function<void(UIAnimation*)> AddNewPopup;
    std::function<RectTransform*()> GetUIParent;
    Vec2 startAnchoredPosition2D{0, 0};
    std::function<void(const std::string&)> SoundPlay;
  };
  // The running App's hooks (empty until a UIManager is created).
  static Hooks& hooks();

  // ---- set per panel when a screen is built
  NavigationType navigation = NavigationType::None;
  bool dontPlayWithParent = false;
  bool hideAtStart = true;
  bool hideAtEnd = true;
  bool animationAtStart = false;
  OnStatusChangedDelegate OnStatusChanged;
  Type animationIn = Type::FadeIn;
  MovePosition startPos = MovePosition::ParentPosition;
  float timeAnimationIn = 0.25f;
  float timeDelayIn = 0;
  Type animationOut = Type::FadeOut;
  MovePosition endPos = MovePosition::ParentPosition;
  float timeAnimationOut = 0.175f;
  float timeDelayOut = 0;
  // Run once after the next completed hide, then cleared.
  Action onHideCompleted;

  AnimEvent& OnStart() { return m_StartEvent; }
  AnimEvent& OnShowCompleted() { return m_ShowCompletedEvent; }
  AnimEvent& OnHideStart() { return m_HideStartEvent; }
  AnimEvent& OnHideCompleted() { return m_HideCompletedEvent; }

  UIAnimStatus Status() const { return _status; }
  // Stores a new status and tells OnStatusChanged; the same value again does nothing.
  void SetStatus(UIAnimStatus value);
  NavigationType Navigation() const { return navigation; }
  bool IsAnimation() const { return _status == UIAnimStatus::IsAnimationShow || _status == UIAnimStatus::IsAnimationHide; }
  RectTransform* GetRectTransform();
  // The panel's opacity group; made on the panel when create is set and it has none.
  CanvasGroup* GetCanvasGroup(bool create);

  void Show() { Show(nullptr, nullptr, false); }
  void Show(bool playback) { Show(nullptr, nullptr, playback); }
  virtual void Show(Action onStart, Action onCompleted, bool playback);
  // onHide is kept for the next completed hide; passing none clears a stored one.
  virtual void Show(Action onStart, Action onCompleted, Action onHide, bool playback);
  void Hide() { Hide(nullptr); }
  virtual void Hide(Action onCompleted);

  // Runs one animation now, without the status checks of Show and Hide.
  void Play(Type type, bool playBack, Action onStart, Action onShowCompleted, Action onHideCompleted);
  // Plays the entry (exit) animation of the direct child panels; c runs when the last one ends.
  void ShowElements(Action onCompleted);
  void HideElements(Action onCompleted);
  // The anchored position a MovePosition stands for, from the canvas size and the panel's own.
  Vec2 GetPosition(MovePosition movePosition);
  // The same for any rect; fallbackParent stands in when the rect's parent is no rect.
  static Vec2 ComputePosition(RectTransform* rt, MovePosition movePosition, RectTransform* fallbackParent);

  // ---- effect helpers (scaled time)
  // Pops the scale to scaleTo and back to 1.
  static void DoScale(Transform* transform, float scaleTo, float time, float delay, bool autoReverse);
  // Bounces the local z to `to` and back to `from`.
  static void DoMoveZ(Transform* transform, float from, float to, float time, float delay, bool autoReverse,
                      Action onDone);
  // Counts a text up from startValue to endValue; the count lasts endValue × scale seconds,
  // kept within 0.25 .. 1.5 s. format holds one "{0}".
  static Tween DoNumber(Text* text, int startValue, int endValue, std::string format, Action onDone);
  static Tween DoNumber(Text* text, int startValue, int endValue, std::string format, float timeAnimationScale,
                        std::string soundCount, std::string soundCompleted, Action onDone);
  // How long DoNumber counts for.
  static float DoNumberDuration(int endValue, float timeAnimationScale);

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void Start() override;

 private:
  static Sequence ShowSequence(WeakRef<UIAnimation> self, Action onStart, Action onCompleted, bool playback);
  static Sequence HideSequence(WeakRef<UIAnimation> self, Action onCompleted);
  void SlideIn(Vec2 from, float time, float delay, Action onStart, Action onDone, Ease ease);
  void SlideOut(Vec2 to, float time, float delay, Action onDone, Ease ease);
  void FadeIn(float time, float delay, Action onStart, Action onDone, Ease ease);
  void FadeOut(float time, float delay, Action onDone, Ease ease);
  Action ShowStarted(Action onStart);
  Action ShowArrived(Action onDone);
  Action HideStarted();
  Action HideArrived(Action onDone);
  void FinishShow(Action onShowCompleted);
  void FinishHide(Action onHideCompleted);
  std::vector<UIAnimation*> ChildPanels() const;
  bool StartSequenceThroughHook(Sequence seq);

  UIAnimStatus _status = UIAnimStatus::IsHide;
  bool _played = false;  // Play ran (a parent's cascade may do it before Start)
  AnimEvent m_StartEvent;
  AnimEvent m_ShowCompletedEvent;
  AnimEvent m_HideStartEvent;
  AnimEvent m_HideCompletedEvent;
  WeakRef<RectTransform> _rectTransform;
  WeakRef<CanvasGroup> _canvasGroup;
};

// The UI root's registry: the last one made wins, and its rect is the parent of overlays (ads).
class UIAnimManager : public Component {
 public:
  static UIAnimManager* instance();
  static Transform* RootTransform();
  static RectTransform* RootRectTransform();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
};

// "{0}" (and "{0:...}", whose format part is ignored) replaced by value; "{{" and "}}" are braces.
std::string FormatComposite(const std::string& format, const std::string& value);

}  // namespace tt
