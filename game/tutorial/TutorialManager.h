#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"

namespace game {

class Player;

// The guided first game. So far its start-up only: with `skip` the tutorial counts as
// completed at once; once it is completed, the shop's doors open at the start of every game (as
// the player would open them) and the manager switches itself off. The steps come later.
class TutorialManager : public eng::Component {
  TYPE_INFO(TutorialManager, eng::Component)
 public:
  bool skip = false;
  eng::Ref<Player> player;
  bool isCompleted = false;

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;

  bool IsCompleted() const { return isCompleted; }

 private:
  eng::Routine StartUp();
};

}  // namespace game
