/*
 * Drives a delivery van through one round per call: placed at the arrive point, in to the park
 * point, a stay, out to the leave point and back to the start. Trigger starts the Round coroutine,
 * and IsAvailable stays false until the round ends or the component is disabled.
 */
#include "game/laptop/CargoCar.h"

#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace game {
REGISTER_COMPONENT(CargoCar)

void CargoCar::Fields(eng::FieldVisitor& v) {
  v("IsAvailable", IsAvailable)("animator", animator)("arrivePoint", arrivePoint)("parkPoint", parkPoint)(
      "leavePoint", leavePoint)("driveInDuration", driveInDuration)("stayDuration", stayDuration)(
      "driveOutDuration", driveOutDuration);
}

void CargoCar::Start() {
  // It waits out of sight until a delivery calls it.
  if (eng::Transform* a = arrivePoint.Get()) transform()->SetPositionAndRotation(a->position(), a->rotation());
}

void CargoCar::OnDisable() {
  // A round cut short (the level goes) leaves the van free for the next one.
  eng::tween::Tweens::Kill(transform());
  where_ = Where::Waiting;
  IsAvailable = true;
}

void CargoCar::Trigger() {
  // A call during a round is dropped, not queued.
  if (!IsAvailable) return;
  IsAvailable = false;
  ++rounds_;
  if (eng::Animator* a = animator.Get()) a->SetTrigger("Drive");
  eng::StartRoutine(this, Round());
}

const char* CargoCar::Stage() const {
  switch (where_) {
    case Where::Arriving: return "arriving";
    case Where::Parked: return "parked";
    case Where::Leaving: return "leaving";
    default: return "waiting";
  }
}

eng::Routine CargoCar::Round() {
  eng::Transform* t = transform();
  if (eng::Transform* a = arrivePoint.Get()) t->SetPositionAndRotation(a->position(), a->rotation());
  // Without a park point the drive in and the stay are both skipped.
  if (eng::Transform* park = parkPoint.Get()) {
    where_ = Where::Arriving;
    eng::tween::Move(t, park->position(), driveInDuration).SetEase(eng::tween::Ease::OutCubic);
    // The wait matches the length of the move, so the stage changes as the van arrives. With 3 s
    // in, 10 s parked and 3 s out, it is busy for 16 s.
    co_await eng::WaitSeconds(driveInDuration);
    where_ = Where::Parked;
    co_await eng::WaitSeconds(stayDuration);
  }
  if (eng::Transform* leave = leavePoint.Get()) {
    where_ = Where::Leaving;
    eng::tween::Move(t, leave->position(), driveOutDuration).SetEase(eng::tween::Ease::InCubic);
    co_await eng::WaitSeconds(driveOutDuration);
  }
  if (eng::Transform* a = arrivePoint.Get()) t->SetPositionAndRotation(a->position(), a->rotation());
  where_ = Where::Waiting;
  IsAvailable = true;
}

}  // namespace game
