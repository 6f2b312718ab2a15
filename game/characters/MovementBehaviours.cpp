/*
 * Moves characters over the navigation mesh: a walk to a given target, an aimless stroll that
 * alternates walking and idling, and a departure. The walk sends its target's position to the
 * agent at intervals, measures real progress to decide whether to show the walking animation, and
 * ends itself on arrival. The departure starts that walk towards the customer's leave point and
 * watches it through IsStillAwayFromTarget. Walk and stroll steer the same agent and animation
 * variable, and the departure widens the agent's stopping distance, which it must put back when it
 * stops.
 */
#include "game/characters/MovementBehaviours.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/tween/Tween.h"
#include "game/characters/Character.h"
#include "game/customers/Customer.h"

namespace game {
REGISTER_COMPONENT(MoveToTargetPointBehaviour)
REGISTER_COMPONENT(RandomlyWalkAroundBehaviour)
REGISTER_COMPONENT(LeaveFromBuildingBehaviour)

using eng::Vec3;

// ---- random points ----

namespace {
// Finds a mesh position within 1 unit of p; out is untouched when there is none.
bool Snap(const Vec3& p, Vec3& out) {
  eng::NavMeshHit hit;
  if (!eng::NavMesh::SamplePosition(p, &hit, 1.f, eng::NavMesh::AllAreas)) return false;
  out = hit.position;
  return true;
}
}  // namespace

// Makes up to 30 random tries inside the sphere. On failure result is the centre itself, which
// need not lie on the mesh, so callers must check the return value.
bool NavmeshExtensions::RandomPoint(const Vec3& center, float range, Vec3& result) {
  for (int i = 0; i < 30; ++i)
    if (Snap(center + eng::Random::InsideUnitSphere() * range, result)) return true;
  result = center;
  return false;
}

bool NavmeshExtensions::RandomPointNew(const Vec3& center, float range, Vec3& result, float minRange) {
  for (int pass = 0; pass < 10; ++pass) {
    const float t = pass * 0.1f;
    // The search widens from the centre: with range 15 and minRange 0 the radius is 0 on the first
    // pass, 1.5 on the second and 13.5 on the last. std::clamp needs minRange to be no greater
    // than twice range.
    const float radius = std::clamp(t * range, minRange, 2 * range);
    for (int i = 0; i < 10; ++i)
      if (Snap(center + eng::Random::InsideUnitSphere() * radius, result)) return true;
  }
  result = center;
  return false;
}

// ---- MoveToTargetPointBehaviour ----

void MoveToTargetPointBehaviour::Fields(eng::FieldVisitor& v) {
  Behaviour::Fields(v);
  v("destinationUpdateSpan", destinationUpdateSpan)("rotateAfterReachThePosition", rotateAfterReachThePosition)(
      "useDirectionForFinalRotating", useDirectionForFinalRotating)("rotateWhenStartToMovement",
                                                                    rotateWhenStartToMovement)(
      "checkDistanceWithoutHeightValue", checkDistanceWithoutHeightValue)("stoppingDistanceDivision",
                                                                          stoppingDistanceDivision);
}

bool MoveToTargetPointBehaviour::IsMoving() const {
  auto* c = OwnerCharacter();
  return c && c->IsMoving;
}
void MoveToTargetPointBehaviour::SetIsMoving(bool v) {
  if (auto* c = OwnerCharacter()) c->IsMoving = v;
}

bool MoveToTargetPointBehaviour::AwayFromTarget() const {
  if (!targetPoint) return false;
  Vec3 a = transform()->position(), b = targetPoint->position();
  if (checkDistanceWithoutHeightValue) a.y = b.y = 0;
  const float stopping = Agent() ? Agent()->stoppingDistance : 0.f;
  // A larger divisor demands a closer approach: stopping distance 1 with divisor 2 counts as away
  // beyond 0.5. The divisor must not be 0.
  return glm::distance(a, b) > stopping / stoppingDistanceDivision;
}

void MoveToTargetPointBehaviour::RefreshDestination() {
  auto* c = OwnerCharacter();
  // A character that may not move leaves its agent as it is; OnUpdate calls this again after each
  // span, so the walk can resume later.
  if (!c || !c->IsCanMove()) return;
  if (auto* a = Agent()) {
    a->isStopped = false;
    if (targetPoint) a->SetDestination(targetPoint->position());
  }
}

void MoveToTargetPointBehaviour::TurnTowardsTarget() {
  auto* a = Agent();
  if (!a || !targetPoint) return;
  eng::Transform* at = a->transform();
  // The agent must not steer the rotation while the tween turns it; the end of the tween hands it
  // back.
  a->updateRotation = false;
  eng::Quat end = targetPoint->rotation();
  if (useDirectionForFinalRotating) {
    Vec3 d = targetPoint->position() - at->position();
    d.y = 0;
    // Right on top of the target there is no direction to normalize, so the target's own rotation
    // is used.
    if (glm::length(d) > 1e-4f) end = eng::math::LookRotation(glm::normalize(d));
  }
  eng::Ref<eng::nav::NavMeshAgent> agentRef(a);
  eng::tween::Rotate(at, end, 0.54f).OnComplete([agentRef] {
    if (agentRef) agentRef->updateRotation = true;
  });
}

void MoveToTargetPointBehaviour::OnStart(const BehaviourValue& value) {
  destinationUpdateSpanTimeLeft = 0;
  targetPoint = BehaviourArg<eng::Transform*>(value, nullptr);
  if (targetPoint) {
    Vec3 p;
    // This moves the target transform itself onto the mesh, so everything else that uses it sees
    // the new position.
    if (NavmeshExtensions::RandomPointNew(targetPoint->position(), 15, p, 0)) targetPoint->SetPosition(p);
  }
  // A new walk starts from standing; a walker given a new target walks on as it was.
  if (!manager || !manager->IsBehaviourActive(this)) {
    trail_ = transform()->position();
    showsWalking_ = false;
    if (auto* h = Animation()) h->SetFloatVariable(kMovementInput, 0, 5);
  }
  isStillAwayFromTarget = AwayFromTarget();
  if (isStillAwayFromTarget) {
    RefreshDestination();
    SetIsMoving(true);
  }
  if (auto* a = Agent()) {
    // Ends a turn left over from an earlier walk. That turn may not have handed rotation back to
    // the agent, so the lines below settle it.
    eng::tween::Tweens::Kill(a->transform());
    if (rotateWhenStartToMovement) TurnTowardsTarget();
    else a->updateRotation = true;
  }
  Behaviour::OnStart(value);
}

void MoveToTargetPointBehaviour::OnUpdate() {
  if (!targetPoint) {
    KillSelf();
    return;
  }
  isStillAwayFromTarget = AwayFromTarget();
  if (isStillAwayFromTarget) {
    FollowHeadway();
    if (destinationUpdateSpanTimeLeft > 0) {
      destinationUpdateSpanTimeLeft -= eng::Time::deltaTime();
    } else {
      RefreshDestination();
      destinationUpdateSpanTimeLeft = destinationUpdateSpan;
    }
    return;
  }
  // The turn runs on the agent's transform, and OnStop does not kill it, so it goes on after the
  // behaviour has ended.
  if (rotateAfterReachThePosition) {
    if (auto* a = Agent()) {
      a->updateRotation = false;
      eng::tween::Tweens::Kill(a->transform());
      TurnTowardsTarget();
    }
  }
  KillSelf();
}

void MoveToTargetPointBehaviour::OnStop() {
  if (auto* a = Agent(); a && a->isOnNavMesh()) {
    a->ResetPath();
    a->isStopped = true;
  }
  showsWalking_ = false;
  if (auto* h = Animation()) h->SetFloatVariable(kMovementInput, 0, 5);
  SetIsMoving(false);
  Behaviour::OnStop();
}

// Drops the target without stopping the behaviour; if it is active, its next OnUpdate finds no
// target and ends it.
void MoveToTargetPointBehaviour::ResetVariables() {
  targetPoint.Reset();
  if (auto* a = Agent(); a && a->isOnNavMesh()) {
    a->ResetPath();
    a->isStopped = true;
  }
  showsWalking_ = false;
  if (auto* h = Animation()) h->SetFloatVariable(kMovementInput, 0, 5);
  SetIsMoving(false);
}

// Judges walking by ground gained, not by the agent's velocity. trail_ follows the walker with a
// delay of kHeadwayLag seconds, so in a steady walk the gap is speed times that delay, and
// dividing gives the speed back; jostling on the spot leaves little gap.
void MoveToTargetPointBehaviour::FollowHeadway() {
  const Vec3 at = transform()->position();
  Vec3 lag = at - trail_;
  lag.y = 0;
  if (glm::length(lag) > 2.f) {
    trail_ = at;  // put somewhere else: no step was taken
    lag = Vec3(0);
  } else {
    const float dt = eng::Time::deltaTime();
    trail_ += (at - trail_) * (1 - std::exp(-dt / kHeadwayLag));
    lag = at - trail_;
    lag.y = 0;
  }
  const float headway = glm::length(lag) / kHeadwayLag;
  auto* c = OwnerCharacter();
  auto* a = Agent();
  const bool going = c && c->IsCanMove() && a && !a->isStopped && a->hasPath() && !a->isHeldAtGate();
  // Headway must reach kWalkFrom to begin showing the walk, and kStandBelow to keep showing it.
  ShowWalking(going && headway >= (showsWalking_ ? kStandBelow : kWalkFrom));
}

void MoveToTargetPointBehaviour::ShowWalking(bool walking) {
  if (walking == showsWalking_) return;
  showsWalking_ = walking;
  if (auto* h = Animation()) h->SetFloatVariable(kMovementInput, walking ? 0.8f : 0.f, 5);
}

// ---- RandomlyWalkAroundBehaviour ----

void RandomlyWalkAroundBehaviour::Fields(eng::FieldVisitor& v) {
  Behaviour::Fields(v);
  v("walkAreaRange", walkAreaRange)("walkTimeRange", walkTimeRange)("idleTimeRange", idleTimeRange)(
      "movementCenterPoint", movementCenterPoint)("OnNewDestinationUpdated", OnNewDestinationUpdated);
}

void RandomlyWalkAroundBehaviour::OnStart(const BehaviourValue& value) {
  walkTimeLeft = eng::Random::Range(walkTimeRange.x, walkTimeRange.y);
  // The target is where the agent already stands, so a stroll that is not idling normally goes
  // idle on its first update.
  if (auto* a = Agent()) walkTargetPos = a->transform()->position();
  idleTimeLeft = eng::Random::Range(idleTimeRange.x, idleTimeRange.y);
  Behaviour::OnStart(value);
}

void RandomlyWalkAroundBehaviour::OnUpdate() {
  if (isInIdle) {
    if (idleTimeLeft > 0) idleTimeLeft -= eng::Time::deltaTime();
    else PickNewDestination();
    return;
  }
  auto* a = Agent();
  const float dist = glm::distance(transform()->position(), walkTargetPos);
  const float stopping = a ? a->stoppingDistance : 0.f;
  const float speed = a ? glm::length(a->velocity()) : 0.f;
  // Speed is ignored for the first quarter second so the agent can get going: from a walkTime of 4
  // it counts once walkTimeLeft is down to 3.75. After that, a speed of 0.5 or less ends the walk
  // early.
  if (walkTimeLeft > 0 && dist > stopping && (walkTime < walkTimeLeft + 0.25f || speed > 0.5f)) {
    walkTimeLeft -= eng::Time::deltaTime();
    return;
  }
  walkTimeLeft = 0;
  GoIdle();
}

void RandomlyWalkAroundBehaviour::PickNewDestination() {
  auto* a = Agent();
  if (!a || !a->IsActiveAndEnabled()) {
    KillSelf();
    return;
  }
  OnNewDestinationUpdated.Invoke();
  const Vec3 centre = movementCenterPoint ? movementCenterPoint->position() : a->transform()->position();
  if (!NavmeshExtensions::RandomPoint(centre, eng::Random::Range(walkAreaRange.x, walkAreaRange.y), walkTargetPos)) {
    GoIdle();
    return;
  }
  a->ResetPath();
  a->isStopped = true;
  walkTimeLeft = walkTime = eng::Random::Range(walkTimeRange.x, walkTimeRange.y);
  isInIdle = false;
  a->isStopped = false;
  a->SetDestination(walkTargetPos);
  if (auto* h = Animation()) h->SetFloatVariable(kMovementInput, 0.8f, 5);
}

void RandomlyWalkAroundBehaviour::GoIdle() {
  auto* a = Agent();
  if (!a || !a->IsActiveAndEnabled()) {
    KillSelf();
    return;
  }
  a->ResetPath();
  a->isStopped = true;
  if (auto* h = Animation()) h->SetFloatVariable(kMovementInput, 0, 5);
  walkTargetPos = a->transform()->position();
  idleTimeLeft = eng::Random::Range(idleTimeRange.x, idleTimeRange.y);
  isInIdle = true;
}

// ---- LeaveFromBuildingBehaviour ----

void LeaveFromBuildingBehaviour::OnStart(const BehaviourValue& value) {
  Behaviour::OnStart(value);
  if (!prepared_) {
    prepared_ = true;
    if (auto* c = OwnerCharacter()) customer = dynamic_cast<Customer*>(c);
    if (manager) moveToTargetPointBehaviour = manager->Get<MoveToTargetPointBehaviour>();
    passedTime = 0;
  }
  // Guarded so that a second start without a stop neither widens again nor saves the widened value
  // as the original: 0.5 becomes 2 and stays 2.
  if (auto* a = Agent(); a && !widened_) {
    widened_ = true;
    ownStoppingDistance_ = a->stoppingDistance;
    a->stoppingDistance *= 4;
  }
  if (!customer) return;
  customer->HideMarketBasket();
  if (manager && moveToTargetPointBehaviour)
    manager->StartABehaviour(moveToTargetPointBehaviour.Get(), BehaviourValue{customer->TargetLeavePoint()});
}

void LeaveFromBuildingBehaviour::OnUpdate() {
  const bool away = moveToTargetPointBehaviour && moveToTargetPointBehaviour->IsStillAwayFromTarget();
  if (away && passedTime < 8) {
    // Only time spent joined to a line counts towards the 8 seconds, so a customer who is in no
    // line may take as long as the walk needs.
    if (auto* c = OwnerCharacter(); c && c->IsJoinedAnyCharacterLine) passedTime += eng::Time::deltaTime();
    return;
  }
  // The customer's object goes at the end of the frame, so stopping afterwards is still safe.
  if (customer) customer->Leaved();
  KillSelf();
}

void LeaveFromBuildingBehaviour::OnStop() {
  if (auto* a = Agent(); a && widened_) a->stoppingDistance = ownStoppingDistance_;
  widened_ = false;
  Behaviour::OnStop();
}

}  // namespace game
