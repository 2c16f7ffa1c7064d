#pragma once
// A scroll view: the content rect moves inside the viewport as the player drags, keeps moving
// with inertia after release, and is held inside (Clamped) or springs back into (Elastic) the
// viewport's bounds. Put a RectMask2D on the viewport to clip the content.
#include "engine/core/component.h"
#include "engine/render/render_types.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_event.h"

namespace tt {

class RectTransform;

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;       // seconds to spring back
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  float scrollSensitivity = 1;
  UIEvent<Vec2> onValueChanged;  // the normalised position

  RectTransform* content() const { return _content.get(); }
  void SetContent(RectTransform* rt) { _content = rt; }
  // The visible window; the scroll rect's own rect when none is set.
  RectTransform* viewport() const;
  void SetViewport(RectTransform* rt) { _viewport = rt; }

  Vec2 velocity() const { return _velocity; }
  void SetVelocity(Vec2 v) { _velocity = v; }
  void StopMovement() { _velocity = {}; }
  bool dragging() const { return _dragging; }

  // 0 at the left/bottom end of the content, 1 at the right/top end.
  Vec2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
  void SetNormalizedPosition(Vec2 v);
  float horizontalNormalizedPosition() const;
  float verticalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedAxis(v, 0); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedAxis(v, 1); }

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e, Vec2 scrollDelta) override;

  std::unique_ptr<Component> Clone() const override;

 protected:
  void OnDisable() override;
  void LateUpdate() override;

 private:
  struct Bounds { Vec2 min, max; Vec2 size() const { return max - min; } };
  void UpdateBounds();
  Vec2 CalculateOffset(Vec2 delta) const;
  void SetContentAnchoredPosition(Vec2 p);
  void SetNormalizedAxis(float v, int axis);
  static float RubberDelta(float overStretching, float viewSize);

  WeakRef<RectTransform> _content, _viewport;
  Bounds _view, _contentBounds;
  Vec2 _velocity;
  bool _dragging = false;
  Vec2 _pointerStartLocal, _contentStartPosition, _prevPosition;
  Bounds _prevView, _prevContent;
  bool _hasPrev = false;
};

// Moves current towards target like a damped spring (the scroll view's spring-back).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);

}  // namespace tt
