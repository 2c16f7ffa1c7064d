/*
 * Keeps two descriptions of a rect's place in step: the anchored layout values and the inherited
 * local position. Layout setters end in SyncLocalPosition, which derives the local position, while
 * an outside SetLocalPosition is turned back into an anchored position. _syncing tells the class's
 * own writes from outside moves, and _syncedParent records which parent the position was last
 * derived for, so a change of parent can be noticed later.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace tt {

namespace {
float& At(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
}  // namespace

// The synced parent is not copied and stays null, so the first sync under a parent derives the
// position again from the anchors.
RectTransform::RectTransform(const RectTransform& o)
    : Transform(o),
      _anchorMin(o._anchorMin),
      _anchorMax(o._anchorMax),
      _pivot(o._pivot),
      _anchoredPosition(o._anchoredPosition),
      _sizeDelta(o._sizeDelta),
      _freshCopy(true) {}

RectF RectTransform::ParentRect() const {
  if (auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
  return {};
}

RectF RectTransform::rect() const {
  RectF p = ParentRect();
  // Parent width 400, anchors 0.25 to 0.75 and a sizeDelta of 20 give 220. Sizes are not cached,
  // so a resized ancestor shows up at once, though stored positions still need a refresh.
  float w = p.width * (_anchorMax.x - _anchorMin.x) + _sizeDelta.x;
  float h = p.height * (_anchorMax.y - _anchorMin.y) + _sizeDelta.y;
  return {-_pivot.x * w, -_pivot.y * h, w, h};
}

Vec2 RectTransform::AnchorReference() const {
  RectF p = ParentRect();
  Vec2 a{_anchorMin.x + (_anchorMax.x - _anchorMin.x) * _pivot.x, _anchorMin.y + (_anchorMax.y - _anchorMin.y) * _pivot.y};
  return {p.x + p.width * a.x, p.y + p.height * a.y};
}

Vec2 RectTransform::offsetMin() const { return _anchoredPosition - Vec2{_sizeDelta.x * _pivot.x, _sizeDelta.y * _pivot.y}; }
Vec2 RectTransform::offsetMax() const {
  return _anchoredPosition + Vec2{_sizeDelta.x * (1 - _pivot.x), _sizeDelta.y * (1 - _pivot.y)};
}

void RectTransform::SetOffsetMin(Vec2 v) {
  Vec2 d = v - offsetMin();
  // The opposite corner stays put: d 10 with pivot 0.5 shrinks the size by 10 and moves the pivot
  // by 5, leaving offsetMax unchanged.
  _sizeDelta -= d;
  _anchoredPosition += Vec2{d.x * (1 - _pivot.x), d.y * (1 - _pivot.y)};
  Changed();
}

void RectTransform::SetOffsetMax(Vec2 v) {
  Vec2 d = v - offsetMax();
  _sizeDelta += d;
  _anchoredPosition += Vec2{d.x * _pivot.x, d.y * _pivot.y};
  Changed();
}

// Unchanged values are dropped because Changed walks the rects below as well.
void RectTransform::SetAnchorMin(Vec2 v) { if (v != _anchorMin) { _anchorMin = v; Changed(); } }
void RectTransform::SetAnchorMax(Vec2 v) { if (v != _anchorMax) { _anchorMax = v; Changed(); } }
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  if (min == _anchorMin && max == _anchorMax) return;
  _anchorMin = min;
  _anchorMax = max;
  Changed();
}
void RectTransform::SetPivot(Vec2 v) { if (v != _pivot) { _pivot = v; Changed(); } }
void RectTransform::SetSizeDelta(Vec2 v) { if (v != _sizeDelta) { _sizeDelta = v; Changed(); } }

void RectTransform::SetAnchoredPosition(Vec2 v) {
  // An equal value must still be applied after a change of parent, since the reference point may
  // have moved.
  if (v == _anchoredPosition && _syncedParent == parent()) return;
  _anchoredPosition = v;
  SyncLocalPosition();  // the children move with this transform; their layout does not change
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  int a = axis == Axis::Horizontal ? 0 : 1;
  RectF p = ParentRect();
  float parentSize = a == 0 ? p.width : p.height;
  Vec2 sd = _sizeDelta;
  // Size 300 in a parent of 400 with anchors half the parent apart gives 300 - 200 = 100.
  At(sd, a) = size - parentSize * (At(_anchorMax, a) - At(_anchorMin, a));
  SetSizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  int a = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  bool end = edge == Edge::Top || edge == Edge::Right;
  float anchor = end ? 1.f : 0.f;
  At(_anchorMin, a) = anchor;
  At(_anchorMax, a) = anchor;
  At(_sizeDelta, a) = size;
  // From the top or right edge distances run negative: inset 10, size 50 and pivot 0.5 give -10 -
  // 25 = -35.
  At(_anchoredPosition, a) = end ? -inset - size * (1 - At(_pivot, a)) : inset + size * At(_pivot, a);
  Changed();
}

void RectTransform::Stretch() {
  _anchorMin = {0, 0};
  _anchorMax = {1, 1};
  _sizeDelta = {0, 0};
  _anchoredPosition = {0, 0};
  Changed();
}

void RectTransform::EnsureSynced() const {
  // Ancestors first: this rect's reference point is measured in the parent's settled space.
  if (auto* p = dynamic_cast<const RectTransform*>(parent())) p->EnsureSynced();
  // Compares just the parent pointer; a parent that merely changed size goes unnoticed here and
  // needs RefreshSubtree.
  if (_syncedParent != parent()) const_cast<RectTransform*>(this)->SyncLocalPosition();
}

void RectTransform::SyncLocalPosition() {
  _syncedParent = parent();
  Vec2 ref = AnchorReference();
  Vec3 cur = localPosition();
  Vec3 want{ref.x + _anchoredPosition.x, ref.y + _anchoredPosition.y, cur.z};
  if (want == cur) return;
  // Marks the move as the class's own, so that OnTransformChanged ignores it.
  _syncing = true;
  Transform::SetLocalPosition(want);
  _syncing = false;
}

void RectTransform::RefreshSubtree() {
  SyncLocalPosition();
  // The walk ends at children that are no rects: a rect below them sees an empty parent rect and
  // does not depend on this one.
  for (int i = 0; i < childCount(); ++i)
    if (auto* c = dynamic_cast<RectTransform*>(GetChild(i))) c->RefreshSubtree();
}

void RectTransform::Changed() { RefreshSubtree(); }

void RectTransform::SetLocalPosition(Vec3 p) {
  if (_syncing) {
    Transform::SetLocalPosition(p);
    return;
  }
  // The copy's own pose handed back by Instantiate: keep the anchored position, as a copy in a
  // parent of another size must sit by its anchors, not at the original's local point.
  if (_freshCopy) {
    // Cleared on the first outside call whatever its value, so later calls count as real moves.
    _freshCopy = false;
    if (p == localPosition()) {
      SyncLocalPosition();
      return;
    }
  }
  // A move through the plain transform (tweens, world moves) becomes a new anchored position.
  _syncedParent = parent();
  Vec2 ref = AnchorReference();
  // The inverse of SyncLocalPosition: with the reference at x 50, a move to x 80 stores 30.
  _anchoredPosition = Vec2{p.x, p.y} - ref;
  _syncing = true;
  Transform::SetLocalPosition(p);
  _syncing = false;
}

void RectTransform::OnTransformChanged() {
  if (_syncing) return;
  if (_syncedParent != parent()) RefreshSubtree();  // re-parented: same anchors in the new parent
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
  EnsureSynced();
  RectF r = rect();
  Mat4 m = localToWorldMatrix();
  out[0] = m.MultiplyPoint({r.x, r.y, 0});
  out[1] = m.MultiplyPoint({r.x, r.yMax(), 0});
  out[2] = m.MultiplyPoint({r.xMax(), r.yMax(), 0});
  out[3] = m.MultiplyPoint({r.xMax(), r.y, 0});
}

RectF RectTransform::worldRect() const {
  Vec3 c[4];
  GetWorldCorners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, c[i].x); x1 = std::max(x1, c[i].x);
    y0 = std::min(y0, c[i].y); y1 = std::max(y1, c[i].y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

Vec2 RectTransform::WorldToLocal(Vec2 world) const {
  EnsureSynced();
  Vec3 p = InverseTransformPoint({world.x, world.y, position().z});
  return {p.x, p.y};
}

bool RectTransform::ContainsWorldPoint(Vec2 world) const {
  Vec3 s = lossyScale();
  // A scale of about zero has no usable inverse; a collapsed rect contains no point.
  if (std::fabs(s.x) < 1e-12f || std::fabs(s.y) < 1e-12f) return false;
  Vec2 p = WorldToLocal(world);
  RectF r = rect();
  return p.x >= r.x && p.x <= r.xMax() && p.y >= r.y && p.y <= r.yMax();
}

}  // namespace tt
