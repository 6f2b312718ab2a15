/*
 * Fills the four input values that Player forwards, and reports interaction presses through the
 * player's hooks. The desktop source polls keys and axes each frame and passes mouse movement only
 * while the pointer is captured. The touch source polls the joystick for walking, but gets looking
 * and tapping from TouchManager's events, so its look values change between updates. Two flags
 * carry a touch from begin to end: whether a finger is down, and whether it landed in the look
 * area.
 */
#include "game/player/PlayerInputManagers.h"

#include <cmath>

#include "engine/core/Type.h"
#include "engine/input/InputState.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/render/scene/SceneRender.h"
#include "engine/ui/JoystickWidget.h"
#include "game/core/CatalogRecords.h"
#include "game/core/GameManager.h"
#include "game/player/PlayerCameraControllers.h"
#include "game/player/Player.h"
#include "game/player/TouchManager.h"

namespace game {
REGISTER_TYPE(PlayerInputSource)
REGISTER_COMPONENT(DesktopPlayerInputManager)
REGISTER_COMPONENT(MobilePlayerInputManager)

namespace {
using eng::input::Key;

// The object (or its nearest ancestor) that the player can use, if any.
eng::GameObject* InteractableAt(eng::GameObject* go) {
  // The type is looked up by name at run time; if nothing is registered under it, no object counts
  // as usable.
  const eng::TypeInfo* type = eng::TypeRegistry::Find("InteractableObject");
  if (!type) return nullptr;
  // Starts at the object itself and climbs, so a hit on a child part still finds the usable object
  // above it.
  for (eng::GameObject* g = go; g; g = g->parent())
    if (g->GetComponentByType(*type)) return g;
  return nullptr;
}
}  // namespace

void PlayerInputSource::Awake() {
  if (!player) player = GetComponentInParent<Player>();
}

// ---- DesktopPlayerInputManager --------------------------------------------------------------

void DesktopPlayerInputManager::Fields(eng::FieldVisitor& v) { v("player", player)("IsActive", IsActive); }

void DesktopPlayerInputManager::Update() {
  eng::input::InputState* in = PlayerInputState();
  if (!in) return;
  // LeftAlt also flips the desktop camera's wish for the pointer, but the two flags are stored
  // separately.
  if (in->GetKeyDown(Key::LeftAlt)) IsActive = !IsActive;
  if (!IsActive) {
    // Without this the last values would persist and the player would keep walking or turning.
    VerticalInput = HorizontalInput = MouseXInput = MouseYInput = 0;
    return;
  }
  VerticalInput = in->GetAxis("Vertical");
  HorizontalInput = in->GetAxis("Horizontal");
  // A free pointer is for the interface, not for looking around.
  const bool look = PointerCapture::Captured();
  MouseXInput = look ? in->GetAxis("Mouse X") : 0;
  MouseYInput = look ? in->GetAxis("Mouse Y") : 0;
  Player* p = player.Get();
  if (!p) return;
  if (in->GetKeyDown(Key::E)) {
    // A key press has no target of its own, so null is passed; touch passes the object it hit.
    if (p->interaction.interactPerformStarted) p->interaction.interactPerformStarted(nullptr);
  } else if (in->GetKeyUp(Key::E)) {
    if (p->interaction.interactPerformFinished) p->interaction.interactPerformFinished();
  }
  if (in->GetKeyDown(Key::G) && p->interaction.dropPerformed) p->interaction.dropPerformed();
}

// ---- MobilePlayerInputManager ---------------------------------------------------------------

void MobilePlayerInputManager::Fields(eng::FieldVisitor& v) {
  v("player", player)("movementInputMultiplier", movementInputMultiplier);
}

void MobilePlayerInputManager::Start() {
  if (!_camera) _camera = eng::Ref<eng::Camera>(eng::Camera::main());
  if (!_movementJoystick) _movementJoystick = eng::Ref<eng::ui::JoystickWidget>(FindMovementJoystick());
  TouchManager* touch = nullptr;
  if (GameManager::HasInstance()) touch = GameManager::Instance()->touchManager.Get();
  if (!touch) touch = world().FindObjectOfType<TouchManager>(true);
  Listen(touch);
}

// Begin and end events carry a position, while the move event carries a delta. Calling this again
// replaces the four stored subscriptions.
void MobilePlayerInputManager::Listen(TouchManager* touch) {
  if (!touch) return;
  subBegin_ = touch->OnTouchBeginOverUI.Subscribe([this](eng::Vec2 p) { OnTouchBegin(p); });
  subMove_ = touch->OnTouchMoveScreenOverUI.Subscribe([this](eng::Vec2 d) { OnTouchMove(d); });
  subEnd_ = touch->OnTouchEndOverUI.Subscribe([this](eng::Vec2 p) { OnTouchEnd(p); });
  subLookEnd_ = touch->OnTouchEndOverUISecondAreaFinger.Subscribe([this](eng::Vec2 p) { OnLookFingerEnd(p); });
}

void MobilePlayerInputManager::OnDisable() {
  // Handlers only run while the source is enabled; the subscriptions stay for when it is back.
  VerticalInput = HorizontalInput = MouseXInput = MouseYInput = 0;
  // Cleared along with the input, since the end event that normally clears it is ignored while the
  // source is disabled.
  _isTurning = false;
}

// A finger resting on the joystick counts even when the stick is centred and gives no movement.
bool MobilePlayerInputManager::IsMovingOrTurning() const {
  const eng::ui::JoystickWidget* j = _movementJoystick.Get();
  return _isTurning || (j && j->IsPointerDown());
}

void MobilePlayerInputManager::Update() {
  if (!_camera) _camera = eng::Ref<eng::Camera>(eng::Camera::main());  // a registry, not a search
  // The joystick was found at start; the frame does not search the tree for it.
  const eng::ui::JoystickWidget* j = _movementJoystick.Get();
  VerticalInput = j ? j->Vertical() * movementInputMultiplier : 0;
  HorizontalInput = j ? j->Horizontal() * movementInputMultiplier : 0;
}

void MobilePlayerInputManager::OnTouchBegin(eng::Vec2 position) {
  if (!IsActiveAndEnabled()) return;
  eng::input::InputState* in = PlayerInputState();
  const float w = in ? static_cast<float>(in->ScreenWidth()) : 1280.f;
  const float h = in ? static_cast<float>(in->ScreenHeight()) : 720.f;
  const float yUp = h - position.y;  // the band is measured from the bottom edge
  // The touch must start right of the look boundary and strictly inside a vertical band. On a
  // screen 720 high the band runs from 54 to 612 above the bottom edge, so touches along the top
  // and bottom do not start a look.
  if (position.x >= TouchManager::kLookAreaStart * w && yUp > 0.075f * h && yUp < 0.85f * h)
    _isTouchedOnTurnArea = true;
  if (eng::Camera* cam = _camera.Get()) {
    eng::Vec3 origin, dir;
    cam->ScreenPointToRay(position, {w, h}, origin, dir);
    eng::physics::RaycastHit hit;
    // The ray has no distance limit of its own and uses the first hit. Whatever it strikes hides
    // objects behind it, and only a usable object starts an interaction. This happens whether or
    // not the touch is in the look area.
    if (eng::physics::Physics::Raycast(origin, dir, eng::physics::kInfinity, eng::physics::kDefaultRaycastLayers, &hit))
      if (eng::GameObject* target = InteractableAt(hit.gameObject))
        if (Player* p = player.Get(); p && p->interaction.interactPerformStarted)
          p->interaction.interactPerformStarted(target);
  }
  _isTouched = true;
}

void MobilePlayerInputManager::OnTouchMove(eng::Vec2 delta) {
  if (!IsActiveAndEnabled()) return;
  Player* p = player.Get();
  // The drag turns the view only if the touch began in the look area, wherever the finger is now.
  // Movements of 0.1 or less count as rest and fall through to the zeroing below.
  if (_isTouched && glm::length(delta) > 0.1f && _isTouchedOnTurnArea && p && p->IsCanMove()) {
    _isTurning = true;
    const float k = GameSettingsData::Instance() ? GameSettingsData::Instance()->turnSensitivity : 0.1f;
    // With a factor of 0.1, a delta of (20, -10) gives 2 across and 1 up. Screen y grows
    // downwards, hence the minus sign on the vertical value.
    MouseXInput = delta.x * k;
    MouseYInput = -delta.y * k;  // dragging up the screen looks up
  } else {
    MouseXInput = MouseYInput = 0;
  }
}

void MobilePlayerInputManager::OnTouchEnd(eng::Vec2) {
  if (!IsActiveAndEnabled()) return;
  // A touch in the look area stays marked as down here, because OnLookFingerEnd releases it.
  // Clearing it now would stop a look drag when another finger lifts.
  if (!_isTouchedOnTurnArea) _isTouched = false;
  // Sent whether or not the touch hit a usable object, so the hook must cope with a finish that
  // had no start.
  if (Player* p = player.Get(); p && p->interaction.interactPerformFinished) p->interaction.interactPerformFinished();
  _isTurning = false;
}

void MobilePlayerInputManager::OnLookFingerEnd(eng::Vec2) {
  if (!IsActiveAndEnabled()) return;
  // The look-area flag is tested before it is cleared on the next line; the other order would
  // leave the touch marked as down.
  if (_isTouchedOnTurnArea) _isTouched = false;
  _isTouchedOnTurnArea = false;
  // No more move events come from this finger, so the last delta has to be zeroed here or the view
  // would keep turning.
  MouseXInput = MouseYInput = 0;
}

}  // namespace game
