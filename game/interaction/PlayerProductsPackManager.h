#pragma once
// The player's handling of a product pack: the pack it carries (opened as soon as it is taken),
// the shelf under the crosshair, the pack panel's questions about the two, and stocking: one
// press of the stock button (or E on the aimed shelf) moves up to 16 products, last first, into
// the shelf's free places. Each product moved and the pack's saved count land in the same frame.
//
// It fills the interaction's pack steps (InteractionKinds: the aimed shelf, picking a pack up,
// a toilet carried bare, dropping) when it wakes, and leaves them when it goes.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"

namespace game {

class Character;
class Player;
class ProductsPack;
class ProductsShelf;
class ProductsPackUIManager;

class PlayerProductsPackManager : public eng::Component {
  TYPE_INFO(PlayerProductsPackManager, eng::Component)
 public:
  // Products one press moves at most.
  static constexpr int kAttempts = 16;

  eng::Ref<ProductsPack> _productsPack;
  eng::Ref<ProductsShelf> _productsShelf;

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;

  ProductsPack* GetProductsPack() const { return _productsPack.Get(); }
  ProductsShelf* CurrentShelf() const { return _productsShelf.Get(); }

  // The pack the player now handles (opened), or none; the pack panel follows.
  void Initialize(ProductsPack* pack);
  void SetCurrentShelf(ProductsShelf* shelf);
  bool IsLookingToAProductShelf() const { return bool(_productsShelf); }
  // The pack holds what the shelf takes.
  bool IsCorrectShelf() const;
  // The shelf is empty or holds the pack's product (by the records' CompareName); never for an
  // empty pack.
  bool IsSameProduct() const;
  bool IsCurrentShelfHaveAvailablePosition() const;
  // Up to 16 attempts on the shelf stored now; returns how many products moved.
  int ArrangeProductsToTheShelf();
  // The pack is gone from the player's hands for good (a toilet fitted into its place).
  void RemoveProductPack();

 private:
  Player* OwnPlayer() const;
  ProductsPackUIManager* Panel() const;
  void RefreshPanel() const;
  void OnShelfUsed(Character* by);
  eng::Event<Character*>::Subscription shelfUse_;
  bool hooked_ = false;
};

}  // namespace game
