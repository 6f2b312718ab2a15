/*
 * Keeps one number within a range and shows it through the anchors of the fill and the handle. A
 * pointer position becomes a fraction of the track, then a value, and passes through Set(), which
 * cleans it, updates the visuals and raises the events only on a change. Awake() and OnLoaded()
 * clean the stored value directly, without events.
 */
#include "engine/ui/Slider.h"

#include <cmath>

namespace eng::ui {

void Slider::Fields(FieldVisitor& v) {
  Selectable::Fields(v);
  v("minValue", minValue)("maxValue", maxValue)("wholeNumbers", wholeNumbers)("value", value_)(
      "direction", direction)("fillRect", fillRect)("handleRect", handleRect)("onValueChanged",
                                                                              onValueChangedPersistent);
}

void Slider::Awake() {
  // Chosen before the base class's Awake() so that it already sees the handle's image.
  if (!targetGraphic && handleRect) {
    if (auto* img = handleRect->GetComponent<Image>()) targetGraphic = Ref<Graphic>(img);
  }
  Selectable::Awake();
  value_ = Clean(value_);
  UpdateVisuals();
}

void Slider::OnLoaded() {
  value_ = Clean(value_);
  UpdateVisuals();
}

float Slider::Clean(float v) const {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // NaN must not reach the comparison in Set(): it never equals itself, so each call would count
  // as a change.
  if (!std::isfinite(v)) v = lo;
  v = math::Clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::Set(float v, bool notify) {
  v = Clean(v);
  // An equal value still needs new visuals because SetRange() can move its fraction: 1 is the end
  // of 0 to 1 but the middle of 0 to 2.
  if (v == value_) {
    UpdateVisuals();
    return;
  }
  value_ = v;
  UpdateVisuals();
  if (!notify) return;
  // A persistent call may destroy this slider, so the reference is tested before the member event
  // is used.
  Ref<Slider> self(this);
  onValueChangedPersistent.Invoke(Json(v));
  if (self) onValueChanged(v);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::NormalizedValue() const {
  if (maxValue == minValue) return 0;
  return math::Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * math::Clamp01(t)); }

void Slider::SetRange(float min, float max) {
  minValue = min;
  maxValue = max;
  SetValue(value_);
}

void Slider::UpdateVisuals() {
  float t = NormalizedValue();
  bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  int axis = (direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft) ? 0 : 1;
  if (RectTransform* fill = fillRect.Get()) {
    Vec2 mn(0, 0), mx(1, 1);
    // Reversed, the fill grows from the far end: t = 0.25 spans 0.75 to 1.
    if (reverse) mn[axis] = 1 - t;
    else mx[axis] = t;
    fill->anchorMin = mn;
    fill->anchorMax = mx;
  }
  if (RectTransform* h = handleRect.Get()) {
    Vec2 mn(0, 0), mx(1, 1);
    mn[axis] = mx[axis] = reverse ? 1 - t : t;
    h->anchorMin = mn;
    h->anchorMax = mx;
  }
}

void Slider::SetFromPointer(Vec2 screenPos) {
  GameObject* area = gameObject();
  // The parent serves as the track because the handle itself moves with the value.
  if (RectTransform* h = handleRect.Get(); h && h->gameObject()->parent()) area = h->gameObject()->parent();
  else if (RectTransform* f = fillRect.Get(); f && f->gameObject()->parent()) area = f->gameObject()->parent();
  detail::RootInfo root = detail::FindRoot(area);
  if (root.world) return;
  UiFrame fr = detail::FrameOf(area, root);
  Vec2 c = detail::ScreenToCanvas(root, screenPos);
  Vec2 a = fr.CanvasMin(), b = fr.CanvasMax();
  int axis = (direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft) ? 0 : 1;
  float len = b[axis] - a[axis];
  if (len <= 0) return;
  // On a track from 100 to 300, a point at 150 gives 0.25, or 0.75 when reversed.
  float t = math::Clamp01((c[axis] - a[axis]) / len);
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1 - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

REGISTER_COMPONENT(Slider)

}  // namespace eng::ui
