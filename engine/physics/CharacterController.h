#pragma once
// The player's capsule: moved only by Move (collide and slide, climbs steps and slopes), never
// pushed by the simulation. It is a collider of its own (triggers report it, rays hit it;
// `isTrigger` does not apply). Its Transform follows every Move; setting the Transform teleports
// it. Disabled, it leaves the simulation and Move does nothing.
//
// The capsule stands upright whatever the object's rotation; `center` is local to the object
// (rotated by its yaw), so center (0, 0.9, 0) puts the feet of a 1.8 m capsule at the object.
#include "engine/core/Math.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng::physics {

class CharacterController : public Collider {
  TYPE_INFO(CharacterController, Collider)
 public:
  float radius = 0.3f;
  float height = 1.8f;  // total, hemispheres included
  // `center` (from Collider): the capsule's centre, local to the object.
  float stepOffset = 0.3f;
  float slopeLimit = 45;  // degrees
  float skinWidth = 0.02f;

  void Fields(FieldVisitor& v) override;
  ShapeDesc LocalShape() const override { return ShapeDesc::Capsule(radius, height, center); }

  // Moves by `delta` (world metres; gravity is the caller's), returns what it touched.
  CollisionFlags Move(const Vec3& delta);
  // Move by speed × frame time along the ground, with gravity of its own: the simple mover.
  bool SimpleMove(const Vec3& speed);
  bool isGrounded() const;
  CollisionFlags collisionFlags() const { return lastFlags_; }
  // Velocity of the last Move (its actual displacement over the frame time).
  Vec3 velocity() const { return velocity_; }
  // World-space centre of the capsule.
  Vec3 WorldCenter() const;

 private:
  friend class PhysicsSystem;
  friend struct SystemImpl;
  CollisionFlags lastFlags_ = CollisionFlags::None;
  Vec3 velocity_{0};
  float simpleFall_ = 0;
};

}  // namespace eng::physics

namespace eng {
using physics::CharacterController;
}  // namespace eng
