#pragma once
// The one container of product objects: the shelves customers shop from, a cabin's paper holder
// and toilet place, a sink's soap dispenser (ProductShelfSoap), a customer's basket and the
// checkout tray.
//
// A grid of spaceMatrixSize.x columns (along firstProductPoint's local X) by spaceMatrixSize.y
// rows (into the depth, or upwards with IsZSpace). A product takes matrixAreaOnShelf slots; an
// arriving product goes to the first free area, rows outermost, and hops there (0.25 s) below
// firstProductPoint's parent. A product stands on one shelf at a time: adding it to another
// shelf takes it off this one first, and a product the shelf refuses stays where it was.
//
// Saved shelves: Initialize(id) gives the shelf its id (the level does it for every shelf of a
// piece of furniture: "<index>Shelf<piece id>") and loads the products saved under id + "_Save"
// ({"ProductIDs": [record IDs in arrival order], "Slots": [[x, y] ...]}; a document without
// "Slots" is placed by the search). From then on every change saves the whole list at once.
// A shelf without an id (a basket, the tray, a shelf that was never given one) never loads and
// never saves: nothing of it reaches the store.
//
// Products belong to their shelf: a shelf that is destroyed takes its products with it, and
// products it cannot take back on loading are not left lying about.
//
// A shelf inside the level is in its level's registry while enabled (LevelMember); a shelf
// elsewhere (a customer's basket) belongs to no level. Whatever derives from it must keep
// calling this OnEnable and OnDisable.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/data/Record.h"
#include "game/core/CatalogRecords.h"
#include "game/core/LevelMember.h"
#include "game/interaction/InteractableObject.h"

namespace game {

class ProductObject;

class ProductsShelf : public InteractableObject {
  TYPE_INFO(ProductsShelf, InteractableObject)
 public:
  ProductsShelf() { isRequireHoldObjectToInteract = true; }

  // The tutorial step that fills this shelf (none on most shelves).
  eng::RecordRef<eng::Record> TutorialData;
  // Pose of slot (0, 0); its parent holds the products.
  eng::Ref<eng::Transform> firstProductPoint;
  // Holds one catalog record at a time.
  bool isForOnlyOneTypeProduct = false;
  // Holds a toilet (found among the catalog's toilet products); shows GhostToilet while empty.
  bool IsToiletShelf = false;
  // What the player's packs and the workers may put here.
  ProductTypes RequiredProductType = ProductTypes::ToiletPaper;
  eng::Ref<eng::GameObject> GhostToilet;
  eng::Vec2i spaceMatrixSize{1, 1};
  // Distance between neighbouring slots: x along local X, y along the second axis.
  eng::Vec2 offsetBetweenMatrixSpaces{0.1f, 0.1f};
  // The second axis runs upwards (stacked rows) instead of into the depth.
  bool IsZSpace = false;

  // After the contents changed (saved shelves only while adding; every removal).
  eng::Event<> OnShelfStatusChanged;

  void Fields(eng::FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  const std::string& Id() const { return _id; }
  bool IsLoaded() const { return _isLoaded; }
  // The save key ("" for a shelf without an id).
  std::string SaveKey() const;

  // Grid, id, then the saved products.
  void Initialize(const std::string& id);
  // A zeroed grid; the only set-up a basket or the tray gets.
  void InitializeSpaceMatrix();

  // ---- what it holds -------------------------------------------------------------------------
  // In arrival order (gone products are dropped first).
  std::vector<ProductObject*> Products() const;
  bool IsHaveTargetProduct(const ProductData* record) const;
  bool IsHaveAnyProduct() const { return GetProductsCount() > 0; }
  int GetProductsCount() const;
  // Count >= spaceMatrixSize.y (the soap dispenser's rule).
  bool IsFull() const;
  // Loads first when it has not yet; then: holds a product.
  bool IsProductAvaible();
  // How many products of one slot it holds when full.
  virtual int Capacity() const;
  // 0 free, 1 taken; out of the grid reads 1.
  int SlotAt(eng::Vec2i cell) const;

  // ---- adding --------------------------------------------------------------------------------
  // False, changing nothing, when it does not fit (no free area; another record on a
  // one-record shelf; already here).
  bool TryToAddAProduct(ProductObject* product);
  // TryToAddAProduct would take it.
  bool CanTake(const ProductObject* product) const;
  virtual bool IsAreaAvailable(eng::Vec2i start, eng::Vec2i area) const;
  virtual bool IsHaveAvailablePosition(const ProductObject* product, std::optional<eng::Vec2i>* slot) const;
  // Takes it (off any other shelf first) into `slot`, which must be free.
  virtual void AddAProduct(ProductObject* product, eng::Vec2i slot);

  // ---- taking off: the product stays where it stands, the caller places it ------------------
  ProductObject* GetFirstProduct(bool remove);
  ProductObject* GetRandomProduct(bool remove);
  // The newest product of that kind; nothing when there is none.
  void RemoveAProduct(ProductTypes type, bool destroy);
  void DestroyLastProduct();
  void JustRemoveProduct();
  virtual void RemoveTargetProduct(ProductObject* product, bool destroy);
  // Never saves (the tray, its only user, is never saved).
  void RemoveAllProducts(bool destroy);

  void CheckGhost();
  void CloseGhost();

  void Save();
  void Load();

 protected:
  // Where slot `slot` of a product of `area` stands, in firstProductPoint's parent's space.
  eng::Vec3 SlotLocalPosition(eng::Vec2i slot, eng::Vec2i area) const;
  eng::Transform* ProductsParent() const;
  void Mark(eng::Vec2i start, eng::Vec2i area, int value);
  // Adds to the list and the grid (the shared part of every AddAProduct).
  void Take(ProductObject* product, eng::Vec2i slot);
  void Changed();
  // The saved IDs and slots ("Slots" empty when the document has none or they do not match).
  struct Saved {
    std::vector<std::string> ids;
    std::vector<eng::Vec2i> slots;
  };
  Saved ReadSave() const;

  std::string _id;
  bool _isLoaded = false;
  struct Placed {
    eng::Ref<ProductObject> product;
    eng::Vec2i slot{0, 0};
    eng::Vec2i area{1, 1};
  };
  std::vector<Placed> products_;
  std::vector<int> _spaceMatrix;  // x-major: cell (x, y) at x * size.y + y
  eng::Vec2i matrixSize_{0, 0};   // the grid's size when it was made

 private:
  // Frees the slots of products that were destroyed by something else.
  void Prune();
  LevelMember<ProductsShelf> member_;
};

}  // namespace game
