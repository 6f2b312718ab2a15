/*
 * Opens the order window for the character who uses the laptop and passes purchases on to the
 * order manager. Interacted() remembers the user and stops their movement; CancelInteraction()
 * must follow, or they stay frozen. The order manager is looked up on first need and then kept.
 */
#include "game/laptop/Laptop.h"

#include "engine/core/Log.h"
#include "engine/platform/App.h"
#include "game/core/GameManager.h"
#include "game/player/Player.h"
#include "game/characters/Character.h"
#include "game/laptop/LaptopOrderManager.h"
#include "game/laptop/LaptopUIManager.h"

namespace game {
REGISTER_COMPONENT(Laptop)

void Laptop::Fields(eng::FieldVisitor& v) {
  InteractableObject::Fields(v);
  v("orderManager", orderManager)("isHomeComputer", isHomeComputer)("debugSwitch", debugSwitch);
}

void Laptop::Start() {
  InteractableObject::Start();
  if (!debugSwitch.empty() && eng::App::Options().Debug(debugSwitch)) eng::StartRoutine(this, OpenAtStart());
}

eng::Routine Laptop::OpenAtStart() {
  LaptopUIManager* window = nullptr;
  // The order of the tests matters: the game manager is asked for its state only once it exists.
  while (!(window = LaptopUIManager::Instance()) || !window->IsReady() || !GameManager::HasInstance() ||
         GameManager::Instance()->GetGameState() != GameState::Gameplay)
    co_await eng::NextFrame();
  Interacted(GameManager::Instance()->GetPlayer());
}

void Laptop::Interacted(Character* character) {
  InteractableObject::Interacted(character);
  LaptopUIManager* window = LaptopUIManager::Instance();
  // Leaves before anyone is frozen: with no window there is no closing that could free them again.
  if (!window) {
    eng::Log::Error("The laptop has no window to open");
    return;
  }
  _character = eng::Ref<Character>(character);
  window->Show(this);
  if (character) character->SetIsCanMove(false);
}

void Laptop::CancelInteraction() {
  if (Character* c = _character.Get()) c->SetIsCanMove(true);
  // With the user forgotten, a second call changes nothing.
  _character.Reset();
}

LaptopOrderManager* Laptop::Orders() {
  if (!orderManager) orderManager = eng::Ref<LaptopOrderManager>(LaptopOrderManager::Instance());
  LaptopOrderManager* m = orderManager.Get();
  if (!m) eng::Log::Error("The laptop has no order manager: the purchase cannot become an order");
  return m;
}

// Looks the manager up as Orders() does, but a missing one is an answer here and not an error.
bool Laptop::CanOrder() {
  if (!orderManager) orderManager = eng::Ref<LaptopOrderManager>(LaptopOrderManager::Instance());
  return bool(orderManager);
}

void Laptop::NewPacksOrdered(const std::vector<ProductData*>& products) {
  if (auto* m = Orders()) m->NewPacksOrdered(products, {});
}

void Laptop::NewPacksOrdered(const std::vector<FurnitureData*>& furnitures) {
  if (auto* m = Orders()) m->NewPacksOrdered({}, furnitures);
}

// The manager takes products first, the reverse of the order here.
void Laptop::BothPackOrdered(const std::vector<FurnitureData*>& furnitures, const std::vector<ProductData*>& products) {
  if (auto* m = Orders()) m->NewPacksOrdered(products, furnitures);
}

}  // namespace game
