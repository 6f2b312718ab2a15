#pragma once
// A scroll view: content moves inside viewport (default: this object), which clips it (drawing
// and the pointer) like a RectMask2D; a viewport that is not this object or a direct child of
// it needs a mask of its own.
// Drag anywhere on it (a press on a button inside becomes a scroll once the pointer moves past
// a small threshold, and the button is not clicked) or turn the mouse wheel over it.
// normalizedPosition: x 0 = left edge shown, 1 = right edge; y 1 = top shown, 0 = bottom.
// With Clamped movement the content never leaves the viewport's edges; content smaller than the
// viewport sits at its top (vertical) or left (horizontal).
#include "engine/core/Event.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"

namespace eng::ui {

class ScrollRect : public Component, public IPointerHandler {
  TYPE_INFO(ScrollRect, Component)
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = false;
  bool vertical = true;
  MovementType movementType = MovementType::Clamped;
  float scrollSensitivity = 60;  // canvas units per wheel notch

  Event<Vec2> onValueChanged;

  void Fields(FieldVisitor& v) override;

  Vec2 NormalizedPosition() const;
  void SetNormalizedPosition(Vec2 p);
  float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
  void SetVerticalNormalizedPosition(float y);
  float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float x);
  // Moves the content by a distance in canvas units of the viewport (y up), clamped.
  void ScrollBy(Vec2 delta);
  // The object that clips the content.
  GameObject* ViewportObject() const;

  bool WantsDrag() const override { return true; }
  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  bool OnScroll(const PointerEventData& e, float amount) override;

 private:
  bool Bounds(Vec2& viewMin, Vec2& viewMax, Vec2& contentMin, Vec2& contentMax, Vec2& unitsPerCanvas) const;
  void MoveContent(Vec2 canvasDelta);
  void Clamp();
};

}  // namespace eng::ui
