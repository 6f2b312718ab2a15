#pragma once
// Aiming and using: every frame the ray through the screen centre finds the usable object within
// reach, outlines it and shows the interaction panel; while the interact input is held the
// interaction fires at once or after the object's delay, and is then dispatched by the kind of
// object (pick it up, open its pack, move its furniture ...).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace eng {
class Camera;
}

namespace game {

class Player;
class InteractableObject;
class InteractionUIManager;
class PlayerObjectHoldManager;

class PlayerInterarctionManager : public eng::Component {
  TYPE_INFO(PlayerInterarctionManager, eng::Component)
 public:
  eng::Ref<Player> _player;
  eng::Ref<InteractionUIManager> _uiManager;
  eng::Ref<eng::Camera> _camera;
  bool _isInteractPerforming = false;
  float maxInteractDistance = 3;
  eng::Ref<InteractableObject> _lastTargetedInteractableObject;
  eng::Ref<InteractableObject> _lastInteractedInteractableObject;
  float _passedTimeInSameInteractableObject = 0;

  void Fields(eng::FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  // After the input sources (-50) and the camera controllers, so it aims where the view is now.
  int ExecutionOrder() const override { return 20; }

  // The interact input went down: null is the key; a touch names what it landed on and counts
  // only when that is the crosshair's target.
  void InteractPerformStarted(InteractableObject* target);
  void InteractPerformStarted(eng::GameObject* touched);
  void InteractPerformFinished();
  void ResetInteract(bool hideUI);
  void DoInteract(InteractableObject* target);

  InteractableObject* LastInteractedInteractableObject() const { return _lastInteractedInteractableObject.Get(); }
  InteractableObject* LastTargetedInteractableObject() const { return _lastTargetedInteractableObject.Get(); }
  bool IsInteractPerforming() const { return _isInteractPerforming; }
  Player* GetPlayer() const { return _player.Get(); }
  PlayerObjectHoldManager* HoldManager() const;

  // One aiming step (Update runs it every frame).
  void Target(float deltaTime);

 private:
  // Finds the player, its hold manager, the HUD panel and the camera (at start: the frame never
  // searches the tree).
  void Bind();
  // The ray through the centre of the screen.
  bool AimRay(eng::Vec3& origin, eng::Vec3& dir) const;
  bool Passes(InteractableObject* target) const;
  void NothingTargeted();
  void SetCurrentShelf(InteractableObject* target);
  bool hooked_ = false;
  eng::Ref<PlayerObjectHoldManager> holdManager_;
};

}  // namespace game
