/*
 * Start records the object's scale and hooks four events of the Button beside it; the handlers
 * share `down_` and resize through ScaleTo. Without a Button nothing is hooked and the scale is
 * never touched.
 */
#include "game/ui/ButtonFeedback.h"

#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "game/interaction/InteractionSounds.h"

namespace game {
REGISTER_COMPONENT(ButtonFeedback)

void ButtonFeedback::Fields(eng::FieldVisitor& v) {
  v("isAnimated", isAnimated)("isScaleBigger", isScaleBigger)("hasClick", hasClick);
}

eng::Transform* ButtonFeedback::Target() const { return transform(); }

void ButtonFeedback::Start() {
  auto* button = GetComponent<eng::ui::Button>();
  if (!button) return;
  start_ = Target()->localScale();
  haveStart_ = true;
  eng::Ref<ButtonFeedback> self(this);
  downSub_ = button->onPointerDown.Subscribe([self] {
    if (!self) return;
    self->down_ = true;
    self->ScaleTo(self->isScaleBigger ? 1.1f : 0.9f);
  });
  upSub_ = button->onPointerUp.Subscribe([self] {
    // Whichever comes first after a press, release or exit, settles the scale; the other then
    // finds `down_` false and does nothing.
    if (!self || !self->down_) return;
    self->down_ = false;
    self->ScaleTo(1.f);
  });
  exitSub_ = button->onPointerExit.Subscribe([self] {
    if (!self || !self->down_) return;
    self->down_ = false;
    self->ScaleTo(1.f);
  });
  clickSub_ = button->onClick.Subscribe([self] {
    if (self && self->hasClick) sounds::PlayUi(sounds::kClick);
  });
}

void ButtonFeedback::ScaleTo(float factor) {
  if (!isAnimated || !haveStart_) return;
  eng::tween::Tweens::Kill(Target());
  // The factor applies to the recorded scale, not the current one, so repeated presses don't add
  // up: a start of 2 goes to 2.2 each time.
  eng::tween::Scale(Target(), start_ * factor, kDuration).SetUpdate(true);
}

void ButtonFeedback::OnDisable() {
  down_ = false;
  if (!haveStart_) return;
  eng::tween::Tweens::Kill(Target());
  Target()->SetLocalScale(start_);
}

void ButtonFeedback::OnDestroy() { eng::tween::Tweens::Kill(Target()); }

}  // namespace game
