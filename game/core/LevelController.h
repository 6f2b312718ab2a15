#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/core/CatalogRecords.h"

namespace game {

class CookingSpot;
class ServiceSpot;
class CashierSpot;
class MarketShelfSpot;
class InteractionVisitSpot;
class ProductsShelf;
class CustomerOrderMenuBanner;
class Furniture;
class DoorInteractableObject;
class Door;

struct FurnitureWithUniqueID {
  std::string ID;
  std::string Guid;
  void Fields(eng::FieldVisitor& v) { v("ID", ID)("Guid", Guid); }
};

// The root of the level: registries of every spot, shelf, banner and piece of furniture, and
// the furniture the player owns. The spot, shelf and banner registries fill themselves: each
// of those components enters its level's registry when it is enabled and leaves it when it is
// disabled or destroyed (LevelMember), so they always hold exactly the enabled ones, in the
// order they came. Furniture lives below the level root (GenerateLoadedFurnitures and
// everything that makes a piece put it there); a piece that leaves the store is switched off
// at once, so its spots and shelves leave before the end of the frame.
class LevelController : public eng::Component {
  TYPE_INFO(LevelController, eng::Component)
 public:
  std::string id = "Store";
  std::vector<FurnitureWithUniqueID> CurrentFurnitures;
  std::vector<eng::Ref<CookingSpot>> cookingSpots;
  std::vector<eng::Ref<ServiceSpot>> serviceSpots;
  std::vector<eng::Ref<CashierSpot>> cashierSpots;
  std::vector<eng::Ref<MarketShelfSpot>> marketShelfSpot;
  std::vector<eng::Ref<InteractionVisitSpot>> interactionVisitSpots;
  std::vector<eng::Ref<ProductsShelf>> productsShelves;
  std::vector<eng::Ref<CustomerOrderMenuBanner>> menuBanners;
  std::vector<eng::Ref<Furniture>> furnitures;
  std::vector<eng::Ref<Furniture>> initialFurniture;
  bool isFurnitureLoaded = false;
  eng::Ref<DoorInteractableObject> openDoorInteractable;
  eng::Ref<Door> leftDoor, rightDoor;
  eng::Ref<eng::Transform> storeEnterPoint;

  LevelController* Initialize();

  bool IsFurnitureLoaded() const { return isFurnitureLoaded; }
  bool IsRestaurantOpen() const;
  std::vector<InteractionVisitSpot*> getInteractionVisitSpotByType(FurnitureType type) const;
  std::vector<Furniture*> GetFurnituresByType(FurnitureType type) const;
  int GetAmountTypeOfFurniture(FurnitureType type) const { return int(GetFurnituresByType(type).size()); }
  std::vector<ProductsShelf*> GetToiletShelfs() const;
  float GetInComeMultipler() const;
  bool IsHaveTargetFurniture(const FurnitureData* data) const;
  Furniture* GetTargetFurniture(const FurnitureData* data, bool forHome) const;
  void ClearProductSheleves();

  // The player's furniture.
  void LoadFurniture();
  void SaveFurniture();
  void GenerateLoadedFurnitures();
  void NewFurnitureAdded(Furniture* piece);
  void FirstTimePlacedSaveFurniture(Furniture* piece);
  void AFurnitureRemoved(Furniture* piece);
  static bool IsOpenedBefore();
  static void SetIsOpenedBefore(bool v);

  // A piece placed by the level designer ("Furniture" and its index in `furnitures`): it is
  // kept by the level itself, never in the furniture save.
  static bool IsDesignerPieceId(const std::string& id);

  // The income multiplier of the level in play (1 when there is none).
  static float CurrentIncomeMultiplier();
  static LevelController* Current();

  void Fields(eng::FieldVisitor& v) override;
};

}  // namespace game
