/*
 * Keeps the one object the player carries and moves it in and out of the hands. Bind collects the
 * hold points and installs the drop and query callbacks on the player. HoldTargetObject matches an
 * object to a point by id, while a drop request only raises a flag that the next Update turns into
 * ReleaseCurrentHoldingObject. The hold panel is told of each change.
 */
#include "game/interaction/PlayerObjectHoldManager.h"

#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/scene/SceneRender.h"
#include "game/interaction/HoldableObject.h"
#include "game/interaction/InteractionKinds.h"
#include "game/interaction/InteractionSounds.h"
#include "game/interaction/InteractionUIManager.h"
#include "game/interaction/ObjectHoldPoint.h"
#include "game/player/Player.h"

namespace game {
REGISTER_COMPONENT(PlayerObjectHoldManager)

void PlayerObjectHoldManager::Fields(eng::FieldVisitor& v) { v("_isDropPerformed", _isDropPerformed); }

void PlayerObjectHoldManager::Start() { Bind(); }

void PlayerObjectHoldManager::Bind() {
  if (!_player) {
    Player* p = GetComponentInParent<Player>();
    if (!p) p = world().FindObjectOfType<Player>();
    _player = eng::Ref<Player>(p);
  }
  Player* player = _player.Get();
  // The points are collected once, so a hold point added to the player later is not found.
  if (hooked_ || !player) return;
  hooked_ = true;
  _holdPoints.clear();
  for (ObjectHoldPoint* point : player->gameObject()->GetComponentsInChildren<ObjectHoldPoint>(true))
    _holdPoints.push_back(eng::Ref<ObjectHoldPoint>(point));
  eng::Ref<PlayerObjectHoldManager> self(this);
  player->interaction.dropPerformed = [self] {
    if (self) self->DropPerformed();
  };
  player->interaction.holdingObject = [self]() -> eng::GameObject* {
    HoldableObject* h = self ? self->CurrentHoldingObject() : nullptr;
    return h ? h->gameObject() : nullptr;
  };
}

void PlayerObjectHoldManager::OnDestroy() {
  if (Player* p = _player.Get(); p && hooked_) {
    p->interaction.dropPerformed = nullptr;
    p->interaction.holdingObject = nullptr;
  }
}

// Several requests before one update make a single drop, and a request with empty hands is
// consumed without effect.
void PlayerObjectHoldManager::Update() {
  if (!_isDropPerformed) return;
  ReleaseCurrentHoldingObject();
  _isDropPerformed = false;
}

ObjectHoldPoint* PlayerObjectHoldManager::FindHoldPoint(const std::string& id) const {
  for (auto& p : _holdPoints)
    if (p && p->ID() == id) return p.Get();
  return nullptr;
}

bool PlayerObjectHoldManager::HoldTargetObject(HoldableObject* holdable) {
  if (!holdable) return false;
  Bind();
  // The hold point first: a pick-up that cannot happen keeps what is carried.
  ObjectHoldPoint* point = FindHoldPoint(holdable->HoldPointID());
  if (!point) {
    eng::Log::Error("Missing hold point for " + holdable->HoldPointID() + "!");
    return false;
  }
  // The old object must go before the new one is stored, or the release would drop the new one.
  // Its dropped step also runs first, so the pack handler lets go of the old pack before it is
  // given the next.
  if (_currentHoldingObject) ReleaseCurrentHoldingObject();
  _currentHoldingObject = eng::Ref<HoldableObject>(holdable);
  holdable->Held(point);
  sounds::PlayUi(sounds::kPickUp);
  if (HoldUIManager* ui = HoldUIManager::Instance()) ui->Initialize(this, holdable);
  return true;
}

// Tries the player's camera point, then the main camera, then the way the player faces, and last
// the +Z axis.
eng::Vec3 PlayerObjectHoldManager::DropForward() const {
  Player* p = _player.Get();
  if (p)
    if (eng::Transform* f = p->CameraForwardPoint()) return f->forward();
  if (eng::Camera* cam = eng::Camera::main()) return cam->transform()->forward();
  return p ? p->transform()->forward() : eng::Vec3(0, 0, 1);
}

eng::Vec3 PlayerObjectHoldManager::DropPosition() const {
  Player* p = _player.Get();
  if (!p) return transform()->position();
  eng::Transform* t = p->transform();
  // An upright player at the origin facing +Z gives (0, 1, 2.5): one unit up and 2.5 ahead.
  return t->position() + t->up() + t->forward() * kDropDistance;
}

void PlayerObjectHoldManager::ReleaseCurrentHoldingObject() {
  HoldableObject* held = _currentHoldingObject.Get();
  // Cleared before Dropped runs, so code that asks during the drop sees empty hands.
  _currentHoldingObject.Reset();
  if (!held) return;
  eng::Ref<HoldableObject> heldRef(held);
  held->Dropped(DropForward(), DropPosition());
  // A physical object flies off; the others hop down and thud when they land.
  if (held->GetComponent<eng::physics::Rigidbody>()) sounds::PlayUi(sounds::kThrow);
  // Dropped may have destroyed the object, so it is checked again before the step receives it.
  if (heldRef && _player && InteractionKinds::Get().dropped) InteractionKinds::Get().dropped(*_player, *held);
  if (HoldUIManager* ui = HoldUIManager::Instance()) ui->Initialize(this, nullptr);
}

// Empties the hands without a throw, a sound or the dropped step, and clears the panel even when
// nothing was held.
void PlayerObjectHoldManager::ReleaseSpesific() {
  HoldableObject* held = _currentHoldingObject.Get();
  _currentHoldingObject.Reset();
  if (held) held->ReleaseSpecificHoldPoint();
  if (HoldUIManager* ui = HoldUIManager::Instance()) ui->Initialize(this, nullptr);
}

}  // namespace game
