#pragma once
// Automatic layout: groups place their active children in a row, a column or a grid; a
// LayoutElement overrides a child's sizes; a ContentSizeFitter sizes a rect to what its content
// prefers (a scroll view's content). The canvas runs the layout every frame before input and
// drawing: fitters bottom-up, then groups top-down.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/text_layout.h"

namespace tt {

class RectTransform;

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
};

// Sizes a layout reads from a child; negative means "not set".
class LayoutElement : public Component {
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
};

class LayoutGroup : public Component {
 public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  // Places the children now.
  virtual void SetLayout() = 0;
  // What this group needs along an axis (0 horizontal, 1 vertical) for its children.
  virtual float minSize(int axis) const = 0;
  virtual float preferredSize(int axis) const = 0;
  virtual float flexibleSize(int axis) const { (void)axis; return 0; }

  RectTransform* rectTransform() const;

 protected:
  // The children that take part: active, with a rect, not ignoring layout.
  std::vector<RectTransform*> LayoutChildren() const;
  float AlignmentOnAxis(int axis) const;
  float StartOffset(int axis, float requiredSpaceWithoutPadding) const;
  // Puts a child at pos from the left (axis 0) or top (axis 1) edge; size < 0 keeps its size.
  static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size = -1);
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool reverseArrangement = false;

  void SetLayout() override;
  float minSize(int axis) const override { return Calc(axis).min; }
  float preferredSize(int axis) const override { return Calc(axis).preferred; }
  float flexibleSize(int axis) const override { return Calc(axis).flexible; }

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : _vertical(vertical) {}

 private:
  struct Totals { float min = 0, preferred = 0, flexible = 0; };
  Totals Calc(int axis) const;
  void SetAlongAxis(int axis);
  void ChildSizes(RectTransform* child, int axis, float& min, float& preferred, float& flexible) const;
  bool _vertical;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
};

class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class Axis { Horizontal, Vertical };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  void SetLayout() override;
  float minSize(int axis) const override;
  float preferredSize(int axis) const override;
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 private:
  int Columns(int count, bool preferred) const;
  int Rows(int count) const;
};

enum class FitMode { Unconstrained, MinSize, PreferredSize };

class ContentSizeFitter : public Component {
 public:
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  void Fit();
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
};

// What a rect wants along an axis, from its layout group, its graphics and its LayoutElement.
struct LayoutUtility {
  static float GetMinSize(const RectTransform* rt, int axis);
  static float GetPreferredSize(const RectTransform* rt, int axis);
  static float GetFlexibleSize(const RectTransform* rt, int axis);
};

struct LayoutRebuilder {
  // Fits and lays out the subtree under root now.
  static void RebuildTree(RectTransform* root);
  static void ForceRebuildLayoutImmediate(RectTransform* root) { RebuildTree(root); }
};

}  // namespace tt
