#pragma once
// A transform that is a rectangle laid out in its parent's rectangle: anchors are fractions of the
// parent's rect, the pivot a fraction of its own, anchoredPosition the pivot's offset from the
// anchor reference point and sizeDelta how much bigger it is than the space between its anchors.
// Local space is y up, in canvas units. The inherited local position is kept in step, so moves,
// tweens and world queries of the plain transform work on UI objects too.
#include "engine/core/transform.h"
#include "engine/render/render_types.h"

namespace tt {

class RectTransform : public Transform {
 public:
  enum class Axis { Horizontal, Vertical };
  enum class Edge { Left, Right, Top, Bottom };

  RectTransform() = default;
  // A copy (Instantiate) keeps the layout values; it is placed in its new parent by them.
  RectTransform(const RectTransform& other);

  Vec2 anchorMin() const { return _anchorMin; }
  Vec2 anchorMax() const { return _anchorMax; }
  Vec2 pivot() const { return _pivot; }
  Vec2 anchoredPosition() const { return _anchoredPosition; }
  Vec2 sizeDelta() const { return _sizeDelta; }
  Vec2 offsetMin() const;  // lower-left corner relative to the lower-left anchor
  Vec2 offsetMax() const;  // upper-right corner relative to the upper-right anchor
  void SetAnchorMin(Vec2 v);
  void SetAnchorMax(Vec2 v);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetPivot(Vec2 v);
  void SetAnchoredPosition(Vec2 v);
  void SetSizeDelta(Vec2 v);
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);

  // The rectangle in local space: (x, y) is its lower-left corner relative to the pivot.
  RectF rect() const;
  Vec2 size() const { RectF r = rect(); return {r.width, r.height}; }
  // Makes the rect this size along an axis, keeping the anchors (sizeDelta absorbs the change).
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors both to one parent edge and places the rect inset from it with this size.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
  // Fills the parent: anchors 0..1, no offsets.
  void Stretch();

  // Corners in world space: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vec3 out[4]) const;
  // The bounding box of the world corners, in world units (y up).
  RectF worldRect() const;
  // Whether a world point (in the rect's plane) lies inside the rect.
  bool ContainsWorldPoint(Vec2 world) const;
  // A world point to this rect's local space (origin at the pivot).
  Vec2 WorldToLocal(Vec2 world) const;

  // Re-derives the local position of this rect and of every rect below it (after the parent's rect
  // changed behind its back, e.g. a new screen size).
  void RefreshSubtree();

  void SetLocalPosition(Vec3 p) override;
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

  // Brings the local position in line with anchoredPosition when the parent changed unnoticed
  // (objects attached at creation); cheap when nothing changed.
  void EnsureSynced() const;

 protected:
  void OnTransformChanged() override;
  void OnEnable() override { EnsureSynced(); }

 private:
  // The parent's rect (zero-sized at the origin when the parent is no rect).
  RectF ParentRect() const;
  // The point in the parent's local space that anchoredPosition is measured from.
  Vec2 AnchorReference() const;
  void SyncLocalPosition();
  void Changed();  // own rect changed: this and the children follow

  Vec2 _anchorMin{0.5f, 0.5f};
  Vec2 _anchorMax{0.5f, 0.5f};
  Vec2 _pivot{0.5f, 0.5f};
  Vec2 _anchoredPosition{0, 0};
  Vec2 _sizeDelta{100, 100};
  const Transform* _syncedParent = nullptr;
  bool _syncing = false;
  bool _freshCopy = false;  // Instantiate's first SetLocalPosition repeats the copied pose
};

}  // namespace tt
