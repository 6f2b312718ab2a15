/*
 * Moves the capsule through the simulation and writes the resulting position back to the
 * Transform, keeping the contact flags and the displacement actually achieved as a velocity.
 * SimpleMove feeds Move with ground speed plus a fall speed of its own. Ground checks read the
 * stored flags, so they answer for the last Move made while enabled.
 */
#include "engine/physics/CharacterController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/SystemImpl.h"

namespace eng::physics {

REGISTER_COMPONENT(CharacterController)

void CharacterController::Fields(FieldVisitor& v) {
  v("radius", radius)("height", height)("center", center)("stepOffset", stepOffset)("slopeLimit", slopeLimit)(
      "skinWidth", skinWidth);
}

Vec3 CharacterController::WorldCenter() const {
  const Transform* t = transform();
  return t->position() + t->rotation() * (center * t->lossyScale());
}

CollisionFlags CharacterController::Move(const Vec3& delta) {
  if (!IsActiveAndEnabled()) return CollisionFlags::None;
  Transform* t = transform();
  Vec3 before = t->position();
  auto& S = SystemImpl::Get();
  Group* g = nullptr;
  if (S.Installed()) {
    S.Flush();
    g = S.GroupOfKey(this);
  }
  if (!g || g->body == kNoBody) {
    // No simulation: nothing to collide with.
    t->SetPosition(before + delta);
    lastFlags_ = CollisionFlags::None;
  } else {
    S.SyncPose(*g);
    lastFlags_ = S.sim->Move(g->body, delta);
    Vec3 c = S.sim->GetPosition(g->body);
    // Undoes WorldCenter: a body centre at y 0.9 with center (0, 0.9, 0) puts an unturned,
    // unscaled object at y 0.
    t->SetPosition(c - t->rotation() * (center * t->lossyScale()));
    PoseOf(*gameObject(), g->pos, g->rot);
  }
  float dt = Time::deltaTime();
  velocity_ = dt > 0 ? (t->position() - before) / dt : Vec3(0);
  return lastFlags_;
}

bool CharacterController::SimpleMove(const Vec3& speed) {
  float dt = Time::deltaTime();
  // Landing clears the fall speed, but gravity is added again right after, so a grounded step
  // still presses down and can touch the floor.
  if (isGrounded()) simpleFall_ = 0;
  simpleFall_ += Physics::gravity().y * dt;
  Move(Vec3(speed.x, 0, speed.z) * dt + Vec3(0, simpleFall_ * dt, 0));
  return isGrounded();
}

bool CharacterController::isGrounded() const { return Has(lastFlags_, CollisionFlags::Below); }

}  // namespace eng::physics
