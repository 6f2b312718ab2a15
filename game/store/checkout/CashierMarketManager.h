#pragma once
// The checkout tray: a shopper's products come out of its basket onto the tray (a shelf of its
// own, never saved) when its order is set, one per item of the order (an item the basket does
// not hold, or holds as another product, is a fresh copy of the product). In cashier mode each
// tray product can be tapped or clicked: it is scanned (the item is selected in the overlay),
// leaves the tray and flies into the bag on the counter, and the tray slides on. A completed
// sale hands the customer its bag and clears the tray; a sale that ends unbooked clears it too.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace eng::physics {
class Collider;
}

namespace game {

class CashierGameplayManager;
class CashierMarketManager;
class Customer;
class Outlinable;
class ProductObject;
class ProductsShelf;
struct CheckoutItem;

// On a product lying on the tray: the colliders it is tapped through (on a child of its own, on
// the "Ignore Raycast" layer, so the player's aim never finds it) and its highlight.
class MarketProductObject : public eng::Component {
  TYPE_INFO(MarketProductObject, eng::Component)
 public:
  std::vector<eng::Ref<eng::physics::Collider>> colliders;
  eng::Ref<Outlinable> outlinable;

  void Fields(eng::FieldVisitor& v) override;
  // Remembers both, makes its tap area when it has none, highlights it, enables itself.
  void Initialize(CashierMarketManager* manager, ProductObject* product);
  // A press on it while it is enabled: the tray scans it.
  void Selected();
  void EnableColliders();
  void DisableColliders();
  // No longer tappable: colliders and highlight off, the component disabled.
  void Disable();
  ProductObject* Product() const;
  bool IsTappable() const;

 private:
  eng::Ref<CashierMarketManager> _cashierMarketManager;
  eng::Ref<eng::GameObject> product_;
};

class CashierMarketManager : public eng::Component {
  TYPE_INFO(CashierMarketManager, eng::Component)
 public:
  eng::Ref<CashierGameplayManager> cashierGameplayManager;
  eng::Ref<ProductsShelf> cashierTrayShelf;
  // The bag on the counter the scanned products fly into.
  eng::Ref<eng::Transform> marketBagVisualTransform;
  // How far a tap reaches from the camera (metres).
  float tapDistance = 6;

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;

  void Initialize(CashierGameplayManager* manager);
  // The customer's basket products onto the tray, one per item; the basket hidden.
  void SetMarketOrder(const std::vector<CheckoutItem>& items, Customer* customer);
  void PlayerEnteredCashierMode();
  void PlayerQuitedCashierMode();
  // A tray product was tapped.
  void OnInteractedWithAMarketObject(MarketProductObject* product);
  // The sale is booked: the customer carries its bag, the tray is cleared.
  void OrderSequenceEnded(Customer* customer);
  // Tray and bag cleared and hidden, nothing handed over.
  void ClearTray();

  // A press at a screen point (pixels, top-left origin): the tray product under it is scanned.
  // True when one was.
  bool TapAt(eng::Vec2 screenPx);
  // The tray products still to be scanned, in the order they were laid out.
  const std::vector<eng::Ref<MarketProductObject>>& MarketProducts() const { return _marketProductObjects; }
  bool IsTappable() const { return tappable_; }

 private:
  MarketProductObject* ProductAt(eng::Vec2 screenPx) const;
  void Hover(MarketProductObject* product);
  void SlideTray();
  // The local scale that gives tray products their own size.
  float ProductScale() const;

  eng::Vec3 _defaultTrayShelfLocalPosition{0};
  std::vector<eng::Ref<MarketProductObject>> _marketProductObjects;
  eng::Ref<MarketProductObject> hovered_;
  bool tappable_ = false;
  bool prepared_ = false;
};

}  // namespace game
