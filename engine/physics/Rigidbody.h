#pragma once
// A rigid body: makes its object's colliders (its own and its children's) one moving body.
// Dynamic bodies are moved by the simulation and write their pose back to the Transform each
// physics step; kinematic ones follow their Transform (parent them to a hold point and they
// come along) and push dynamic bodies out of the way.
//
// Fields may be written directly (rb->isKinematic = true) or through the setters; either way
// the change reaches the simulation at once when the body exists, else when it is made.
// Setting the Transform of a dynamic body teleports it.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng::physics {

class Rigidbody : public Component {
  TYPE_INFO(Rigidbody, Component)
 public:
  float mass = 1;
  bool isKinematic = false;
  bool useGravity = true;
  float drag = 0;  // air resistance: with drag d, velocity falls by a factor e^-d a second
  float angularDrag = 0.05f;
  bool freezeRotation = false;  // keeps the body upright (no angular motion)

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnTransformParentChanged() override;

  // Linear velocity (m/s) of the body; zero for kinematic ones that did not move.
  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angularVelocity() const;  // rad/s
  void SetAngularVelocity(const Vec3& w);

  // Force: for the next physics step; Impulse and VelocityChange: at once. Ignored while
  // kinematic. Applied on the next step when the body is not made yet.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  // Kinematic bodies: move there during the next step (pushing what is in the way).
  // Dynamic bodies: a teleport. The Transform follows at once.
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);

  void SetKinematic(bool on);
  void SetUseGravity(bool on);
  void SetMass(float m);
  void SetDrag(float linear, float angular);
  void SetFreezeRotation(bool on);

  bool IsSleeping() const;
  void WakeUp();
  // Position and rotation of the body in the simulation (the Transform once synced).
  Vec3 position() const;
  Quat rotation() const;

  BodyId bodyId() const { return body_; }

 private:
  friend class PhysicsSystem;
  friend struct SystemImpl;
  BodyId body_ = kNoBody;
  // What the body was last given, to notice direct field writes.
  float appliedMass_ = -1;
  int appliedKinematic_ = -1;
  int appliedGravity_ = -1;
  float appliedDrag_ = -1, appliedAngularDrag_ = -1;
  int appliedFreeze_ = -1;
  // Forces asked for before the body existed.
  struct PendingForce {
    Vec3 value;
    ForceMode mode;
    bool torque;
  };
  std::vector<PendingForce> pending_;
};

}  // namespace eng::physics

namespace eng {
using physics::Rigidbody;
}  // namespace eng
