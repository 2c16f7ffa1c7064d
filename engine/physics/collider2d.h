#pragma once
// 2D colliders on objects, for point queries (which object is under the finger). Shapes are in
// the object's local space, so they move, turn and scale with its transform.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace tt {

class Collider2D : public Component {
 public:
  Vec2 offset;
  bool isTrigger = false;

  bool OverlapPoint(Vec2 worldPoint) const;

 protected:
  // The test in the shape's local space (offset already removed).
  virtual bool ContainsLocal(Vec2 local) const = 0;
  void OnEnable() override;
  void OnDisable() override;

  friend class Physics2D;
  // Maps a world point into the object's local plane; false when the transform is degenerate.
  bool ToLocal(Vec2 worldPoint, Vec2& local) const;
};

class BoxCollider2D : public Collider2D {
 public:
  Vec2 size{1, 1};
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  bool ContainsLocal(Vec2 local) const override;
};

class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
  bool ContainsWorld(Vec2 worldPoint) const;

 protected:
  // Circles stay round under non-uniform scale: the radius scales by the larger axis.
  bool ContainsLocal(Vec2 local) const override;
};

// A simple polygon, convex or concave, by the even-odd rule; fewer than three points hold nothing.
class PolygonCollider2D : public Collider2D {
 public:
  std::vector<Vec2> points;
  void SetPath(std::vector<Vec2> path) { points = std::move(path); }
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  bool ContainsLocal(Vec2 local) const override;
};

}  // namespace tt
