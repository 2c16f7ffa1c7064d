/*
 * Scrolls a content rect inside a viewport by drag, wheel or code, with elastic pull-back and a
 * glide after release. The input handlers work out a new anchored position and hand it to
 * SetContentAnchoredPosition; LateUpdate then settles the content, tracks its speed and reports
 * changes through onValueChanged. UpdateBounds measures view and content in the viewport's local
 * space, and CalculateOffset relies on those stored bounds, so callers refresh them first.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"

namespace tt {

namespace {
float& At(Vec2& v, int a) { return a == 0 ? v.x : v.y; }
float At(const Vec2& v, int a) { return a == 0 ? v.x : v.y; }
}  // namespace

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.f / smoothTime;
  float x = omega * dt;
  // Approximates exp(-x): smoothTime 0.1 and dt 0.02 give x 0.4 and e about 0.67. The caller must
  // keep velocity between calls, as it carries the motion over.
  float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // Never overshoot the target.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}

RectTransform* ScrollRect::viewport() const {
  if (RectTransform* v = _viewport.get()) return v;
  return dynamic_cast<RectTransform*>(transform());
}

// A copy drops the listeners and both references, so it cannot scroll the original's content; it
// stays idle until it is given content.
std::unique_ptr<Component> ScrollRect::Clone() const {
  auto c = std::make_unique<ScrollRect>(*this);
  c->onValueChanged.RemoveAllListeners();
  c->_content = nullptr;
  c->_viewport = nullptr;
  return c;
}

void ScrollRect::UpdateBounds() {
  RectTransform* vp = viewport();
  RectTransform* ct = _content.get();
  if (!vp) return;
  RectF vr = vp->rect();
  _view = {{vr.x, vr.y}, {vr.xMax(), vr.yMax()}};
  if (!ct) {
    _contentBounds = _view;
    return;
  }
  Vec3 corners[4];
  ct->GetWorldCorners(corners);
  Vec2 mn{1e30f, 1e30f}, mx{-1e30f, -1e30f};
  for (auto& c : corners) {
    Vec2 p = vp->WorldToLocal({c.x, c.y});
    mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
    mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
  }
  // Content smaller than the view counts as view-sized, placed by its pivot.
  Vec2 size = mx - mn, centre = (mn + mx) * 0.5f;
  Vec2 excess = _view.size() - size;
  Vec2 pivot = ct->pivot();
  for (int a = 0; a < 2; ++a) {
    if (At(excess, a) > 0) {
      // View 0 to 100 and content 0 to 60 with pivot 0: the excess of 40 moves the centre from 30
      // to 50, so the bounds become 0 to 100 and the content rests at its pivot's end.
      At(centre, a) -= At(excess, a) * (At(pivot, a) - 0.5f);
      At(size, a) = At(_view.size(), a);
    }
  }
  _contentBounds = {centre - size * 0.5f, centre + size * 0.5f};
}

// Returns the correction that keeps the view covered after a move by delta. With view 0 to 100 and
// content 0 to 300, a delta of 20 opens a gap at the low end and gives -20; -250 leaves 50 open at
// the high end and gives 50.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
  Vec2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  for (int a = 0; a < 2; ++a) {
    if (a == 0 ? !horizontal : !vertical) continue;
    float mn = At(_contentBounds.min, a) + At(delta, a);
    float mx = At(_contentBounds.max, a) + At(delta, a);
    float maxOffset = At(_view.max, a) - mx;
    float minOffset = At(_view.min, a) - mn;
    if (minOffset < -0.001f) At(offset, a) = minOffset;
    else if (maxOffset > 0.001f) At(offset, a) = maxOffset;
  }
  return offset;
}

float ScrollRect::RubberDelta(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  // The result approaches viewSize however far the pull goes: 100 past the end of a view of 500
  // yields about 50.
  return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.f : 1.f);
}

void ScrollRect::SetContentAnchoredPosition(Vec2 p) {
  RectTransform* ct = _content.get();
  if (!ct) return;
  Vec2 cur = ct->anchoredPosition();
  if (!horizontal) p.x = cur.x;
  if (!vertical) p.y = cur.y;
  if (p != cur) {
    ct->SetAnchoredPosition(p);
    // The stored bounds must follow the move, or the next CalculateOffset would start from the old
    // place.
    UpdateBounds();
  }
}

// A press stops content that is still gliding.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { _velocity = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  RectTransform* vp = viewport();
  if (!isActiveAndEnabled() || !vp || !_content) return;
  UpdateBounds();
  // From where the finger went down, so the content stays under it past the drag threshold.
  _pointerStartLocal = vp->WorldToLocal(e.pressPosition);
  _contentStartPosition = _content->anchoredPosition();
  _dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  RectTransform* vp = viewport();
  if (!_dragging || !isActiveAndEnabled() || !vp || !_content) return;
  UpdateBounds();
  Vec2 delta = vp->WorldToLocal(e.position) - _pointerStartLocal;
  Vec2 pos = _contentStartPosition + delta;
  // The bounds describe the content where it is now, so the delta is taken from its current
  // position, not from the drag start.
  Vec2 offset = CalculateOffset(pos - _content->anchoredPosition());
  pos += offset;
  if (movementType == MovementType::Elastic) {
    // Past the end the content follows the finger less and less, as a rubber band.
    if (offset.x != 0) pos.x -= RubberDelta(offset.x, _view.size().x);
    if (offset.y != 0) pos.y -= RubberDelta(offset.y, _view.size().y);
  }
  SetContentAnchoredPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData&) { _dragging = false; }

void ScrollRect::OnScroll(PointerEventData&, Vec2 d) {
  if (!isActiveAndEnabled() || !_content) return;
  UpdateBounds();
  d.y = -d.y;
  if (vertical && !horizontal) {
    // With one scrolling axis the stronger wheel direction drives it, so a sideways wheel also
    // moves a vertical list.
    if (std::fabs(d.x) > std::fabs(d.y)) d.y = d.x;
    d.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::fabs(d.y) > std::fabs(d.x)) d.x = d.y;
    d.y = 0;
  }
  Vec2 pos = _content->anchoredPosition() + d * (scrollSensitivity * 20.f);
  // Elastic content may run past the end here; LateUpdate pulls it back.
  if (movementType == MovementType::Clamped) pos += CalculateOffset(pos - _content->anchoredPosition());
  SetContentAnchoredPosition(pos);
}

void ScrollRect::OnDisable() {
  _dragging = false;
  _velocity = {};
}

void ScrollRect::LateUpdate() {
  RectTransform* ct = _content.get();
  if (!ct) return;
  UpdateBounds();
  float dt = Time::unscaledDeltaTime();
  Vec2 offset = CalculateOffset({});
  if (!_dragging && (offset != Vec2{} || _velocity != Vec2{}) && dt > 0) {
    Vec2 pos = ct->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
      if (movementType == MovementType::Elastic && At(offset, a) != 0) {
        float speed = At(_velocity, a);
        At(pos, a) = SmoothDamp(At(ct->anchoredPosition(), a), At(ct->anchoredPosition(), a) + At(offset, a), speed,
                                elasticity, dt);
        if (std::fabs(speed) < 1) speed = 0;
        At(_velocity, a) = speed;
      } else if (inertia) {
        // decelerationRate is the share of speed left after one second, whatever the frame rate:
        // 0.1 turns 1000 into 100. Below 1 unit per second the glide is cut off, or it would creep
        // on.
        At(_velocity, a) *= std::pow(decelerationRate, dt);
        if (std::fabs(At(_velocity, a)) < 1) At(_velocity, a) = 0;
        At(pos, a) += At(_velocity, a) * dt;
      } else {
        At(_velocity, a) = 0;
      }
    }
    if (movementType == MovementType::Clamped) {
      Vec2 o = CalculateOffset(pos - ct->anchoredPosition());
      pos += o;
      if (o.x != 0) _velocity.x = 0;
      if (o.y != 0) _velocity.y = 0;
    }
    SetContentAnchoredPosition(pos);
  }
  if (_dragging && inertia && dt > 0) {
    // Measures the content's speed for the glide after release, blended over frames to smooth
    // jitter: dt 0.02 takes a fifth of the new value. It needs the previous position, so it must
    // run before _prevPosition is updated below.
    Vec2 v = (ct->anchoredPosition() - _prevPosition) / dt;
    _velocity = Vec2::Lerp(_velocity, v, std::min(1.f, dt * 10));
  }
  bool moved = !_hasPrev || ct->anchoredPosition() != _prevPosition || _view.min != _prevView.min ||
               _view.max != _prevView.max || _contentBounds.min != _prevContent.min || _contentBounds.max != _prevContent.max;
  if (moved) {
    onValueChanged.Invoke(normalizedPosition());
    _prevPosition = ct->anchoredPosition();
    _prevView = _view;
    _prevContent = _contentBounds;
    _hasPrev = true;
  }
}

float ScrollRect::horizontalNormalizedPosition() const {
  const_cast<ScrollRect*>(this)->UpdateBounds();
  float hidden = _contentBounds.size().x - _view.size().x;
  // Content that fits has nothing to divide by and reports one of the ends.
  if (hidden <= 0.001f) return _view.min.x > _contentBounds.min.x ? 1.f : 0.f;
  // View 0 to 100 over content -50 to 250 hides 200 and gives 50 / 200 = 0.25.
  return (_view.min.x - _contentBounds.min.x) / hidden;
}

float ScrollRect::verticalNormalizedPosition() const {
  const_cast<ScrollRect*>(this)->UpdateBounds();
  float hidden = _contentBounds.size().y - _view.size().y;
  if (hidden <= 0.001f) return _view.min.y > _contentBounds.min.y ? 1.f : 0.f;
  return (_view.min.y - _contentBounds.min.y) / hidden;
}

void ScrollRect::SetNormalizedPosition(Vec2 v) {
  SetNormalizedAxis(v.x, 0);
  SetNormalizedAxis(v.y, 1);
}

void ScrollRect::SetNormalizedAxis(float v, int a) {
  RectTransform* ct = _content.get();
  if (!ct) return;
  UpdateBounds();
  float hidden = At(_contentBounds.size(), a) - At(_view.size(), a);
  // The inverse of the getters: 0.25 with 200 hidden puts the content's low edge 50 below the
  // view's.
  float wantMin = At(_view.min, a) - v * hidden;
  Vec2 pos = ct->anchoredPosition();
  float move = wantMin - At(_contentBounds.min, a);
  if (std::fabs(move) < 0.01f) return;
  At(pos, a) += move;
  // Set directly: a programmatic jump is not limited to the scrolling axes.
  ct->SetAnchoredPosition(pos);
  // Leftover speed would carry the content away from the requested place.
  _velocity = {};
  UpdateBounds();
}

}  // namespace tt
