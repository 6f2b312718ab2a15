/*
 * Decides which object is the player, which control set's values count, and whether the player may
 * move. Awake links the sub-managers and input sources, then runs the base class's set-up, and
 * Initialize picks desktop or touch. From then on the input getters forward the values of the
 * chosen source, which the camera controllers read for looking. SetIsCanMove is the one switch
 * that keeps agent, controller, joystick and crosshair in step. SpawnPlayerIfMissing hands the
 * player to the game manager, which Current asks first, and DumpPlayer reads the result through
 * Current.
 */
#include "game/player/Player.h"

#include <cmath>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "engine/physics/CharacterController.h"
#include "engine/platform/App.h"
#include "engine/ui/JoystickWidget.h"
#include "game/core/GameManager.h"
#include "game/player/DesktopMobileSwitchManager.h"
#include "game/player/PlayerCameraControllers.h"
#include "game/player/PlayerInputManagers.h"
#include "game/ui/UIManager.h"

namespace game {
REGISTER_COMPONENT(Player)

namespace {

// A missing object becomes an explicit JSON null, so the key is still written.
eng::Json PathOrNull(const eng::GameObject* go) { return go ? eng::Json(go->Path()) : eng::Json(nullptr); }
}  // namespace

eng::input::InputState* PlayerInputState() { return eng::App::Input(); }

// Searches from the most specific place outwards: the named joystick under the gameplay panel,
// then the panel's first joystick, then the whole world. It has to find the joystick while its
// object is switched off, because SetIsCanMove(true) looks it up again to switch it back on.
eng::ui::JoystickWidget* FindMovementJoystick() {
  eng::World* w = eng::World::Current();
  if (!w) return nullptr;
  if (UIManager::HasInstance())
    if (eng::GameObject* panel = UIManager::Instance()->gamePlay.Get()) {
      auto all = panel->GetComponentsInChildren<eng::ui::JoystickWidget>(true);
      for (auto* j : all)
        if (j->gameObject()->name() == "MovementJoystick") return j;
      if (!all.empty()) return all.front();
    }
  return w->FindObjectOfType<eng::ui::JoystickWidget>(true);
}

// ---- Player ---------------------------------------------------------------------------------

void Player::Fields(eng::FieldVisitor& v) {
  Character::Fields(v);
  v("PlayerInterarctionManager", PlayerInterarctionManager)("PlayerObjectHoldManager", PlayerObjectHoldManager)(
      "PlayerProductsPackManager", PlayerProductsPackManager)("PlayerFurniturePackManager", PlayerFurniturePackManager)(
      "PlayerFurniturePlacementManager", PlayerFurniturePlacementManager)("PlayerTrashManager", PlayerTrashManager)(
      "PlayerCleanManager", PlayerCleanManager)("cameraForwardPoint", cameraForwardPoint)(
      "desktopPlayerInputManager", desktopPlayerInputManager)("mobilePlayerInputManager", mobilePlayerInputManager);
}

void Player::Awake() {
  // A reference already set in data wins. Otherwise the field takes the first component of the
  // descendant with that name, and stays null when there is no such descendant.
  auto byName = [this](eng::Ref<eng::Component>& field, const char* name) {
    if (field) return;
    if (eng::GameObject* go = gameObject()->FindDeepChild(name)) field = eng::Ref<eng::Component>(go->GetComponent<eng::Component>());
  };
  byName(PlayerInterarctionManager, "PlayerInterarctionManager");
  byName(PlayerObjectHoldManager, "PlayerObjectHoldManager");
  byName(PlayerProductsPackManager, "PlayerProductsPackManager");
  byName(PlayerFurniturePackManager, "PlayerFurniturePackManager");
  byName(PlayerFurniturePlacementManager, "PlayerFurniturePlacementManager");
  byName(PlayerTrashManager, "PlayerTrashManager");
  byName(PlayerCleanManager, "PlayerCleanManager");
  if (!desktopPlayerInputManager)
    desktopPlayerInputManager = gameObject()->GetComponentInChildren<DesktopPlayerInputManager>(true);
  if (!mobilePlayerInputManager)
    mobilePlayerInputManager = gameObject()->GetComponentInChildren<MobilePlayerInputManager>(true);
  // Runs after the lookups above, so the sub-managers and input sources are already linked when
  // the base class initialises the player.
  Character::Awake();  // a player initialises itself here
}

// The control set is copied here, not read live, so a change in the switch manager reaches the
// input getters only when _isMobile is written again. Without a game manager or switch manager it
// keeps its earlier value, which starts as false (desktop).
void Player::Initialize(const std::string& newId) {
  Character::Initialize(newId);
  if (GameManager::HasInstance())
    if (auto* sw = GameManager::Instance()->desktopMobileSwitchManager.Get()) _isMobile = sw->isMobile;
}

// Movement is more than a flag: the controller, the joystick and the crosshair all follow the same
// value. Code that wrote isCanMove directly would leave them out of step.
void Player::SetIsCanMove(bool value) {
  Character::SetIsCanMove(value);  // stores it; stops or releases the agent
  // Cached after the first successful lookup, and searched for again on the next call while there
  // is none.
  if (!_characterController) _characterController = GetComponent<eng::physics::CharacterController>();
  if (auto* cc = _characterController.Get()) cc->SetEnabled(value);
  if (eng::ui::JoystickWidget* joy = FindMovementJoystick()) {
    // Reset on both blocking and releasing, and before the object is switched off, so a stick held
    // at that moment does not carry its direction over into the next time the player may move.
    joy->ResetJoystick();
    joy->gameObject()->SetActive(value);
  }
  // The hook is tested first because calling an empty std::function throws.
  if (interaction.setCrosshairVisible) interaction.setCrosshairVisible(value);
}

// Only the source of the current control set is read, and a missing one counts as no input. The
// cast gives both branches of the conditional the common base type, as pointers to the two
// unrelated managers would not convert to each other. The three getters below work the same way.
float Player::VerticalInput() const {
  const PlayerInputSource* s = _isMobile ? static_cast<const PlayerInputSource*>(mobilePlayerInputManager.Get())
                                         : desktopPlayerInputManager.Get();
  return s ? s->VerticalInput : 0;
}
float Player::HorizontalInput() const {
  const PlayerInputSource* s = _isMobile ? static_cast<const PlayerInputSource*>(mobilePlayerInputManager.Get())
                                         : desktopPlayerInputManager.Get();
  return s ? s->HorizontalInput : 0;
}
float Player::MouseXInput() const {
  const PlayerInputSource* s = _isMobile ? static_cast<const PlayerInputSource*>(mobilePlayerInputManager.Get())
                                         : desktopPlayerInputManager.Get();
  return s ? s->MouseXInput : 0;
}
float Player::MouseYInput() const {
  const PlayerInputSource* s = _isMobile ? static_cast<const PlayerInputSource*>(mobilePlayerInputManager.Get())
                                         : desktopPlayerInputManager.Get();
  return s ? s->MouseYInput : 0;
}

bool Player::IsMovingOrTurning() const {
  if (!_isMobile) return false;
  const MobilePlayerInputManager* m = mobilePlayerInputManager.Get();
  return m && m->IsMovingOrTurning();
}

// Both camera controllers derive from PlayerCameraController, so one search covers desktop and
// touch. The virtual camera's transform stands in when the rig has no controller.
eng::Transform* Player::Head() const {
  if (auto* c = gameObject()->GetComponentInChildren<PlayerCameraController>(true)) return c->transform();
  if (auto* v = gameObject()->GetComponentInChildren<eng::VirtualCamera>(true)) return v->transform();
  return nullptr;
}

// A player found by the world search is not stored here, so calls go on searching until
// SpawnPlayerIfMissing or other code fills the game manager's reference.
Player* Player::Current() {
  if (GameManager::HasInstance())
    if (Player* p = GameManager::Instance()->player.Get()) return p;
  eng::World* w = eng::World::Current();
  return w ? w->FindObjectOfType<Player>(true) : nullptr;
}

// ---- spawning and the dump ------------------------------------------------------------------

Player* SpawnPlayerIfMissing(eng::World& world) {
  GameManager* gm = GameManager::HasInstance() ? GameManager::Instance() : nullptr;
  // Repeated calls are harmless: a player that is known or already in the level is returned and no
  // second one is made.
  if (gm && gm->player) return gm->player.Get();
  Player* p = world.FindObjectOfType<Player>(true);
  if (!p) {
    eng::Vec3 pos(0);
    // The first number is w, so this is the identity rotation: no turn.
    eng::Quat rot(1, 0, 0, 0);
    if (eng::GameObject* spawn = world.Find("PlayerSpawn")) {
      pos = spawn->transform()->position();
      rot = spawn->transform()->rotation();
    } else {
      eng::Log::Warning("No PlayerSpawn point in the level: the player starts at the origin");
    }
    eng::GameObject* go = eng::data::Spawn(world, "Player", pos, rot);
    p = go ? go->GetComponent<Player>() : nullptr;
    // Covers both failures: nothing was spawned, or the spawned object carries no Player
    // component.
    if (!p) {
      eng::Log::Error("The Player template did not make a player");
      return nullptr;
    }
  }
  // Done for a player found in the level as well as for a new one, so later calls to Current skip
  // the search.
  if (gm) gm->player = eng::Ref<Player>(p);
  return p;
}

void DumpPlayer(eng::Json& dump) {
  Player* p = Player::Current();
  if (!p) {
    // The key is written even without a player, so a reader can tell "no player" from a missing
    // section.
    dump["player"] = nullptr;
    return;
  }
  eng::Json j = eng::Json::object();
  const eng::Transform* t = p->transform();
  eng::Vec3 pos = t->position();
  j["position"] = {pos.x, pos.y, pos.z};
  // Yaw comes from the body and pitch from the head, because the camera controllers split the look
  // rotation in the same way.
  float yaw = eng::math::Yaw(t->rotation());
  j["yaw"] = yaw;
  float pitch = 0;
  if (const eng::Transform* head = p->Head()) {
    eng::Vec3 f = head->forward();
    // A forward vector with y = -0.5 gives asin(0.5), a pitch of 30 degrees downwards. The clamp
    // matters when rounding pushes y slightly past 1 or -1, where asin would return NaN.
    pitch = std::asin(eng::math::Clamp(-f.y, -1, 1)) * eng::math::kRad2Deg;  // looking down is positive
  }
  j["pitch"] = pitch;
  // An unset hook and a hook that returns no object both end up as null.
  j["aim"] = PathOrNull(p->interaction.aimedObject ? p->interaction.aimedObject() : nullptr);
  j["holding"] = PathOrNull(p->interaction.holdingObject ? p->interaction.holdingObject() : nullptr);
  j["IsCanMove"] = p->IsCanMove();
  j["isMobile"] = p->IsMobile();
  dump["player"] = j;
}

}  // namespace game
