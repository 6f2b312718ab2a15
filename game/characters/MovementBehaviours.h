#pragma once
// Walking over the navigation mesh: to a point, around a centre, and out of the building.
#include "engine/core/Math.h"
#include "game/characters/Behaviour.h"

namespace game {

class Customer;

// Random points on the navigation mesh near a centre.
struct NavmeshExtensions {
  // Up to 30 tries inside a sphere of `range`, each snapped to the mesh within 1 unit.
  static bool RandomPoint(const eng::Vec3& center, float range, eng::Vec3& result);
  static bool RandomPointRanged(const eng::Vec3& center, float range, eng::Vec3& result) {
    return RandomPoint(center, range, result);
  }
  // Ten widening passes of ten tries, from minRange out to range (minRange 0: the centre first).
  static bool RandomPointNew(const eng::Vec3& center, float range, eng::Vec3& result, float minRange = 0);
};

constexpr const char* kMovementInput = "MovementInput";

// Walks to a transform and ends itself within stopping distance / stoppingDistanceDivision.
// The walk cycle ("MovementInput" 0.8, or 0 to stand) follows how the person really gets on,
// not the walk's own state: someone held at closed doors, or pressed into a crowd that does
// not give way, stands (idle) until it makes headway again.
class MoveToTargetPointBehaviour : public Behaviour {
  TYPE_INFO(MoveToTargetPointBehaviour, Behaviour)
 public:
  float destinationUpdateSpan = 0.5f;
  eng::Ref<eng::Transform> targetPoint;
  float destinationUpdateSpanTimeLeft = 0;
  bool rotateAfterReachThePosition = false;
  bool useDirectionForFinalRotating = false;
  bool rotateWhenStartToMovement = false;
  bool checkDistanceWithoutHeightValue = true;
  bool isStillAwayFromTarget = false;
  float stoppingDistanceDivision = 3;

  void Fields(eng::FieldVisitor& v) override;
  // value: the target Transform*.
  void OnStart(const BehaviourValue& value) override;
  void OnRepeat(const BehaviourValue& value) override { OnStart(value); }
  void OnUpdate() override;
  void OnStop() override;

  eng::Transform* TargetPoint() const { return targetPoint.Get(); }
  bool IsMoving() const;
  void SetIsMoving(bool v);
  bool IsStillAwayFromTarget() const { return !targetPoint || isStillAwayFromTarget; }
  void ResetVariables();
  // The walk cycle is shown (the person makes headway).
  bool ShowsWalking() const { return showsWalking_; }

  // Headway: the distance from the person to a trail that follows it with this lag (s), over
  // the lag, is its speed over the ground, blind to jostling on the spot. It walks from
  // kWalkFrom m/s on and stands again below kStandBelow.
  static constexpr float kHeadwayLag = 0.25f;
  static constexpr float kWalkFrom = 0.2f;
  static constexpr float kStandBelow = 0.1f;

 private:
  bool AwayFromTarget() const;
  void RefreshDestination();
  void TurnTowardsTarget();
  // Shows the walk cycle while the person makes headway, the idle stand otherwise.
  void FollowHeadway();
  void ShowWalking(bool walking);

  bool showsWalking_ = false;
  eng::Vec3 trail_{0};
};

class RandomlyWalkAroundBehaviour : public Behaviour {
  TYPE_INFO(RandomlyWalkAroundBehaviour, Behaviour)
 public:
  eng::Vec2 walkAreaRange{3, 7};
  eng::Vec2 walkTimeRange{2, 4};
  float walkTimeLeft = 0;
  float walkTime = 0;
  eng::Vec3 walkTargetPos{0};
  eng::Vec2 idleTimeRange{1, 2};
  float idleTimeLeft = 0;
  bool isInIdle = true;
  eng::Ref<eng::Transform> movementCenterPoint;
  eng::PersistentEvent OnNewDestinationUpdated;

  void Fields(eng::FieldVisitor& v) override;
  void OnStart(const BehaviourValue& value) override;
  void OnUpdate() override;
  void SetMovementCenterPoint(eng::Transform* point) { movementCenterPoint = point; }
  void MultiplierWalkTimeRange(float value) { walkTimeRange *= value; }

 private:
  void PickNewDestination();
  void GoIdle();
};

// A customer's walk to its street end, where it is removed (a former shopper after at most 8 s
// of walking). While it runs the agent stops four times as far from its points as its own
// stopping distance; once it is stopped or replaced (the passer-by called into the shop) the
// agent stops at its own distance again, so it stands on its line places.
class LeaveFromBuildingBehaviour : public Behaviour {
  TYPE_INFO(LeaveFromBuildingBehaviour, Behaviour)
 public:
  eng::Ref<Customer> customer;
  eng::Ref<MoveToTargetPointBehaviour> moveToTargetPointBehaviour;
  float passedTime = 0;

  void OnStart(const BehaviourValue& value) override;
  void OnUpdate() override;
  void OnStop() override;

 private:
  bool prepared_ = false;
  // While it runs the agent stops four times as far from its points (set once per run, never
  // compounded); stopping or being replaced gives the agent its own distance back.
  bool widened_ = false;
  float ownStoppingDistance_ = 0;
};

}  // namespace game
