#pragma once
// Pressable widgets. Selectable holds what buttons, sliders and input fields share: the
// interactable switch (also off under a CanvasGroup that is not interactable), the pointer
// state and the colour tint of its target graphic.
#include "engine/core/Event.h"
#include "engine/core/PersistentEvent.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace eng::ui {

class Selectable : public Component, public IPointerHandler {
  TYPE_INFO(Selectable, Component)
 public:
  bool interactable = true;
  // Tinted by state; defaults to the Image on this object (or any graphic on it).
  Ref<Graphic> targetGraphic;
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  // interactable, active and enabled, and every CanvasGroup above allows it.
  bool IsInteractable() const;
  bool IsPressed() const { return pressed_; }
  bool IsHovered() const { return hovered_; }
  void SetInteractable(bool on);

  void OnPointerEnter(const PointerEventData&) override;
  void OnPointerExit(const PointerEventData&) override;
  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override;

 protected:
  void ApplyTint();
  void FindTarget();
  bool pressed_ = false;
  bool hovered_ = false;
  int64_t pressPointer_ = 0;
};

// Clicks: a pointer (mouse, finger or PressByPath) going down and up on the button while it is
// interactable. Data wires calls with "onClick": [ ...calls ] (see PersistentEvent.h); they run
// before the code listeners of onClick.
class Button : public Selectable {
  TYPE_INFO(Button, Selectable)
 public:
  Event<> onClick;
  Event<> onPointerDown, onPointerUp, onPointerEnter, onPointerExit;
  PersistentEvent onClickPersistent;

  void Fields(FieldVisitor& v) override;
  // As a click would (does nothing when not interactable).
  void Press();

  void OnPointerEnter(const PointerEventData&) override;
  void OnPointerExit(const PointerEventData&) override;
  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override;
  void OnPointerClick(const PointerEventData&) override;
};

}  // namespace eng::ui
