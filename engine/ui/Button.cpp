/*
 * Turns pointer events into hover and press flags, a tint on the target graphic and, for buttons,
 * events. ApplyTint works the colour out afresh from the flags and IsInteractable, so callers only
 * update state and call it. Button's overrides run the Selectable version first and then read the
 * flags it left to decide whether to raise their own event. Clicks come in apart from down and up,
 * and go through Press.
 */
#include "engine/ui/Button.h"

#include "engine/ui/Canvas.h"

namespace eng::ui {

// ---- selectable -------------------------------------------------------------------------------
void Selectable::Fields(FieldVisitor& v) {
  v("interactable", interactable)("targetGraphic", targetGraphic)("normalColor", normalColor)(
      "highlightedColor", highlightedColor)("pressedColor", pressedColor)("disabledColor", disabledColor);
}

void Selectable::Awake() { FindTarget(); }

void Selectable::FindTarget() {
  if (!targetGraphic) {
    if (auto* img = GetComponent<Image>()) targetGraphic = Ref<Graphic>(img);
    else if (auto* g = GetComponent<Graphic>()) targetGraphic = Ref<Graphic>(g);
  }
}

void Selectable::OnEnable() { ApplyTint(); }

// Without the reset, a widget disabled in mid-press would still report itself pressed and hovered.
void Selectable::OnDisable() {
  pressed_ = false;
  hovered_ = false;
  ApplyTint();
}

// Picks up changes that arrive without an event, such as a CanvasGroup above being switched or a
// colour field being written directly.
void Selectable::LateUpdate() { ApplyTint(); }

bool Selectable::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && CanvasGroup::InteractableAt(gameObject());
}

void Selectable::SetInteractable(bool on) {
  interactable = on;
  // Hover is kept, so enabling the widget again under a resting pointer highlights it at once.
  if (!on) pressed_ = false;
  ApplyTint();
}

void Selectable::ApplyTint() {
  if (!targetGraphic) FindTarget();  // the graphic may have been added after the widget
  Graphic* g = targetGraphic.Get();
  if (!g) return;
  // Disabled wins over the flags. A held press dragged off the widget shows normalColor, and
  // pressedColor again on return, because leaving does not clear pressed_.
  if (!IsInteractable()) g->tint = disabledColor;
  else if (pressed_ && hovered_) g->tint = pressedColor;
  else if (hovered_) g->tint = highlightedColor;
  else g->tint = normalColor;
}

void Selectable::OnPointerEnter(const PointerEventData&) {
  hovered_ = true;
  ApplyTint();
}

void Selectable::OnPointerExit(const PointerEventData&) {
  hovered_ = false;
  ApplyTint();
}

void Selectable::OnPointerDown(const PointerEventData& e) {
  if (!IsInteractable()) return;
  pressed_ = true;
  pressPointer_ = e.pointerId;
  ApplyTint();
}

void Selectable::OnPointerUp(const PointerEventData& e) {
  // Another finger lifting must not end the press held by pressPointer_.
  if (pressed_ && e.pointerId != pressPointer_) return;
  pressed_ = false;
  ApplyTint();
}

// ---- button -----------------------------------------------------------------------------------
void Button::Fields(FieldVisitor& v) {
  Selectable::Fields(v);
  v("onClick", onClickPersistent);
}

void Button::Press() {
  if (!IsInteractable()) return;
  // The persistent calls may destroy this button; self then tests false and the onClick member is
  // not touched.
  Ref<Button> self(this);
  onClickPersistent.Invoke();
  if (self) onClick();
}

void Button::OnPointerEnter(const PointerEventData& e) {
  Selectable::OnPointerEnter(e);
  // Hover is recorded even when the widget is not interactable, but only an interactable one
  // raises the event. Exit below has no such test, so a listener can see an exit without an enter.
  if (IsInteractable()) onPointerEnter();
}

void Button::OnPointerExit(const PointerEventData& e) {
  Selectable::OnPointerExit(e);
  onPointerExit();
}

void Button::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (pressed_) onPointerDown();
}

void Button::OnPointerUp(const PointerEventData& e) {
  // Taken before the base call clears it: the event is raised only when this release ended a
  // press, not for a stray release or another pointer's.
  bool was = pressed_;
  Selectable::OnPointerUp(e);
  if (was && !pressed_) onPointerUp();
}

void Button::OnPointerClick(const PointerEventData&) { Press(); }

REGISTER_TYPE(Selectable)
REGISTER_COMPONENT(Button)

}  // namespace eng::ui
