/*
 * Sizes and places the children of layout groups, first along x over the whole tree and then along
 * y. RebuildTree starts one pass per axis; Apply walks from parent to child, fitting an object to
 * its content and then letting its group place its children, so a child reads a parent size
 * already settled. GetSizes works the other way, from the leaves up, and GroupSizes combines the
 * minimum, preferred and flexible sizes it returns. Answers are remembered on the RectTransform
 * under the pass number.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Graphic.h"

namespace eng::ui {
namespace {

// While a tree is rebuilt, what each element asks for along the axis being laid out. Those
// answers do not change during the pass (they depend on children and on the other axis), and
// nested groups would otherwise ask for them again at every level: each element remembers its
// answer with the number of the pass (0: no pass running, nothing is remembered).
uint64_t g_pass[2] = {0, 0};
// Grows by one per axis pass and is not reset, so a number kept from an earlier pass cannot match
// and the memos need no clearing.
uint64_t g_lastPass = 0;

bool Ignored(const GameObject* go) {
  auto* le = detail::Get<LayoutElement>(go);
  return le && le->enabled() && le->ignoreLayout;
}

bool Placed(const GameObject* ch) {
  return ch->activeSelf() && !ch->IsDestroying() && detail::Get<RectTransform>(ch) && !Ignored(ch);
}

// Calls fn for each child a group places, in sibling order (or the reverse).
template <class F>
void ForEachPlaced(const GameObject* go, bool reverse, F&& fn) {
  const auto& kids = go->children();
  const size_t n = kids.size();
  for (size_t k = 0; k < n; ++k) {
    GameObject* ch = kids[reverse ? n - 1 - k : k];
    if (Placed(ch)) fn(ch);
  }
}

int CountPlaced(const GameObject* go) {
  int n = 0;
  ForEachPlaced(go, false, [&](GameObject*) { ++n; });
  return n;
}

// The first enabled component of that kind: a disabled layout group (the other one of a pair
// switched by screen orientation) does not hide an enabled one.
template <class T>
T* Enabled(const GameObject* go) {
  const TypeInfo& want = T::StaticType();
  for (auto& c : go->components())
    if (c->enabled() && !c->IsDestroying() && c->GetTypeInfo().IsA(want)) return static_cast<T*>(c.get());
  return nullptr;
}

Vec2 CurrentSize(const GameObject* go) { return detail::FrameOf(go, detail::FindRoot(go)).Size(); }

float PadStart(const Padding& p, int axis) { return axis == 0 ? p.left : p.top; }
float PadTotal(const Padding& p, int axis) { return axis == 0 ? p.Horizontal() : p.Vertical(); }
float AlignOn(Alignment a, int axis) { return axis == 0 ? AlignX(a) : AlignFromTop(a); }

// Places a child along one axis: pos from the parent's left (x) or top (y) edge.
void SetChildAlongAxis(GameObject* child, int axis, float pos, float size) {
  auto* rt = detail::Get<RectTransform>(child);
  if (!rt) return;
  // Both anchors go to the parent's left or top edge, so sizeDelta is the size itself. y grows
  // upwards: pos 10, size 40 and pivot 0.5 give -10 - 20 = -30.
  rt->anchorMin[axis] = rt->anchorMax[axis] = axis == 0 ? 0.f : 1.f;
  rt->sizeDelta[axis] = size;
  rt->anchoredPosition[axis] = axis == 0 ? pos + size * rt->pivot.x : -pos - size * (1 - rt->pivot.y);
}

float ChildExtent(GameObject* child, int axis) { return detail::Get<RectTransform>(child)->Size()[axis]; }

// What a child asks of a group that may or may not control its size.
LayoutSizes ChildSizes(GameObject* child, int axis, bool control, bool expand) {
  LayoutSizes s;
  if (control) {
    s = LayoutRebuilder::GetSizes(child, axis);
  } else {
    // A size the group does not control counts as both minimum and preferred, so the child keeps
    // it; expand can still widen the cell around it.
    float v = ChildExtent(child, axis);
    s = {v, v, 0};
  }
  if (expand) s.flexible = std::max(s.flexible, 1.f);
  return s;
}

int GridColumnsFor(const GridLayoutGroup& g, int n, float width) { return g.Columns(n, width); }

LayoutSizes GroupSizes(GameObject* go, LayoutGroup* group, int axis) {
  LayoutSizes out;
  const int n = CountPlaced(go);
  float pad = PadTotal(group->padding, axis);
  if (auto* hv = detail::As<HorizontalOrVerticalLayoutGroup>(group)) {
    // True when this is the axis the children are lined up on. There their sizes add up; on the
    // other axis the largest child decides.
    bool main = (axis == 1) == hv->IsVertical();
    bool control = axis == 0 ? hv->childControlWidth : hv->childControlHeight;
    bool expand = axis == 0 ? hv->childForceExpandWidth : hv->childForceExpandHeight;
    ForEachPlaced(go, false, [&](GameObject* ch) {
      LayoutSizes s = ChildSizes(ch, axis, control, expand);
      if (main) {
        out.min += s.min;
        out.preferred += s.preferred;
        out.flexible += s.flexible;
      } else {
        out.min = std::max(out.min, s.min);
        out.preferred = std::max(out.preferred, s.preferred);
        out.flexible = std::max(out.flexible, s.flexible);
      }
    });
    if (main && n > 1) {
      float gaps = hv->spacing * float(n - 1);
      out.min += gaps;
      out.preferred += gaps;
    }
    out.min += pad;
    out.preferred += pad;
    return out;
  }
  if (auto* grid = detail::As<GridLayoutGroup>(group)) {
    auto extent = [&](int cells) {
      cells = std::max(cells, 0);
      return pad + grid->cellSize[axis] * float(cells) + grid->spacing[axis] * float(std::max(cells - 1, 0));
    };
    if (axis == 0) {
      int minCols = 1, prefCols = 1;
      if (grid->constraint == GridConstraint::FixedColumnCount) {
        minCols = prefCols = std::max(1, grid->constraintCount);
      } else if (grid->constraint == GridConstraint::FixedRowCount) {
        int rows = std::max(1, grid->constraintCount);
        minCols = prefCols = (n + rows - 1) / rows;
      } else {
        // Aims at a square block, such as 4 columns for 10 children, while the minimum stays at
        // one column.
        prefCols = std::max(1, int(std::ceil(std::sqrt(float(n)))));
      }
      if (n == 0) minCols = prefCols = 0;
      out.min = extent(minCols);
      out.preferred = extent(prefCols);
    } else {
      // The row count depends on the width, which the x pass has already set.
      int cols = GridColumnsFor(*grid, n, CurrentSize(go).x);
      int rows = n == 0 ? 0 : (n + cols - 1) / cols;
      out.min = out.preferred = extent(rows);
    }
    return out;
  }
  return out;
}

void LayoutHV(GameObject* go, HorizontalOrVerticalLayoutGroup* g, int axis) {
  const bool reverse = g->reverseArrangement;
  float size = CurrentSize(go)[axis];
  float inner = size - PadTotal(g->padding, axis);
  bool control = axis == 0 ? g->childControlWidth : g->childControlHeight;
  bool expand = axis == 0 ? g->childForceExpandWidth : g->childForceExpandHeight;
  float align = AlignOn(g->childAlignment, axis);
  bool main = (axis == 1) == g->IsVertical();

  if (!main) {
    ForEachPlaced(go, reverse, [&](GameObject* ch) {
      LayoutSizes s = ChildSizes(ch, axis, control, expand);
      // Without flexible size the child stops at its preferred size, with it the child fills the
      // inner extent: inner 300, min 50 and preferred 120 give 120 or 300. The max calls keep the
      // upper bound from falling below s.min, which std::clamp requires.
      float cell = std::clamp(inner, s.min, s.flexible > 0 ? std::max(inner, s.min) : std::max(s.preferred, s.min));
      float childSize = control ? cell : ChildExtent(ch, axis);
      float start = PadStart(g->padding, axis) + (inner - childSize) * align;
      SetChildAlongAxis(ch, axis, start, childSize);
    });
    return;
  }

  // These totals include padding and gaps, so they are compared with the full size and not with
  // inner.
  LayoutSizes total = GroupSizes(go, g, axis);
  float pos = PadStart(g->padding, axis);
  if (total.flexible == 0 && total.preferred < size)
    pos += (size - total.preferred) * align;  // nothing stretches: align the block
  float lerp = 0;
  // Between minimum and preferred the children give way in proportion: totals of 100 and 200 in a
  // size of 150 put each one halfway. Equal totals are left out to avoid dividing by zero.
  if (total.min != total.preferred) lerp = math::Clamp01((size - total.min) / (total.preferred - total.min));
  float perFlex = 0;
  // Room beyond the preferred total is shared by flexible weight: size 500, preferred 300 and
  // weights 1 and 3 give 50 and 150.
  if (size > total.preferred && total.flexible > 0) perFlex = (size - total.preferred) / total.flexible;
  ForEachPlaced(go, reverse, [&](GameObject* ch) {
    LayoutSizes s = ChildSizes(ch, axis, control, expand);
    float cell = s.min + (s.preferred - s.min) * lerp + s.flexible * perFlex;
    if (control) {
      SetChildAlongAxis(ch, axis, pos, cell);
    } else {
      float own = ChildExtent(ch, axis);
      // The child keeps its own size and is aligned inside its cell; pos still advances by the
      // cell.
      SetChildAlongAxis(ch, axis, pos + (cell - own) * align, own);
    }
    pos += cell + g->spacing;
  });
}

void LayoutGrid(GameObject* go, GridLayoutGroup* g, int axis) {
  const int n = CountPlaced(go);
  if (n == 0) return;
  Vec2 size = CurrentSize(go);
  int cols = g->Columns(n, size.x);
  int rows = (n + cols - 1) / cols;
  // With fewer children than columns only the occupied columns count, so 3 children in a 5-column
  // grid are aligned as a block of 3.
  int cells = axis == 0 ? std::min(cols, n) : rows;
  float required = g->cellSize[axis] * float(cells) + g->spacing[axis] * float(cells - 1);
  float inner = size[axis] - PadTotal(g->padding, axis);
  float start = PadStart(g->padding, axis) + (inner - required) * AlignOn(g->childAlignment, axis);
  int i = 0;
  ForEachPlaced(go, false, [&](GameObject* ch) {
    int idx = axis == 0 ? i % cols : i / cols;
    SetChildAlongAxis(ch, axis, start + float(idx) * (g->cellSize[axis] + g->spacing[axis]), g->cellSize[axis]);
    ++i;
  });
}

// Sets the object's own size from its content. Apply runs it before the group places the children,
// as their places depend on this size.
void Fit(GameObject* go, int axis) {
  auto* fitter = Enabled<ContentSizeFitter>(go);
  auto* rt = detail::Get<RectTransform>(go);
  if (!fitter || !rt) return;
  FitMode mode = axis == 0 ? fitter->horizontalFit : fitter->verticalFit;
  if (mode == FitMode::Unconstrained) return;
  LayoutSizes s = LayoutRebuilder::GetSizes(go, axis);
  rt->SetSizeWithCurrentAnchors(axis, mode == FitMode::MinSize ? s.min : s.preferred);
}

void Apply(GameObject* go, int axis) {
  Fit(go, axis);
  if (auto* g = Enabled<LayoutGroup>(go)) {
    if (auto* hv = detail::As<HorizontalOrVerticalLayoutGroup>(g)) LayoutHV(go, hv, axis);
    else if (auto* grid = detail::As<GridLayoutGroup>(g)) LayoutGrid(go, grid, axis);
  }
  // Goes on below objects without a group too, since a group may sit deeper. An inactive child
  // ends the walk for its whole subtree.
  for (GameObject* ch : go->children())
    if (ch->activeSelf() && !ch->IsDestroying()) Apply(ch, axis);
}

}  // namespace

// ---- components -------------------------------------------------------------------------------
void LayoutElement::Fields(FieldVisitor& v) {
  v("ignoreLayout", ignoreLayout)("minWidth", minWidth)("minHeight", minHeight)("preferredWidth", preferredWidth)(
      "preferredHeight", preferredHeight)("flexibleWidth", flexibleWidth)("flexibleHeight", flexibleHeight);
}

void LayoutGroup::Fields(FieldVisitor& v) { v("padding", padding)("childAlignment", childAlignment); }

void HorizontalOrVerticalLayoutGroup::Fields(FieldVisitor& v) {
  LayoutGroup::Fields(v);
  v("spacing", spacing)("childControlWidth", childControlWidth)("childControlHeight", childControlHeight)(
      "childForceExpandWidth", childForceExpandWidth)("childForceExpandHeight", childForceExpandHeight)(
      "reverseArrangement", reverseArrangement);
}

void GridLayoutGroup::Fields(FieldVisitor& v) {
  LayoutGroup::Fields(v);
  v("cellSize", cellSize)("spacing", spacing)("constraint", constraint)("constraintCount", constraintCount);
}

int GridLayoutGroup::Columns(int n, float width) const {
  if (n <= 0) return 1;
  switch (constraint) {
    case GridConstraint::FixedColumnCount:
      return std::max(1, constraintCount);
    case GridConstraint::FixedRowCount: {
      int rows = std::max(1, constraintCount);
      return std::max(1, (n + rows - 1) / rows);
    }
    case GridConstraint::Flexible:
      break;
  }
  // A row of cells has one gap fewer than cells, so one spacing is added to the width and each
  // cell costs a full step: width 320 without padding, cells of 100 and spacing 10 give 330 / 110
  // = 3. The small addend keeps a quotient just under a whole number from losing a column.
  float step = cellSize.x + spacing.x;
  float avail = width - padding.Horizontal() + spacing.x;
  int cols = step > 0 ? int(std::floor(avail / step + 1e-3f)) : n;
  return std::clamp(cols, 1, n);
}

// ---- rebuilding -------------------------------------------------------------------------------
LayoutSizes LayoutRebuilder::GetSizes(GameObject* go, int axis) {
  const uint64_t pass = (axis == 0 || axis == 1) ? g_pass[axis] : 0;
  RectTransform* memoOn = pass ? detail::Get<RectTransform>(go) : nullptr;
  if (memoOn && memoOn->layoutMemo[axis].pass == pass) return memoOn->layoutMemo[axis].sizes;
  LayoutSizes s;
  // On one object a group outranks a Text, and a Text an Image. Text and Image set only a
  // preferred size, so a group may shrink them to nothing unless a LayoutElement gives a minimum.
  if (auto* g = Enabled<LayoutGroup>(go)) {
    s = GroupSizes(go, g, axis);
  } else if (auto* t = Enabled<Text>(go)) {
    s.preferred = t->PreferredSize()[axis];
  } else if (auto* img = Enabled<Image>(go); img && !img->texture.empty()) {
    s.preferred = UiTextures::Size(img->texture)[axis];
  }
  // Negative values mean not set; a value of 0 does override what the content asked for.
  if (auto* le = Enabled<LayoutElement>(go)) {
    float mn = axis == 0 ? le->minWidth : le->minHeight;
    float pr = axis == 0 ? le->preferredWidth : le->preferredHeight;
    float fl = axis == 0 ? le->flexibleWidth : le->flexibleHeight;
    if (mn >= 0) s.min = mn;
    if (pr >= 0) s.preferred = pr;
    if (fl >= 0) s.flexible = fl;
  }
  // A minimum above the preferred size raises it: 80 and 50 become 80 and 80, which keeps the
  // interpolation in LayoutHV from running backwards.
  s.preferred = std::max(s.preferred, s.min);
  if (memoOn) memoOn->layoutMemo[axis] = {pass, s};
  return s;
}

void LayoutRebuilder::RebuildTree(GameObject* root, Vec2) {
  if (!root) return;
  // Width comes first because wrapped text and flexible grids need it to find their height.
  for (int axis = 0; axis < 2; ++axis) {
    const uint64_t outer = g_pass[axis];  // a rebuild from inside a rebuild starts its own pass
    g_pass[axis] = ++g_lastPass;
    Apply(root, axis);
    g_pass[axis] = outer;
  }
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rt) {
  if (rt) RebuildTree(rt->gameObject(), rt->Size());
}

REGISTER_COMPONENT(LayoutElement)
REGISTER_TYPE(LayoutGroup)
REGISTER_TYPE(HorizontalOrVerticalLayoutGroup)
REGISTER_COMPONENT(HorizontalLayoutGroup)
REGISTER_COMPONENT(VerticalLayoutGroup)
REGISTER_COMPONENT(GridLayoutGroup)
REGISTER_COMPONENT(ContentSizeFitter)

}  // namespace eng::ui

namespace eng {
// Takes one number for all four sides, an array in the order left, right, top, bottom, or an
// object, where keys that are absent or not numeric leave their side as it was.
void FieldCodec<ui::Padding>::Read(FieldVisitor&, const Json& j, ui::Padding& p) {
  if (j.is_number()) {
    float v = j.get<float>();
    p = {v, v, v, v};
  } else if (j.is_array()) {
    p.left = fieldjson::Num(j, 0, p.left);
    p.right = fieldjson::Num(j, 1, p.right);
    p.top = fieldjson::Num(j, 2, p.top);
    p.bottom = fieldjson::Num(j, 3, p.bottom);
  } else if (j.is_object()) {
    auto num = [&](const char* k, float& out) {
      if (auto it = j.find(k); it != j.end() && it->is_number()) out = it->get<float>();
    };
    num("left", p.left);
    num("right", p.right);
    num("top", p.top);
    num("bottom", p.bottom);
  }
}
Json FieldCodec<ui::Padding>::Write(FieldVisitor&, const ui::Padding& p) {
  return Json{{"left", p.left}, {"right", p.right}, {"top", p.top}, {"bottom", p.bottom}};
}
}  // namespace eng
