#pragma once
// A product in the world: a roll, a soap bottle or refill, a toilet. Every product template
// carries one; its catalog record says what it is and what it costs. A product stands on at most
// one shelf (ProductsShelf), which parents it and writes its slot.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/Record.h"
#include "game/core/CatalogRecords.h"

namespace game {

class ProductsShelf;

class ProductObject : public eng::Component {
  TYPE_INFO(ProductObject, eng::Component)
 public:
  eng::RecordRef<ProductData> data;
  // Slots it takes: x along the shelf's X, y along the shelf's second axis.
  eng::Vec2i matrixAreaOnShelf{1, 1};
  // The slot of its lowest corner on the shelf it stands on (written by the shelf).
  eng::Vec2i _matrixCoordinate{0, 0};
  // Shown when it is served at a service spot.
  eng::Ref<eng::GameObject> serviceObject;

  void Fields(eng::FieldVisitor& v) override;

  ProductData* Data() const { return data.Get(); }
  // The record's ID ("" without a record).
  const std::string& ID() const;
  ProductTypes Type() const;
  float BuyPrice() const;
  float SellPrice() const;
  const std::string& DisplayName() const;
  const std::string& DisplayIcon() const;
  eng::Vec2i MatrixAreaOnShelf() const { return matrixAreaOnShelf; }
  eng::Vec2i MatrixCoordinate() const { return _matrixCoordinate; }
  void SetMatrixCoordinate(eng::Vec2i c) { _matrixCoordinate = c; }
  eng::GameObject* ServiceObject() const { return serviceObject.Get(); }
  // The shelf it stands on (null: in a pack, in someone's hands, lying about).
  ProductsShelf* Shelf() const { return shelf_.Get(); }

  // The shelf has placed it (its slot is written, its hop has begun).
  virtual void OnProductSet() {}
  // No shelf calls this; what takes a product off may.
  virtual void OnProductRemove() {}

 private:
  friend class ProductsShelf;
  eng::Ref<ProductsShelf> shelf_;
};

// A toilet: carried as its own pack and fitted into a cabin's toilet shelf.
class ProductObjectToilet : public ProductObject {
  TYPE_INFO(ProductObjectToilet, ProductObject)
 public:
  // Fitted: its pack leaves the pack save and the player's pack handler forgets the shelf.
  void OnProductSet() override;
  // Taken out: the player's pack handler lets the carried pack go.
  void OnProductRemove() override;
};

}  // namespace game
