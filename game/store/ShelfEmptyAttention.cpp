/*
 * Switches a marker's icons and outline on and off together and, while they show, turns the marker
 * towards a point above the player.
 */
#include "game/store/ShelfEmptyAttention.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/interaction/Outlinable.h"
#include "game/player/Player.h"

namespace game {
REGISTER_COMPONENT(ShelfEmptyAttention)

void ShelfEmptyAttention::Fields(eng::FieldVisitor& v) {
  v("player", player)("sprites", sprites)("outlinable", outlinable);
}

void ShelfEmptyAttention::Awake() {
  // A target that is already set is kept; otherwise the game manager's player comes first and a
  // search of the world is the fallback.
  if (!player) {
    Player* p = GameManager::HasInstance() ? GameManager::Instance()->GetPlayer() : nullptr;
    if (!p) p = world().FindObjectOfType<Player>();
    if (p) player = eng::Ref<eng::Transform>(p->transform());
  }
  // Brings the icons and outline in line with active_, however they were set up.
  DeActivate();
}

void ShelfEmptyAttention::Activate() {
  active_ = true;
  if (Outlinable* o = outlinable.Get()) o->SetEnabled(true);
  for (auto& s : sprites)
    if (s) s->SetActive(true);
}

void ShelfEmptyAttention::DeActivate() {
  active_ = false;
  if (Outlinable* o = outlinable.Get()) o->SetEnabled(false);
  for (auto& s : sprites)
    if (s) s->SetActive(false);
}

void ShelfEmptyAttention::Update() {
  // Hidden, it has nothing to turn.
  if (!active_) return;
  if (eng::Transform* p = player.Get()) transform()->LookAt(p->position() + eng::Vec3(0, 3, 0));
}

}  // namespace game
