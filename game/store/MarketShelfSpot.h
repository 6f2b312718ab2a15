#pragma once
// Where customers shop: a few shelves and the line in front of them. A shopper picks a spot that
// IsAvailable, queues in its ShelfLine (with InteractWithCharacterLineBehaviour), and, first in
// the line, takes products with TakeRandomProductInto(its basket) and the records of what it
// took (ProductObject::Data) into its order.
// In its level's registry while enabled (LevelMember).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/characters/CharacterLine.h"
#include "game/core/LevelMember.h"

namespace game {

class ProductsShelf;
class ProductObject;

// The queue in front of a shelf spot. Someone leaving restarts "InteractWithShelfLineBehaviour"
// on everyone still standing in it, so they walk up to their new places.
class MarketShelfLine : public CharacterLine {
  TYPE_INFO(MarketShelfLine, CharacterLine)
 public:
  void ACharacterLeavedFromLine(Character* character) override;
};

class MarketShelfSpot : public eng::Component {
  TYPE_INFO(MarketShelfSpot, eng::Component)
 public:
  std::vector<eng::Ref<ProductsShelf>> shelves;
  eng::Ref<MarketShelfLine> shelfLine;

  void Fields(eng::FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  MarketShelfLine* ShelfLine() const { return shelfLine.Get(); }
  // The line has a free place and one of the shelves holds a product.
  bool IsAvailable() const;
  // Products on all its shelves.
  int GetProductsCount() const;

  // A random product of the first shelf that holds one, taken off that shelf; it stays where it
  // stands until the caller places it (and is the caller's to put back if it cannot).
  ProductObject* GetRandomProductFromShelves();
  // What a shopper does: a random product, from the first shelf holding one that `basket` has
  // room for, moved into the basket (the shelf saves at once). Null, and nothing moves, when the
  // basket can take none of them.
  ProductObject* TakeRandomProductInto(ProductsShelf& basket);

 private:
  LevelMember<MarketShelfSpot> member_;
};

}  // namespace game
