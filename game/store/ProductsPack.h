#pragma once
// A pack of goods: a box whose product objects are its children (a toilet is its own pack).
// The player or a worker opens it and moves its products, last child first, onto a shelf. Every
// pack has an identity (a GUID) and is recorded by the pack save with the products it still holds
// after every change (PackSaveManager), so unopened and half-emptied packs come back after a
// restart.
//
// A pack with no product left (ProductCount() <= 0) that is dropped becomes trash: the pack
// hands itself to PackHooks::toTrash (the trash's part of the game) and stops being a pack.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/core/CatalogRecords.h"

namespace eng {
class Animator;
}

namespace game {

class ProductObject;
class ProductsPack;

// What packs ask of other parts of the game, for the running session. Empty: that part is not in
// the game yet and the step is skipped.
struct PackHooks {
  static PackHooks& Get();
  // An emptied pack was dropped: make it a piece of trash (and register it as such). True when
  // it became trash; the pack then takes its ProductsPack away.
  std::function<bool(ProductsPack& pack)> toTrash;
};

class ProductsPack : public eng::Component {
  TYPE_INFO(ProductsPack, eng::Component)
 public:
  int _productCount = -1;
  // The products it was made with; after a restore, the restored amount.
  int StoreProductCount = 0;
  std::vector<eng::Ref<ProductObject>> _products;
  bool _isOpened = false;
  // A toilet carried as its own pack.
  bool IsToilet = false;
  // The box model: an animator with the "IsOpen" bool, and/or the looks of the closed and the
  // open box (switched on open and close).
  eng::Ref<eng::Animator> boxAnimator;
  eng::Ref<eng::GameObject> closedLook, openLook;
  // The pack panel offers no open and close buttons for it.
  bool NonRequiredOpenCloseButton = false;
  // A shelf takes it when this is the shelf's RequiredProductType.
  ProductTypes ConteinedProductType = ProductTypes::ToiletPaper;
  // Persistent identity (a GUID, or the restored one); empty until given.
  std::string Id;

  void Fields(eng::FieldVisitor& v) override;

  // The product objects among its active children (itself included), stored in _productCount.
  virtual int ProductCount();
  virtual bool IsHaveProduct() const;
  bool IsOpened() const { return _isOpened; }
  // The catalog ID of what it holds (what its save record names).
  const std::string& ProductId() const { return productId_; }

  // A newly delivered pack: a new GUID, its products, a record in the pack save.
  virtual void InitilaizeRandomId(const std::string& productPackId);
  // The pack save's record of it: the products it holds now.
  virtual void UpdatePack();
  // Out of the pack save (thrown away).
  virtual void RemoveWithId();
  // A restored pack: its saved GUID; the products beyond `amount` (the last children) go.
  virtual void InitilaizeSavedId(const std::string& sendedID, int amount);
  virtual void OpenThePack();
  virtual void CloseThePack();
  // Open, without the box's animation.
  void SetOpen();
  // The product that comes out next (the last one), or null.
  virtual ProductObject* GetLastProduct();
  // It went out of the pack (onto a shelf): off the list, and the record updated.
  virtual void RemoveTargetProduct(ProductObject* product);

  // The number of products in _products (gone ones dropped first).
  int ProductsLeft();
  // The record ID to save it under.
  void SetProductId(const std::string& id) { productId_ = id; }

 protected:
  void CollectProducts();
  void ShowBoxOpen(bool open);
  std::string productId_;
};

// Makes a delivered pack of `record` (a copy of its pack template) at a place: its identity and
// its record in the pack save, in this frame. Null (logged) when the template cannot be made or
// carries no ProductsPack.
ProductsPack* SpawnDeliveredPack(eng::World& world, ProductData& record, eng::Vec3 position, eng::Quat rotation);

}  // namespace game
