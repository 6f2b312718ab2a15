#pragma once
// Automatic layout. Groups place their active children (in sibling order; inactive children and
// those whose LayoutElement says ignoreLayout are skipped) by setting the children's
// RectTransforms, as in the common runtimes: widths are settled for the whole tree first, then
// heights (so wrapped text knows its width). UISystem lays out every canvas once per frame
// before drawing; LayoutRebuilder::ForceRebuildLayoutImmediate does one subtree now.
//
// Sizes an element asks for (min, preferred, flexible): a LayoutElement's values where set
// (>= 0), else a layout group's sum of its children, else a Text's PreferredSize(), else an
// Image with a texture of known size; otherwise 0. Children whose size is not controlled by the
// group keep their own size.
//
// Padding in data: a number (all sides), [left, right, top, bottom] or
// { "left": 8, "right": 8, "top": 4, "bottom": 4 }.
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"

namespace eng::ui {

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
  float Horizontal() const { return left + right; }
  float Vertical() const { return top + bottom; }
};

class LayoutElement : public Component {
  TYPE_INFO(LayoutElement, Component)
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
  void Fields(FieldVisitor& v) override;
};

class LayoutGroup : public Component {
  TYPE_INFO(LayoutGroup, Component)
 public:
  Padding padding;
  Alignment childAlignment = Alignment::UpperLeft;
  void Fields(FieldVisitor& v) override;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  TYPE_INFO(HorizontalOrVerticalLayoutGroup, LayoutGroup)
 public:
  float spacing = 0;
  bool childControlWidth = true, childControlHeight = true;
  bool childForceExpandWidth = true, childForceExpandHeight = true;
  bool reverseArrangement = false;
  void Fields(FieldVisitor& v) override;
  virtual bool IsVertical() const = 0;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  TYPE_INFO(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup)
 public:
  bool IsVertical() const override { return false; }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  TYPE_INFO(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup)
 public:
  bool IsVertical() const override { return true; }
};

// Cells of cellSize, filled row by row from the upper left. constraintCount is the number of
// columns (FixedColumnCount) or rows (FixedRowCount); Flexible fits as many columns as the width
// allows.
class GridLayoutGroup : public LayoutGroup {
  TYPE_INFO(GridLayoutGroup, LayoutGroup)
 public:
  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  GridConstraint constraint = GridConstraint::Flexible;
  int constraintCount = 2;
  void Fields(FieldVisitor& v) override;
  // Columns used for n children in a width of `width` canvas units.
  int Columns(int n, float width) const;
};

// Sizes its own RectTransform to its min or preferred size (e.g. a scroll view's content that
// grows with its list).
class ContentSizeFitter : public Component {
  TYPE_INFO(ContentSizeFitter, Component)
 public:
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  void Fields(FieldVisitor& v) override { v("horizontalFit", horizontalFit)("verticalFit", verticalFit); }
};

class LayoutRebuilder {
 public:
  // Lays out the subtree under rt now (its own size is kept unless it has a ContentSizeFitter).
  static void ForceRebuildLayoutImmediate(RectTransform* rt);
  // Layout runs every frame anyway; kept so game code reads naturally.
  static void MarkLayoutForRebuild(RectTransform*) {}
  // The whole tree of a root canvas object (UISystem calls this each frame).
  static void RebuildTree(GameObject* root, Vec2 rootSize);
  // What an element asks for along an axis (0 = width, 1 = height).
  static LayoutSizes GetSizes(GameObject* go, int axis);
};

}  // namespace eng::ui

namespace eng {
template <>
struct FieldCodec<ui::Padding> {
  static void Read(FieldVisitor&, const Json& j, ui::Padding& p);
  static Json Write(FieldVisitor&, const ui::Padding& p);
};
}  // namespace eng
