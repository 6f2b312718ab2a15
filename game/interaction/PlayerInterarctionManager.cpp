/*
 * Turns the object under the crosshair and the state of the interact input into interactions.
 * Update runs Target, which casts the ray, filters the hit through Passes and keeps two
 * references: the object outlined now and the one the current press works on. The callbacks that
 * Bind puts on the player raise and lower _isInteractPerforming; the interaction fires from
 * Target, or on release for objects that ask for it. Both ways end in DoInteract, which clears the
 * aiming state, lets the object react, then offers it to the InteractionKinds steps in a fixed
 * order until one ends the chain.
 */
#include "game/interaction/PlayerInterarctionManager.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/render/scene/SceneRender.h"
#include "game/core/GameManager.h"
#include "game/furniture/Furniture.h"
#include "game/interaction/HoldableObject.h"
#include "game/interaction/InteractableObject.h"
#include "game/interaction/InteractionKinds.h"
#include "game/interaction/InteractionUIManager.h"
#include "game/interaction/PlayerObjectHoldManager.h"
#include "game/player/Player.h"
#include "game/services/AudioManager.h"
#include "game/store/ProductsShelf.h"

namespace game {
REGISTER_COMPONENT(PlayerInterarctionManager)

void PlayerInterarctionManager::Fields(eng::FieldVisitor& v) {
  v("maxInteractDistance", maxInteractDistance)("_isInteractPerforming", _isInteractPerforming)(
      "_passedTimeInSameInteractableObject", _passedTimeInSameInteractableObject);
}

void PlayerInterarctionManager::Start() {
  Bind();
  // The pack steps are filled by the player's pack handler when it wakes; a player without one
  // cannot handle packs, and the log says so once.
  const auto& k = InteractionKinds::Get();
  // Collects the names of the empty steps: with only setCurrentShelf and dropped empty it reads
  // "setCurrentShelf, dropped".
  std::string unset;
  auto note = [&unset](bool set, const char* name) {
    if (!set) unset += (unset.empty() ? "" : ", ") + std::string(name);
  };
  note(bool(k.setCurrentShelf), "setCurrentShelf");
  note(bool(k.beforePickUp), "beforePickUp");
  note(bool(k.selfProductPack), "selfProductPack");
  note(bool(k.packPickedUp), "packPickedUp");
  note(bool(k.dropped), "dropped");
  if (!unset.empty()) eng::Log::Warning("Interaction: no pack handler fills " + unset + "; packs cannot be handled");
}

// References that are already set are kept; only empty ones are looked up. Without a player no
// callback is installed and Target does nothing.
void PlayerInterarctionManager::Bind() {
  if (!_player) {
    Player* p = GetComponentInParent<Player>();
    if (!p) p = world().FindObjectOfType<Player>();
    _player = eng::Ref<Player>(p);
  }
  if (!_uiManager) _uiManager = eng::Ref<InteractionUIManager>(InteractionUIManager::Instance());
  if (!_camera || !_camera->IsActiveAndEnabled()) _camera = eng::Ref<eng::Camera>(eng::Camera::main());
  Player* player = _player.Get();
  if (player && !holdManager_) {
    // The cast gives null for an unset reference or another type, and the search under the player
    // then takes over.
    auto* m = dynamic_cast<PlayerObjectHoldManager*>(player->PlayerObjectHoldManager.Get());
    holdManager_ = eng::Ref<PlayerObjectHoldManager>(m ? m : player->GetComponentInChildren<PlayerObjectHoldManager>(true));
  }
  if (hooked_ || !player) return;
  hooked_ = true;
  // The callbacks live on the player and can outlast this component, so they hold a reference and
  // test it before each use.
  eng::Ref<PlayerInterarctionManager> self(this);
  auto& hooks = player->interaction;
  hooks.interactPerformStarted = [self](eng::GameObject* touched) {
    if (self) self->InteractPerformStarted(touched);
  };
  hooks.interactPerformFinished = [self] {
    if (self) self->InteractPerformFinished();
  };
  hooks.setCrosshairVisible = [](bool visible) {
    if (InteractionUIManager* ui = InteractionUIManager::Instance())
      if (eng::GameObject* dot = ui->DotObject()) dot->SetActive(visible);
  };
  hooks.aimedObject = [self]() -> eng::GameObject* {
    InteractableObject* t = self ? self->LastTargetedInteractableObject() : nullptr;
    return t ? t->gameObject() : nullptr;
  };
}

void PlayerInterarctionManager::OnDestroy() {
  if (Player* p = _player.Get(); p && hooked_) {
    p->interaction.interactPerformStarted = nullptr;
    p->interaction.interactPerformFinished = nullptr;
    p->interaction.aimedObject = nullptr;
  }
}

PlayerObjectHoldManager* PlayerInterarctionManager::HoldManager() const { return holdManager_.Get(); }

void PlayerInterarctionManager::Update() { Target(eng::Time::deltaTime()); }

// On false, origin and dir are left as they were, so the caller must test the result before using
// them.
bool PlayerInterarctionManager::AimRay(eng::Vec3& origin, eng::Vec3& dir) const {
  eng::Camera* cam = _camera.Get();
  if (!cam) return false;
  // The centre of any screen is the same ray, whatever its aspect: take a 2 x 2 one.
  cam->ScreenPointToRay({1, 1}, {2, 2}, origin, dir);
  return true;
}

// The hands must match what the object asks for: empty hands pass an object that needs nothing
// held, and carrying passes only one that needs it. The trash step overrides that match. The
// player is dereferenced, so it must exist before this is called.
bool PlayerInterarctionManager::Passes(InteractableObject* target) const {
  if (!target || !target->enabled()) return false;
  Player* player = _player.Get();
  if (InteractionKinds::Get().isTrashWithBagOut && InteractionKinds::Get().isTrashWithBagOut(*player, *target)) return true;
  PlayerObjectHoldManager* hold = HoldManager();
  bool carrying = hold && hold->CurrentHoldingObject();
  return carrying == target->IsRequireHoldObjectToInteract();
}

void PlayerInterarctionManager::Target(float deltaTime) {
  // The camera in use may change (a registry look-up, not a search).
  if (!_camera || !_camera->IsActiveAndEnabled()) _camera = eng::Ref<eng::Camera>(eng::Camera::main());
  Player* player = _player.Get();
  if (!player) return;
  // Nothing can be aimed at while the player is frozen or placing furniture.
  if (!player->IsCanMove() ||
      (InteractionKinds::Get().isPlacingFurniture && InteractionKinds::Get().isPlacingFurniture(*player))) {
    NothingTargeted();
    return;
  }
  eng::Vec3 origin, dir;
  eng::physics::RaycastHit hit;
  if (!AimRay(origin, dir) || !eng::physics::Physics::Raycast(origin, dir, maxInteractDistance, eng::physics::kDefaultRaycastLayers, &hit) ||
      !hit.collider) {
    NothingTargeted();
    return;
  }
  // With the mop out the aim pauses: what is shown stays, a pending press is dropped.
  if (InteractionKinds::Get().isMopOut && InteractionKinds::Get().isMopOut(*player)) {
    // _isInteractPerforming stays up, so an input still held counts as a new press when the aim
    // resumes.
    _lastInteractedInteractableObject.Reset();
    return;
  }
  // Only a component on the collider's own object counts here; parents are not searched.
  InteractableObject* target = hit.collider->gameObject()->GetComponent<InteractableObject>();
  if (!Passes(target)) {
    NothingTargeted();
    return;
  }
  eng::Ref<InteractableObject> targetRef(target);
  if (InteractionUIManager* ui = _uiManager.Get()) ui->ShowUI(player, target);

  // With a delay of 1 s and frames of 0.25 s, the first frame only records the object, the next
  // four count 0.25 to 1.0, and the fifth frame fires. The count then restarts, so holding on
  // repeats the interaction after each full delay.
  if (_isInteractPerforming) {
    bool same = _lastInteractedInteractableObject.Get() == target;
    // A new object starts its own count.
    if (!same) _passedTimeInSameInteractableObject = 0;
    if (target->InteractDelayDuration() <= 0) {
      // Objects that wait for the end of the touch are only recorded below;
      // InteractPerformFinished fires them.
      if (!same && !target->IsInteractsAfterTouchEnd()) DoInteract(target);
    } else if (same) {
      // The delay is above zero in this branch, so the division is defined. The last frame may
      // pass 1: 2.1 s of a 2 s delay gives 1.05.
      _passedTimeInSameInteractableObject += deltaTime;
      if (InteractionUIManager* ui = _uiManager.Get())
        ui->ChangeFillAmountValueOfDelayBar(_passedTimeInSameInteractableObject / target->InteractDelayDuration());
      if (_passedTimeInSameInteractableObject >= target->InteractDelayDuration()) DoInteract(target);
    }
    // So a timed interaction counts from the second frame, and an instant one fires once.
    _lastInteractedInteractableObject = targetRef;
  }

  if (!targetRef) return;  // gone during its own interaction
  if (InteractableObject* previous = _lastTargetedInteractableObject.Get(); previous && previous != target)
    previous->HideOutline();
  _lastTargetedInteractableObject = targetRef;
  target->ShowOutline();

  // Turning or moving on a touch screen cancels a press in progress.
  if (_lastInteractedInteractableObject && player->IsMovingOrTurning()) {
    // The count needs no reset here: the next press finds no recorded object, is treated as new
    // and starts from 0.
    _lastInteractedInteractableObject.Reset();
    _isInteractPerforming = false;
  }
  SetCurrentShelf(target);
}

// A target that is not a shelf is passed on as null, which tells the pack handler that no shelf is
// aimed at.
void PlayerInterarctionManager::SetCurrentShelf(InteractableObject* target) {
  if (!InteractionKinds::Get().setCurrentShelf || !_player) return;
  ProductsShelf* shelf = target ? dynamic_cast<ProductsShelf*>(static_cast<eng::Component*>(target)) : nullptr;
  InteractionKinds::Get().setCurrentShelf(*_player, shelf);
}

// _isInteractPerforming is left alone, so a press held while the aim crosses a gap starts working
// on the next object it meets.
void PlayerInterarctionManager::NothingTargeted() {
  ResetInteract(true);
  SetCurrentShelf(nullptr);
}

void PlayerInterarctionManager::InteractPerformStarted(InteractableObject* target) {
  if (!target || target == _lastTargetedInteractableObject.Get()) _isInteractPerforming = true;
}

void PlayerInterarctionManager::InteractPerformStarted(eng::GameObject* touched) {
  if (!touched) {
    // The cast picks the overload; a bare nullptr would fit both.
    InteractPerformStarted(static_cast<InteractableObject*>(nullptr));
    return;
  }
  InteractableObject* target = touched->GetComponent<InteractableObject>();
  // A touch may land on a child part of the usable object, so the parents are tried too.
  if (!target) target = touched->GetComponentInParent<InteractableObject>();
  // A touch on nothing usable, or on something other than the crosshair's target, is ignored.
  if (target && target == _lastTargetedInteractableObject.Get()) _isInteractPerforming = true;
}

// The release must fire before ResetInteract, which forgets the recorded object. A timed
// interaction let go early is lost: 0.5 s of a 1 s delay does not carry over to the next press.
void PlayerInterarctionManager::InteractPerformFinished() {
  if (InteractableObject* last = _lastInteractedInteractableObject.Get();
      last && last->InteractDelayDuration() <= 0 && last->IsInteractsAfterTouchEnd())
    DoInteract(last);
  ResetInteract(false);
  _isInteractPerforming = false;
}

// Drops the target, the press record and the count, but not the input flag. Release passes false
// to leave the panel up, since the object may still be aimed at; the next Target outlines it
// again.
void PlayerInterarctionManager::ResetInteract(bool hideUI) {
  if (InteractableObject* t = _lastTargetedInteractableObject.Get()) t->HideOutline();
  _lastTargetedInteractableObject.Reset();
  _lastInteractedInteractableObject.Reset();
  _passedTimeInSameInteractableObject = 0;
  if (hideUI)
    if (InteractionUIManager* ui = _uiManager.Get()) ui->HideUI();
}

void PlayerInterarctionManager::DoInteract(InteractableObject* target) {
  if (!target) return;
  eng::Ref<InteractableObject> targetRef(target);
  Player* player = _player.Get();
  if (GameManager::HasInstance())
    if (AudioManager* audio = GameManager::Instance()->audioManager.Get()) {
      audio->PlayPopAudio();
      audio->PlayInteractAudio();
    }
  // Must come before Interacted, which may destroy the object while its outline and panel are
  // still showing. When Target is the caller and the object survives, it records the object again,
  // which keeps an instant interaction from firing on every held frame.
  ResetInteract(true);
  target->Interacted(player);
  // The steps below dereference both the object and the player.
  if (!targetRef || !player) return;

  if (InteractionKinds::Get().dirt && InteractionKinds::Get().dirt(*player, *target)) return;

  PlayerObjectHoldManager* hold = HoldManager();
  if (auto* holdable = target->GetComponent<HoldableObject>()) {
    // True means the step has dealt with the object completely, so it is not picked up.
    bool handled = InteractionKinds::Get().beforePickUp && InteractionKinds::Get().beforePickUp(*player, *target, *holdable);
    if (handled) return;
    // A pick-up that fails changes nothing more: no pack handler, no furniture move.
    if (!hold || !hold->HoldTargetObject(holdable)) return;
  }
  if (!targetRef) return;

  // True ends the chain, so an object handled here is not offered to packPickedUp as well.
  if (InteractionKinds::Get().selfProductPack && InteractionKinds::Get().selfProductPack(*player, *target)) return;
  if (InteractionKinds::Get().packPickedUp) InteractionKinds::Get().packPickedUp(*player, *target);

  // Furniture moves only with empty hands and a player still free to move; an object just picked
  // up stops here.
  if ((hold && hold->CurrentHoldingObject()) || !player->IsCanMove()) return;
  if (!targetRef) return;
  if (auto* furniture = target->GetComponentInParent<Furniture>(); furniture && InteractionKinds::Get().furniture)
    InteractionKinds::Get().furniture(*player, *furniture);
}

}  // namespace game
