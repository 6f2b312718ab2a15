#pragma once
// The laptop on the desk in the shop: using it freezes the player and opens the laptop window;
// what is bought there becomes an order of the order manager.
#include <vector>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"
#include "game/interaction/InteractableObject.h"

namespace game {

class Character;
class LaptopOrderManager;
class ProductData;
class FurnitureData;

class Laptop : public InteractableObject {
  TYPE_INFO(Laptop, InteractableObject)
 public:
  eng::Ref<Character> _character;
  // Unset in data: the level's order manager.
  eng::Ref<LaptopOrderManager> orderManager;
  // A second kind of laptop that opens on the furniture page.
  bool isHomeComputer = false;
  // With this per-run debug switch on (flushmart --debug laptop) the player opens this laptop
  // as soon as the shop is up: for looking at its pages.
  std::string debugSwitch = "laptop";

  void Fields(eng::FieldVisitor& v) override;
  void Start() override;
  bool IsHomeComputer() const { return isHomeComputer; }
  Character* User() const { return _character.Get(); }

  void Interacted(Character* character) override;
  // The window closed: the user may move again.
  void CancelInteraction();

  // There is an order manager to take a purchase (checked before any money is taken).
  bool CanOrder();
  void NewPacksOrdered(const std::vector<ProductData*>& products);
  void NewPacksOrdered(const std::vector<FurnitureData*>& furnitures);
  void BothPackOrdered(const std::vector<FurnitureData*>& furnitures, const std::vector<ProductData*>& products);

 private:
  LaptopOrderManager* Orders();
  eng::Routine OpenAtStart();
};

}  // namespace game
