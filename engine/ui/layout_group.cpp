/*
 * Turns the sizes that rects ask for into anchors, sizes and positions. RebuildTree walks the
 * subtree twice: fitters size their own rects, then groups place their children through
 * SetChildAlongAxis. Both ask LayoutUtility for wanted sizes, which reads a rect's LayoutElement,
 * group and graphics, so a nested group answers recursively for its own children. Sizes are
 * recomputed from the current rects on each query rather than cached, so the order of passes and
 * of axes affects the result.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace tt {

namespace {
float Axis(Vec2 v, int axis) { return axis == 0 ? v.x : v.y; }
float& AxisRef(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

// A disabled element counts as absent, so neither its sizes nor its ignoreLayout flag has an
// effect.
LayoutElement* ElementOf(const RectTransform* rt) {
  auto* le = rt->GetComponent<LayoutElement>();
  return le && le->enabled() ? le : nullptr;
}
LayoutGroup* GroupOf(const RectTransform* rt) {
  auto* g = rt->GetComponent<LayoutGroup>();
  return g && g->enabled() ? g : nullptr;
}
}  // namespace

// ---- LayoutUtility

float LayoutUtility::GetMinSize(const RectTransform* rt, int axis) {
  if (auto* le = ElementOf(rt)) {
    float v = axis == 0 ? le->minWidth : le->minHeight;
    // A size set on the element wins over the group, even when it is 0; a negative one falls
    // through.
    if (v >= 0) return v;
  }
  if (auto* g = GroupOf(rt)) return g->minSize(axis);
  return 0;
}

float LayoutUtility::GetPreferredSize(const RectTransform* rt, int axis) {
  float min = GetMinSize(rt, axis);
  if (auto* le = ElementOf(rt)) {
    float v = axis == 0 ? le->preferredWidth : le->preferredHeight;
    // An element's preferred size replaces what group and graphics ask for, yet cannot go below
    // the minimum: min 50 with preferred 30 gives 50.
    if (v >= 0) return std::max(min, v);
  }
  float pref = 0;
  if (auto* g = GroupOf(rt)) pref = std::max(pref, g->preferredSize(axis));
  for (auto* gr : rt->gameObject()->GetComponents<Graphic>())
    if (gr->enabled()) pref = std::max(pref, Axis(gr->preferredSize(), axis));
  return std::max(min, pref);
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rt, int axis) {
  if (auto* le = ElementOf(rt)) {
    float v = axis == 0 ? le->flexibleWidth : le->flexibleHeight;
    if (v >= 0) return v;
  }
  if (auto* g = GroupOf(rt)) return g->flexibleSize(axis);
  return 0;
}

// ---- LayoutGroup

RectTransform* LayoutGroup::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
  std::vector<RectTransform*> out;
  Transform* t = transform();
  for (int i = 0; i < t->childCount(); ++i) {
    auto* c = dynamic_cast<RectTransform*>(t->GetChild(i));
    if (!c || !c->IsAlive() || !c->gameObject()->activeSelf()) continue;
    if (auto* le = ElementOf(c); le && le->ignoreLayout) continue;
    out.push_back(c);
  }
  return out;
}

// Reads the alignment's number as a cell in a 3 by 3 table. Index 5 is column 2, row 1, so it
// gives 1 horizontally and 0.5 vertically.
float LayoutGroup::AlignmentOnAxis(int axis) const {
  int idx = static_cast<int>(childAlignment);
  return axis == 0 ? (idx % 3) * 0.5f : (idx / 3) * 0.5f;
}

float LayoutGroup::StartOffset(int axis, float required) const {
  float pad = axis == 0 ? padding.horizontal() : padding.vertical();
  float available = Axis(rectTransform()->size(), axis);
  // With 300 available, 200 required and 20 of padding, 80 is spare and centring adds 40 to the
  // leading padding. Oversized content makes the surplus negative, so centred content spills over
  // both ends.
  float surplus = available - (required + pad);
  return (axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
  // The current size has to be read before the anchors move, because a stretched child's size
  // depends on them.
  if (size < 0) size = Axis(child->size(), axis);
  Vec2 amin = child->anchorMin(), amax = child->anchorMax();
  // Children hang from the left and the top edge, as the offsets are measured.
  AxisRef(amin, axis) = AxisRef(amax, axis) = axis == 0 ? 0.f : 1.f;
  child->SetAnchors(amin, amax);
  Vec2 sd = child->sizeDelta();
  AxisRef(sd, axis) = size;
  child->SetSizeDelta(sd);
  Vec2 ap = child->anchoredPosition();
  Vec2 pivot = child->pivot();
  // The position refers to the pivot, and y points up while pos counts down from the top: pos 10,
  // size 50 and pivot.y 0.5 give -10 - 25 = -35.
  AxisRef(ap, axis) = axis == 0 ? pos + size * pivot.x : -pos - size * (1 - pivot.y);
  child->SetAnchoredPosition(ap);
}

// ---- horizontal and vertical groups

void HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform* child, int axis, float& min, float& preferred,
                                                 float& flexible) const {
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  if (!control) {
    min = Axis(child->size(), axis);
    preferred = min;
    flexible = 0;
  } else {
    min = LayoutUtility::GetMinSize(child, axis);
    preferred = std::max(min, LayoutUtility::GetPreferredSize(child, axis));
    flexible = LayoutUtility::GetFlexibleSize(child, axis);
  }
  // Force expand gives an uncontrolled child a share too: its slot grows while the child keeps its
  // size.
  if (expand) flexible = std::max(flexible, 1.f);
}

HorizontalOrVerticalLayoutGroup::Totals HorizontalOrVerticalLayoutGroup::Calc(int axis) const {
  float pad = axis == 0 ? padding.horizontal() : padding.vertical();
  Totals t{pad, pad, 0};
  bool across = _vertical != (axis == 1);  // this axis runs across the row, not along it
  auto kids = LayoutChildren();
  for (auto* c : kids) {
    float mn, pf, fl;
    ChildSizes(c, axis, mn, pf, fl);
    if (across) {
      t.min = std::max(mn + pad, t.min);
      t.preferred = std::max(pf + pad, t.preferred);
      t.flexible = std::max(fl, t.flexible);
    } else {
      t.min += mn + spacing;
      t.preferred += pf + spacing;
      t.flexible += fl;
    }
  }
  // The loop added a gap for each child, but n children have n - 1 gaps; with no children there is
  // none to take back.
  if (!across && !kids.empty()) {
    t.min -= spacing;
    t.preferred -= spacing;
  }
  t.preferred = std::max(t.min, t.preferred);
  return t;
}

void HorizontalOrVerticalLayoutGroup::SetAlongAxis(int axis) {
  float size = Axis(rectTransform()->size(), axis);
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  float align = AlignmentOnAxis(axis);
  bool across = _vertical != (axis == 1);
  auto kids = LayoutChildren();
  if (reverseArrangement) std::reverse(kids.begin(), kids.end());
  float pad = axis == 0 ? padding.horizontal() : padding.vertical();
  if (across) {
    float inner = size - pad;
    for (auto* c : kids) {
      float mn, pf, fl;
      ChildSizes(c, axis, mn, pf, fl);
      // Size 200 with 20 of padding leaves 180; a child with min 50 and preferred 80 gets 80 when
      // it is not flexible and 180 when it is. If the inner space is below the minimum, the child
      // overflows at its minimum.
      float required = std::clamp(inner, mn, fl > 0 ? std::max(mn, size) : std::max(mn, pf));
      float start = StartOffset(axis, required);
      if (control) SetChildAlongAxis(c, axis, start, required);
      else SetChildAlongAxis(c, axis, start + (required - Axis(c->size(), axis)) * align);
    }
    return;
  }
  Totals t = Calc(axis);
  float pos = axis == 0 ? padding.left : padding.top;
  float flexMultiplier = 0;
  float surplus = size - t.preferred;
  if (surplus > 0) {
    // Spare space goes to flexible children in proportion: 60 spare over a total of 3 is 20 per
    // unit. With no flexible child the whole block is aligned instead; pad is taken off because
    // StartOffset adds it itself.
    if (t.flexible == 0) pos = StartOffset(axis, t.preferred - pad);
    else flexMultiplier = surplus / t.flexible;
  }
  float lerp = 0;
  // Below the preferred total the children shrink together: min 100, preferred 200 and size 150
  // give 0.5. Equal totals would divide by zero, and then a child's two sizes are equal anyway.
  if (t.min != t.preferred) lerp = Clamp01((size - t.min) / (t.preferred - t.min));
  for (auto* c : kids) {
    float mn, pf, fl;
    ChildSizes(c, axis, mn, pf, fl);
    float childSize = Lerp(mn, pf, lerp) + fl * flexMultiplier;
    if (control) SetChildAlongAxis(c, axis, pos, childSize);
    else SetChildAlongAxis(c, axis, pos + (childSize - Axis(c->size(), axis)) * align);
    pos += childSize + spacing;
  }
}

void HorizontalOrVerticalLayoutGroup::SetLayout() {
  if (!rectTransform()) return;
  // Width comes first because wanted heights can depend on it: a nested grid derives its rows from
  // its current width.
  SetAlongAxis(0);
  SetAlongAxis(1);
}

// ---- grid

int GridLayoutGroup::Columns(int count, bool preferred) const {
  if (constraint == Constraint::FixedColumnCount) return std::max(1, constraintCount);
  // Division rounded up: 7 children in 3 rows need (7 + 2) / 3 = 3 columns.
  if (constraint == Constraint::FixedRowCount) return std::max(1, (count + std::max(1, constraintCount) - 1) / std::max(1, constraintCount));
  // A flexible grid can shrink to one column but prefers a roughly square shape: 7 children give
  // ceil(2.65) = 3 columns.
  return preferred ? std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))))) : 1;
}

int GridLayoutGroup::Rows(int count) const {
  if (constraint == Constraint::FixedColumnCount) return (count + std::max(1, constraintCount) - 1) / std::max(1, constraintCount);
  if (constraint == Constraint::FixedRowCount) return std::max(1, constraintCount);
  float width = rectTransform()->size().x;
  // The last cell needs no gap, so one spacing is added before dividing: width 320, no padding,
  // cells of 100 and spacing 10 give 330 / 110 = 3. The 0.001 keeps rounding from losing a cell
  // that just fits.
  int perRow = std::max(1, static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
  return (count + perRow - 1) / perRow;
}

float GridLayoutGroup::minSize(int axis) const {
  int n = static_cast<int>(LayoutChildren().size());
  if (axis == 0) {
    int cols = Columns(n, false);
    return padding.horizontal() + (cellSize.x + spacing.x) * cols - spacing.x;
  }
  int rows = Rows(n);
  return padding.vertical() + (cellSize.y + spacing.y) * rows - spacing.y;
}

float GridLayoutGroup::preferredSize(int axis) const {
  int n = static_cast<int>(LayoutChildren().size());
  if (axis == 0) {
    int cols = Columns(n, true);
    return padding.horizontal() + (cellSize.x + spacing.x) * cols - spacing.x;
  }
  return minSize(1);
}

void GridLayoutGroup::SetLayout() {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  auto kids = LayoutChildren();
  int n = static_cast<int>(kids.size());
  if (n == 0) return;
  Vec2 size = rt->size();
  int countX, countY;
  if (constraint == Constraint::FixedColumnCount) {
    countX = std::max(1, constraintCount);
    countY = (n + countX - 1) / countX;
  } else if (constraint == Constraint::FixedRowCount) {
    countY = std::max(1, constraintCount);
    countX = (n + countY - 1) / countY;
  } else {
    // A cell step of zero or less cannot be divided by, so the count becomes n.
    countX = cellSize.x + spacing.x <= 0 ? n
             : std::max(1, static_cast<int>(std::floor((size.x - padding.horizontal() + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
    countY = cellSize.y + spacing.y <= 0 ? n
             : std::max(1, static_cast<int>(std::floor((size.y - padding.vertical() + spacing.y + 0.001f) / (cellSize.y + spacing.y))));
  }
  int cornerX = static_cast<int>(startCorner) % 2;
  int cornerY = static_cast<int>(startCorner) / 2;
  int perMain, actualX, actualY;
  if (startAxis == Axis::Horizontal) {
    perMain = countX;
    // Alignment works on the cells in use: 3 children with room for 5 columns make a block 3 wide.
    actualX = std::clamp(countX, 1, n);
    actualY = std::clamp(countY, 1, (n + perMain - 1) / perMain);
  } else {
    perMain = countY;
    actualY = std::clamp(countY, 1, n);
    actualX = std::clamp(countX, 1, (n + perMain - 1) / perMain);
  }
  Vec2 required{actualX * cellSize.x + (actualX - 1) * spacing.x, actualY * cellSize.y + (actualY - 1) * spacing.y};
  Vec2 start{StartOffset(0, required.x), StartOffset(1, required.y)};
  for (int i = 0; i < n; ++i) {
    int px = startAxis == Axis::Horizontal ? i % perMain : i / perMain;
    int py = startAxis == Axis::Horizontal ? i / perMain : i % perMain;
    // Other start corners mirror the index within that block: of 3 columns, index 0 becomes 2.
    if (cornerX == 1) px = actualX - 1 - px;
    if (cornerY == 1) py = actualY - 1 - py;
    SetChildAlongAxis(kids[i], 0, start.x + (cellSize.x + spacing.x) * px, cellSize.x);
    SetChildAlongAxis(kids[i], 1, start.y + (cellSize.y + spacing.y) * py, cellSize.y);
  }
}

// ---- fitter and rebuild

void ContentSizeFitter::Fit() {
  auto* rt = dynamic_cast<RectTransform*>(transform());
  if (!rt) return;
  // Width before height, as the height wanted by a grid on this object depends on the new width.
  for (int axis = 0; axis < 2; ++axis) {
    FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    if (mode == FitMode::Unconstrained) continue;
    float v = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
    rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, v);
  }
}

namespace {
void FitPass(GameObject* obj) {
  if (!obj->IsAlive() || !obj->activeSelf()) return;
  // Children first: a parent's wanted size can be built from child sizes that their own fitters
  // have just set.
  for (int i = 0; i < obj->childCount(); ++i) FitPass(obj->GetChildObject(i));
  if (auto* f = obj->GetComponent<ContentSizeFitter>(); f && f->enabled()) f->Fit();
}
void GroupPass(GameObject* obj) {
  if (!obj->IsAlive() || !obj->activeSelf()) return;
  // Parent first: placing the children may resize them, and a nested group must divide up the
  // resulting rect.
  for (auto* g : obj->GetComponents<LayoutGroup>())
    if (g->enabled()) g->SetLayout();
  for (int i = 0; i < obj->childCount(); ++i) GroupPass(obj->GetChildObject(i));
}
}  // namespace

void LayoutRebuilder::RebuildTree(RectTransform* root) {
  if (!root) return;
  FitPass(root->gameObject());
  GroupPass(root->gameObject());
}

}  // namespace tt
