#pragma once
// Rectangles of the widget tree.
//
// Coordinates (as in the common game runtimes, so layouts read the same): canvas units, x to the
// right, y UP. anchorMin/anchorMax/pivot are fractions of the parent rectangle with (0, 0) its
// BOTTOM-LEFT corner and (1, 1) its top-right; anchoredPosition is the pivot's offset from the
// anchor reference point (+y moves up); the size is (anchorMax - anchorMin) * parent size +
// sizeDelta. A screen canvas spans the screen, with (0, 0) at its bottom-left; one canvas unit is
// Canvas::ScaleFactor() pixels. Screen rectangles (ScreenRect(), render::Rect, pointer
// positions) are pixels with a top-left origin, like the renderer and the input.
//
// The object's Transform also applies: localPosition (x, y) adds to anchoredPosition and
// localScale (x, y) scales the element and everything under it about its pivot, so position
// and scale tweens work on widgets. Rotation is ignored.
//
// An object without a RectTransform under a canvas takes its parent's rectangle (its own
// localPosition and localScale still apply, about the parent's pivot).
//
// In data: { "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
//   "anchoredPosition": [20, -20], "sizeDelta": [300, 80] }; "offsetMin"/"offsetMax" (the
// bottom-left and top-right corners relative to the anchors) may be given instead of
// anchoredPosition/sizeDelta: a panel stretched with a 20-unit margin is
//   "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [20, 20], "offsetMax": [-20, -20].
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"

namespace eng::ui {

class Canvas;

// p -> offset + scale * p
struct Affine2 {
  Vec2 scale{1, 1};
  Vec2 offset{0, 0};
  Vec2 Apply(Vec2 p) const { return offset + scale * p; }
  Affine2 Then(const Affine2& inner) const { return {scale * inner.scale, offset + scale * inner.offset}; }
};

// An element's rectangle in its own frame (origin at its pivot, y up, canvas units, before its
// Transform scale) and the mapping from that frame to its root canvas's units.
struct UiFrame {
  Vec2 min{0, 0}, max{0, 0};
  Affine2 toCanvas;
  Vec2 Size() const { return max - min; }
  // Corners in root canvas units (ordered even when a scale is negative).
  Vec2 CanvasMin() const;
  Vec2 CanvasMax() const;
  bool ContainsCanvasPoint(Vec2 p) const;
};

// What an element asks of a layout along one axis (see Layout.h).
struct LayoutSizes {
  float min = 0, preferred = 0, flexible = 0;
};

class RectTransform : public Component {
  TYPE_INFO(RectTransform, Component)
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  void Fields(FieldVisitor& v) override;

  // Pixels, top-left origin, with every Transform scale applied. For an element of a world-space
  // canvas: the screen box of its projected corners (empty when the renderer is not installed
  // or a corner is behind the camera).
  render::Rect ScreenRect() const;
  // Size in canvas units (before Transform scales).
  Vec2 Size() const;
  // The rectangle in the element's own frame (x, y = bottom-left corner relative to the pivot).
  render::Rect LocalRect() const;
  UiFrame Frame() const;
  // The topmost canvas above (or on) this object; null outside any canvas.
  Canvas* RootCanvas() const;
  // A screen point in this element's own frame (canvas units, y up, origin at the pivot). False
  // for world-space canvases or a degenerate scale.
  bool ScreenToLocal(Vec2 screenPx, Vec2& local) const;
  bool ContainsScreenPoint(Vec2 screenPx) const;

  Vec2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
  Vec2 offsetMax() const { return anchoredPosition + sizeDelta * (Vec2(1, 1) - pivot); }
  void SetOffsets(Vec2 offMin, Vec2 offMax);
  // Keeps the anchors; axis 0 = width, 1 = height.
  void SetSizeWithCurrentAnchors(int axis, float size);
  // Fill the parent: anchors (0,0)-(1,1), no offsets.
  void Stretch();

  // The layout's answer for this element during the pass that stamped it, per axis (kept here
  // so a layout pass needs no table of its own; see Layout.cpp).
  struct LayoutMemo {
    uint64_t pass = 0;
    LayoutSizes sizes;
  };
  mutable LayoutMemo layoutMemo[2];
};

namespace detail {
// GetComponent by the type's own run-time info: layout, hit tests and drawing ask for
// components of every element every frame, and dynamic_cast is the larger part of that cost.
template <class T>
T* Get(const GameObject* go) {
  const TypeInfo& want = T::StaticType();
  for (auto& c : go->components())
    if (!c->IsDestroying() && c->GetTypeInfo().IsA(want)) return static_cast<T*>(c.get());
  return nullptr;
}
template <class T>
T* As(Component* c) {
  return c && c->GetTypeInfo().IsA(T::StaticType()) ? static_cast<T*>(c) : nullptr;
}

// What a tree of widgets is drawn into.
struct RootInfo {
  GameObject* root = nullptr;  // the object of the root canvas; null outside any canvas (the screen)
  Canvas* canvas = nullptr;
  bool world = false;
  float scale = 1;             // pixels per canvas unit (screen canvases)
  Vec2 screen{0, 0};           // pixels
};
RootInfo FindRoot(const GameObject* go);
RootInfo RootOfCanvas(Canvas* canvas);
UiFrame RootFrame(const RootInfo& root);
UiFrame ChildFrame(const UiFrame& parent, const GameObject* child);
// Frame of any object under a root (walks up to it).
UiFrame FrameOf(const GameObject* go, const RootInfo& root);
// Root canvas units <-> screen pixels (screen canvases).
render::Rect CanvasToScreen(const RootInfo& root, Vec2 canvasMin, Vec2 canvasMax);
Vec2 ScreenToCanvas(const RootInfo& root, Vec2 px);
Vec2 CanvasToScreenPoint(const RootInfo& root, Vec2 p);
}  // namespace detail

}  // namespace eng::ui
