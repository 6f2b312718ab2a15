#pragma once
// Queueing in a CharacterLine: the one way a person takes a place in a line, walks to it and
// stands there. The shop's line behaviours (a shelf spot's line, the checkout line, a sink's or
// a service counter's line) derive from it: they name the line to queue in and say what
// happens once someone stands on its place.
//
// Every frame, against the line QueueLine() names (switching lines leaves the old one):
//  1. Not in the line: take a place when there is one; otherwise OnLineFull() (by default it
//     wanders, once, until a place frees up; taking a place ends the wandering).
//  2. Its place is the point of its index among the assigned. That place moves whenever the
//     line is re-ranked (someone who came later arrived earlier, someone ahead left); the walk
//     then heads for the new point at once, whether it was walking or standing. No one stops on
//     a point that is not its own place, and each place has one walker, so a line never jams.
//  3. A walk that ended away from its place (something else stopped it) is started again.
//  4. Arrived: it joins the line. When its place matches its arrival order it stands there and
//     OnStandingAtPlace(first) runs once for that place; otherwise it takes the place of its
//     arrival order (the line re-ranks) and walks on.
//  5. Someone else standing on its point (a stranger, a leaver who has not moved off yet) does
//     not hold the line up: a walker within kNear of its point that has come no closer for
//     kPatience seconds counts as arrived and stands where it is (IsShortOfPoint), and steps
//     onto its point once the way clears (it tries again every kPatience seconds). A character
//     that may not move never counts as held up.
// LeaveLine() takes it out of the line and ends the behaviour; the people behind walk up by
// themselves (rule 2), so a line needs to restart no one.
//
// Started with a CharacterLine* (kept when a later start gives none). Repeatable: started again
// it looks at its place afresh. Stopping it keeps its place in the line.
#include "game/characters/Behaviour.h"

namespace game {

class CharacterLine;
class MoveToTargetPointBehaviour;

class InteractWithCharacterLineBehaviour : public Behaviour {
  TYPE_INFO(InteractWithCharacterLineBehaviour, Behaviour)
 public:
  eng::Ref<CharacterLine> line;

  static constexpr float kNear = 1.5f;      // metres from its point
  static constexpr float kPatience = 1.5f;  // seconds

  InteractWithCharacterLineBehaviour() { IsRepeatable = true; }
  void OnStart(const BehaviourValue& value) override;
  void OnRepeat(const BehaviourValue& value) override;
  void OnUpdate() override;
  void OnStop() override;

  // Out of the line it queues in (if any), and the behaviour ends.
  void LeaveLine();

  // The line it holds a place in (null when none).
  CharacterLine* CurrentLine() const { return current_.Get(); }
  // Arrived and standing on its place (IsShortOfPoint: next to its point, which is taken).
  bool IsStandingAtPlace() const { return standing_; }
  bool IsShortOfPoint() const { return standing_ && shortOfPoint_; }
  // Seconds of game time it has stood on its current place (0 while walking).
  float StandingTime() const { return standingTime_; }
  // The point it walks to or stands on; null before it has a place.
  eng::Transform* Place() const { return place_.Get(); }

 protected:
  // The line to queue in this frame: the one it was started with. Null: nothing happens.
  virtual CharacterLine* QueueLine() const { return line.Get(); }
  // Not in the line and the line has no free place.
  virtual void OnLineFull();
  // It came to stand on its place; `first` when it is the one the spot serves next.
  virtual void OnStandingAtPlace(bool first) { (void)first; }
  // One step of the protocol in `queue` (OnUpdate runs it with QueueLine()); derived behaviours
  // that do something first (walk into the shop, pick a spot) call it from their own OnUpdate.
  void StepInLine(CharacterLine* queue);

 private:
  void Restart(const BehaviourValue& value);
  void WalkTo(eng::Transform* point);
  void StartWalk(eng::Transform* point);
  void Forget();
  MoveToTargetPointBehaviour* Walk();
  // The running walk has come no closer to the point, near it, for kPatience seconds (counted
  // here, frame by frame).
  bool HaltedNear(MoveToTargetPointBehaviour* walk, eng::Transform* point);
  void Arrive(CharacterLine* queue, bool shortOfPoint);
  void StepOntoPoint(MoveToTargetPointBehaviour* walk, eng::Transform* point);

  eng::Ref<CharacterLine> current_;
  eng::Ref<eng::Transform> place_;
  eng::Ref<eng::Transform> told_;  // the place OnStandingAtPlace last ran for
  eng::Ref<MoveToTargetPointBehaviour> walk_;
  bool standing_ = false;
  bool shortOfPoint_ = false;
  bool wandering_ = false;
  float standingTime_ = 0;
  float halted_ = 0;   // seconds the walk has come no closer, near its point
  float closest_ = 0;  // the walk's closest approach to its point so far
  float retry_ = 0;   // seconds since it last tried to step onto its point
};

}  // namespace game
