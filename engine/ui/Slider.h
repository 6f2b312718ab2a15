#pragma once
// A value between minValue and maxValue, set by pressing or dragging along it.
// fillRect (optional) is anchored from the start to the value; handleRect (optional) sits at the
// value. The pointer maps onto the handle's parent rectangle (else the fill's parent, else the
// slider itself). In data: "value", "minValue", "maxValue", "wholeNumbers", "direction",
// "fillRect": "Fill Area/Fill", "handleRect": "Handle Slide Area/Handle", "onValueChanged": [calls]
// (calls without an "arg" receive the value).
#include "engine/ui/Button.h"

namespace eng::ui {

class Slider : public Selectable {
  TYPE_INFO(Slider, Selectable)
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;

  // Fired whenever the value changes (dragging or SetValue), not by SetValueWithoutNotify.
  Event<float> onValueChanged;
  PersistentEvent onValueChangedPersistent;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnLoaded() override;

  float Value() const { return value_; }
  // Clamped to the range (and rounded with wholeNumbers); notifies when it differs.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float NormalizedValue() const;
  void SetNormalizedValue(float t);
  // New range; the value is clamped into it (notifying if that changes it).
  void SetRange(float min, float max);
  // Places the fill and the handle for the current value (done on every change).
  void UpdateVisuals();

  bool WantsDrag() const override { return true; }
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;

 private:
  float Clean(float v) const;
  void Set(float v, bool notify);
  void SetFromPointer(Vec2 screenPos);
  float value_ = 0;
};

}  // namespace eng::ui
