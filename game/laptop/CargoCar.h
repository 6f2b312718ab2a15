#pragma once
// The delivery van. Trigger() sends it on one round when it is free: it drives up from
// `arrivePoint` to `parkPoint` by the shop, waits there while the boxes come out, then drives on
// to `leavePoint` and goes back to wait, out of sight, at `arrivePoint`. While it is on its
// round it is not available and further triggers do nothing. An animator on it, if any, gets the
// "Drive" trigger at the start of each round.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"

namespace eng {
class Animator;
}

namespace game {

class CargoCar : public eng::Component {
  TYPE_INFO(CargoCar, eng::Component)
 public:
  bool IsAvailable = true;
  eng::Ref<eng::Animator> animator;
  eng::Ref<eng::Transform> arrivePoint, parkPoint, leavePoint;
  float driveInDuration = 4.5f;
  float stayDuration = 7.f;
  float driveOutDuration = 4.f;

  void Fields(eng::FieldVisitor& v) override;
  void Start() override;
  void OnDisable() override;

  void Trigger();
  // Where in its round it is: "waiting", "arriving", "parked" or "leaving".
  const char* Stage() const;
  int Rounds() const { return rounds_; }

 private:
  eng::Routine Round();
  enum class Where { Waiting, Arriving, Parked, Leaving };
  Where where_ = Where::Waiting;
  int rounds_ = 0;
};

}  // namespace game
