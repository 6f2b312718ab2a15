/*
 * Moves an object between the world and a carrier's hold point. Held ties it to the point and
 * takes it out of physics; Dropped gives it back, either pushing its rigid body or hopping its
 * transform to the drop position. Both first kill running tweens, which would otherwise go on
 * moving it. The drop sound waits for the first collision or for the end of the hop.
 */
#include "game/interaction/HoldableObject.h"

#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"
#include "game/interaction/InteractionSounds.h"
#include "game/interaction/ObjectHoldPoint.h"

namespace game {
REGISTER_COMPONENT(HoldableObject)

void HoldableObject::Fields(eng::FieldVisitor& v) {
  v("holdPointID", holdPointID)("isThrowOptionEnable", isThrowOptionEnable)("_IsHeld", _IsHeld);
}

void HoldableObject::Awake() {
  if (!_collider) _collider = eng::Ref<eng::physics::Collider>(GetComponent<eng::physics::Collider>());
}

void HoldableObject::StopTweens() {
  eng::tween::Tweens::Kill(transform());
  eng::tween::Tweens::Kill(gameObject());
}

// Does nothing for an object without a collider, so callers need no check of their own.
void HoldableObject::SetColliderEnabled(bool on) {
  if (auto* c = _collider.Get()) c->SetEnabled(on);
}

void HoldableObject::Held(ObjectHoldPoint* point) {
  _IsHeld = true;
  awaitingLanding_ = false;
  gameObject()->SetActive(true);
  SetColliderEnabled(false);
  StopTweens();
  // The local pose is reset after parenting, so the object sits exactly on the point and takes its
  // scale from there. With a null point it stays where it is but still counts as held.
  if (point) {
    transform()->SetParent(point->transform(), false);
    transform()->SetLocalPosition(eng::Vec3(0));
    transform()->SetLocalRotation(eng::Quat(1, 0, 0, 0));
    transform()->SetLocalScale(eng::Vec3(1));
  }
  _currentHoldPoint = eng::Ref<ObjectHoldPoint>(point);
  if (auto* rb = GetComponent<eng::physics::Rigidbody>()) rb->SetKinematic(true);
}

void HoldableObject::Dropped(eng::Vec3 dropForward, eng::Vec3 dropPosition) {
  _IsHeld = false;
  gameObject()->SetActive(true);
  SetColliderEnabled(true);
  StopTweens();
  transform()->SetParent(nullptr, true);
  _currentHoldPoint.Reset();
  if (auto* rb = GetComponent<eng::physics::Rigidbody>()) {
    rb->SetKinematic(false);
    // The speed gained is 500 * step / mass: with a 0.02 s step and a 2 kg body, 5 m/s along a
    // unit dropForward. dropPosition plays no part in this branch.
    rb->AddForce(dropForward * kDropForce, eng::physics::ForceMode::Force);
    awaitingLanding_ = true;
  } else {
    // The callback runs half a second later, when the object may be gone, so it goes through a
    // reference rather than a bare this.
    eng::Ref<HoldableObject> self(this);
    eng::tween::Jump(transform(), dropPosition, kHopHeight, 1, kHopDuration).OnComplete([self] {
      if (self) sounds::PlayAt(sounds::kDrop, self->transform()->position());
    });
  }
}

void HoldableObject::OnCollisionEnter(eng::physics::Collision&) {
  // Bumps before a drop and bounces after the first landing stay silent.
  if (!awaitingLanding_) return;
  awaitingLanding_ = false;
  sounds::PlayAt(sounds::kDrop, transform()->position());
}

void HoldableObject::ReleaseSpecificHoldPoint() {
  gameObject()->SetActive(true);
  SetColliderEnabled(true);
}

void HoldableObject::Hide() {
  _currentHoldPoint.Reset();
  gameObject()->SetActive(false);
}

}  // namespace game
