#pragma once
// The person the player steers, in first person: a character with the player's sub-managers and
// the one set of input values both control sets (keyboard and mouse, touch) write into.
#include <functional>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/characters/Character.h"

namespace eng {
namespace input {
class InputState;
}
namespace physics {
class CharacterController;
}
namespace ui {
class JoystickWidget;
}
}  // namespace eng

namespace game {

class DesktopPlayerInputManager;
class MobilePlayerInputManager;

// What the interaction and carrying code plugs into the player: the input sources call the first
// three, IsCanMove the fourth, the state dump the last two. Any of them may be empty.
struct PlayerInteractionHooks {
  std::function<void(eng::GameObject* target)> interactPerformStarted;  // null target: the key
  std::function<void()> interactPerformFinished;
  std::function<void()> dropPerformed;
  std::function<void(bool visible)> setCrosshairVisible;
  std::function<eng::GameObject*()> aimedObject;
  std::function<eng::GameObject*()> holdingObject;
};

class Player : public Character {
  TYPE_INFO(Player, Character)
 public:
  eng::Ref<eng::physics::CharacterController> _characterController;
  // The sub-managers (their components come with the interaction, pack, furniture and cleaning
  // code). Unset in data, each is the first component on the descendant named like the field.
  eng::Ref<eng::Component> PlayerInterarctionManager;
  eng::Ref<eng::Component> PlayerObjectHoldManager;
  eng::Ref<eng::Component> PlayerProductsPackManager;
  eng::Ref<eng::Component> PlayerFurniturePackManager;
  eng::Ref<eng::Component> PlayerFurniturePlacementManager;
  eng::Ref<eng::Component> PlayerTrashManager;
  eng::Ref<eng::Component> PlayerCleanManager;
  eng::Ref<eng::Transform> cameraForwardPoint;
  eng::Ref<DesktopPlayerInputManager> desktopPlayerInputManager;
  eng::Ref<MobilePlayerInputManager> mobilePlayerInputManager;
  bool _isMobile = false;

  PlayerInteractionHooks interaction;

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;

  bool IsCanMove() const override { return isCanMove; }
  void SetIsCanMove(bool value) override;
  void Initialize(const std::string& newId) override;

  float VerticalInput() const;
  float HorizontalInput() const;
  float MouseXInput() const;
  float MouseYInput() const;
  // Touch only: a look drag or a held movement joystick (never on desktop).
  bool IsMovingOrTurning() const;
  eng::Transform* CameraForwardPoint() const { return cameraForwardPoint.Get(); }
  // The head: the object the camera controllers pitch (null if there is none).
  eng::Transform* Head() const;
  bool IsMobile() const { return _isMobile; }

  // The game manager's player, else the first one in the world.
  static Player* Current();
};

// The input the player's components read: the running session's (nullptr when it has none).
eng::input::InputState* PlayerInputState();

// The HUD's movement joystick: under the gameplay panel, else any in the world (null if none).
eng::ui::JoystickWidget* FindMovementJoystick();

// The level's player; without one a copy of the "Player" template is made at the level's
// "PlayerSpawn" point (the world origin when the level has none) and given to the game manager.
Player* SpawnPlayerIfMissing(eng::World& world);

// The "player" section of the state dump: position, yaw, pitch, what it aims at and holds (object
// paths or null), IsCanMove. null when there is no player.
void DumpPlayer(eng::Json& dump);

}  // namespace game
