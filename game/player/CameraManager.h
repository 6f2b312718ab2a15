#pragma once
// The main camera's director and the game's use of it: the default virtual camera follows the
// player; short camera visits to other places are queued and played one after the other (fly to
// the target, hold, run a callback, come back).
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"

namespace eng {
class CameraBrain;
class VirtualCamera;
}  // namespace eng

namespace game {

class CameraManager : public eng::Component {
  TYPE_INFO(CameraManager, eng::Component)
 public:
  static constexpr float kVisitBlendSeconds = 1.0f;   // the time given to a blend
  static constexpr float kDestroyDelaySeconds = 1.1f;  // a left camera goes once the blend is over

  struct Transition {
    eng::Ref<eng::Transform> TransitionTarget;
    std::function<void()> TransitionCompleteAction;
    float TransitionDelay = 0;
  };

  eng::Ref<eng::CameraBrain> mainCameraBrain;
  eng::Ref<eng::VirtualCamera> defaultVirtualCamera;
  eng::Ref<eng::VirtualCamera> targetedVirtualCamera;  // copied for every visit
  eng::Ref<eng::VirtualCamera> _activeVirtualCamera;
  std::vector<Transition> _transitions;
  eng::Ref<eng::VirtualCamera> _activeTargetCamera;
  std::optional<Transition> _activeTransition;

  void Fields(eng::FieldVisitor& v) override;
  CameraManager* Initialize();

  void SetPlayerTarget(eng::Transform* target);
  bool IsPlayerTargeted() const;
  void ActivateVirtualCamera(eng::VirtualCamera* camera);
  void SetCameraTarget(eng::Transform* target);
  void RemoveCameraTarget(eng::Transform* target);
  void AddCameraTarget(eng::Transform* target, std::function<void()> onComplete, float actionDelay);
  void ShowNextTarget();
  // Looks the director up again; true when there is none.
  bool CheckForCameraBrain();

  // The real camera's transform (what the brain drives), or null.
  eng::Transform* MainCameraTransform() const;
  bool IsVisiting() const { return _activeTransition.has_value(); }

  // The game manager's camera manager, else any in the world.
  static CameraManager* Current();

 private:
  eng::VirtualCamera* SpawnTargetCamera(eng::Transform* target);
  eng::Routine VisitRoutine();
};

}  // namespace game
