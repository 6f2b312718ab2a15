#include "game/characters/InteractWithCharacterLineBehaviour.h"

#include <algorithm>
#include <limits>

#include "engine/core/Time.h"
#include "game/characters/Character.h"
#include "game/characters/CharacterLine.h"
#include "game/characters/MovementBehaviours.h"

namespace game {
REGISTER_COMPONENT(InteractWithCharacterLineBehaviour)

void InteractWithCharacterLineBehaviour::OnStart(const BehaviourValue& value) {
  Restart(value);
  wandering_ = false;
  Behaviour::OnStart(value);
}

void InteractWithCharacterLineBehaviour::OnRepeat(const BehaviourValue& value) { Restart(value); }

void InteractWithCharacterLineBehaviour::Restart(const BehaviourValue& value) {
  if (auto* l = BehaviourArg<CharacterLine*>(value, nullptr)) line = l;
  // A place lost while the behaviour was not running is no place to go back to.
  if (current_ && !current_->IsCharacterInLine(OwnerCharacter())) current_.Reset();
  Forget();
}

void InteractWithCharacterLineBehaviour::OnStop() {
  Forget();
  Behaviour::OnStop();
}

void InteractWithCharacterLineBehaviour::OnUpdate() { StepInLine(QueueLine()); }

void InteractWithCharacterLineBehaviour::Forget() {
  place_.Reset();
  told_.Reset();
  standing_ = shortOfPoint_ = false;
  standingTime_ = halted_ = retry_ = 0;
}

MoveToTargetPointBehaviour* InteractWithCharacterLineBehaviour::Walk() {
  if (!walk_ && manager) walk_ = manager->Get<MoveToTargetPointBehaviour>();
  return walk_.Get();
}

void InteractWithCharacterLineBehaviour::WalkTo(eng::Transform* point) {
  Forget();
  place_ = point;
  StartWalk(point);
}

void InteractWithCharacterLineBehaviour::StartWalk(eng::Transform* point) {
  MoveToTargetPointBehaviour* walk = Walk();
  halted_ = 0;
  closest_ = std::numeric_limits<float>::infinity();
  if (!walk || !point) return;
  if (manager->IsBehaviourActive(walk) && !walk->IsRepeatable) manager->StopABehaviour(walk);
  manager->StartABehaviour(walk, BehaviourValue{point});
}

bool InteractWithCharacterLineBehaviour::HaltedNear(MoveToTargetPointBehaviour* walk, eng::Transform* point) {
  Character* c = OwnerCharacter();
  eng::Vec3 d = point->position() - transform()->position();
  d.y = 0;
  const float distance = glm::length(d);
  // Progress is getting closer; circling round someone who stands on the point is none.
  if (!c || !c->IsCanMove() || !walk->IsStillAwayFromTarget() || distance > kNear || distance < closest_ - 0.05f) {
    closest_ = std::min(closest_, distance);
    halted_ = 0;
    return false;
  }
  halted_ += eng::Time::deltaTime();
  return halted_ >= kPatience;
}

void InteractWithCharacterLineBehaviour::OnLineFull() {
  if (wandering_ || !manager) return;
  wandering_ = true;
  manager->StartABehaviour("RandomlyWalkAroundBehaviour");
}

void InteractWithCharacterLineBehaviour::LeaveLine() {
  if (Character* c = OwnerCharacter(); c && current_) current_->ACharacterLeavedFromLine(c);
  current_.Reset();
  Forget();
  KillSelf();
}

void InteractWithCharacterLineBehaviour::StepInLine(CharacterLine* queue) {
  Character* c = OwnerCharacter();
  if (!c || !manager) return;
  if (current_ && current_.Get() != queue) {
    current_->ACharacterLeavedFromLine(c);
    current_.Reset();
    Forget();
  }
  if (!queue) return;

  // 1. A place in the line.
  if (!queue->IsCharacterInLine(c)) {
    if (current_) {
      // Taken out of the line by someone else (served, sent away): nothing left to queue for.
      current_.Reset();
      KillSelf();
      return;
    }
    if (!queue->IsHaveEmptySpace()) {
      OnLineFull();
      return;
    }
    queue->ACharacterAssignedToLine(c);
    Forget();
    if (wandering_) {
      wandering_ = false;
      manager->StopABehaviour("RandomlyWalkAroundBehaviour");
    }
  }
  current_ = queue;

  // 2. The place moved (or is new): walk there.
  eng::Transform* place = queue->GetLinePointForCharacter(c, true);
  if (!place) return;  // the line has not laid out its points yet
  if (place != place_.Get()) {
    WalkTo(place);
    return;
  }
  MoveToTargetPointBehaviour* walk = Walk();
  if (!walk) return;
  if (standing_) {
    standingTime_ += eng::Time::deltaTime();
    if (shortOfPoint_) StepOntoPoint(walk, place);
    return;
  }

  // 3. Still walking, or a walk that ended short of the place.
  if (manager->IsBehaviourActive(walk)) {
    if (!HaltedNear(walk, place)) return;
    // 5. Someone stands on the point: this is as far as it gets for now.
    manager->StopABehaviour(walk);
    Arrive(queue, true);
    return;
  }
  if (walk->TargetPoint() != place || walk->IsStillAwayFromTarget()) {
    WalkTo(place);
    return;
  }

  // 4. Arrived.
  Arrive(queue, false);
}

void InteractWithCharacterLineBehaviour::Arrive(CharacterLine* queue, bool shortOfPoint) {
  Character* c = OwnerCharacter();
  queue->ACharacterJoinedToLine(c);
  if (!queue->IsCustomerStayingInCorrectPoint(c)) {
    queue->SetStayingPointCorrect(c);
    WalkTo(queue->GetLinePointForCharacter(c, true));
    return;
  }
  standing_ = true;
  shortOfPoint_ = shortOfPoint;
  retry_ = 0;
  if (told_.Get() == place_.Get()) return;
  told_ = place_;
  OnStandingAtPlace(queue->IsFirstCharacterInLine(c));
}

void InteractWithCharacterLineBehaviour::StepOntoPoint(MoveToTargetPointBehaviour* walk, eng::Transform* point) {
  if (manager->IsBehaviourActive(walk)) {
    if (HaltedNear(walk, point)) manager->StopABehaviour(walk);  // still taken: wait again
    return;
  }
  if (walk->TargetPoint() == point && !walk->IsStillAwayFromTarget()) {
    shortOfPoint_ = false;
    return;
  }
  retry_ += eng::Time::deltaTime();
  if (retry_ < kPatience) return;
  retry_ = 0;
  StartWalk(point);
}

}  // namespace game
