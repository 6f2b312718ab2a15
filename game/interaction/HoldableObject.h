#pragma once
// Something a carrier can pick up: it sits at the carrier's hold point with the matching id,
// its collider off and its rigid body (if any) kinematic, until it is dropped.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace eng::physics {
class Collider;
class Rigidbody;
}  // namespace eng::physics

namespace game {

class ObjectHoldPoint;

class HoldableObject : public eng::Component {
  TYPE_INFO(HoldableObject, eng::Component)
 public:
  std::string holdPointID = "DefaultHoldPoint";
  eng::Ref<ObjectHoldPoint> _currentHoldPoint;
  // Taken from the object when the component is created; off while held.
  eng::Ref<eng::physics::Collider> _collider;
  // The HUD offers the drop button while it is carried.
  bool isThrowOptionEnable = true;
  bool _IsHeld = false;

  // The push a drop gives a rigid body, as a force over one physics step.
  static constexpr float kDropForce = 500.f;
  // Without a rigid body a drop is a hop to the drop position.
  static constexpr float kHopHeight = 0.5f;
  static constexpr float kHopDuration = 0.5f;

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  void OnCollisionEnter(eng::physics::Collision& collision) override;

  const std::string& HoldPointID() const { return holdPointID; }
  bool IsThrowOptionEnable() const { return isThrowOptionEnable; }
  bool IsHeld() const { return _IsHeld; }
  ObjectHoldPoint* CurrentHoldPoint() const { return _currentHoldPoint.Get(); }

  virtual void Held(ObjectHoldPoint* point);
  virtual void Dropped(eng::Vec3 dropForward, eng::Vec3 dropPosition);
  // Stops being carried where it is now (its parent stays): the carrier fitted it somewhere.
  virtual void ReleaseSpecificHoldPoint();
  virtual void Hide();

 private:
  void StopTweens();
  void SetColliderEnabled(bool on);
  // A thud when a dropped object first lands.
  bool awaitingLanding_ = false;
};

}  // namespace game
