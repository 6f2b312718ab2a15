#pragma once
// The price tag on a shelf's front edge: the sell price of the shelf's first product on a
// world-space canvas, shown exactly while the shelf holds a product. Interacting with it (empty
// hands) frames it with the close-up camera at cameraPoint and opens the sell-price panel
// (ShelfHooks::Get().openPricePanel); the panel calls CancelInteraction when it is done. Without a
// panel in the game the tag only shows the price.
//
// It listens to its shelf from its first frame, so its object starts active in the template
// (it hides itself at once beside an empty shelf).
#include "engine/core/Event.h"
#include "engine/data/Record.h"
#include "game/core/CatalogRecords.h"
#include "game/interaction/InteractableObject.h"

namespace eng::ui {
class Text;
}

namespace game {

class Character;
class ProductsShelf;

class MarketShelfPriceTag : public InteractableObject {
  TYPE_INFO(MarketShelfPriceTag, InteractableObject)
 public:
  eng::Ref<ProductsShelf> shelf;
  eng::Ref<eng::ui::Text> priceText;
  eng::Ref<eng::Transform> cameraPoint;

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  void Interacted(Character* character) override;

  // The price panel is done (saved or cancelled): the close-up camera goes, the price is read
  // again and the character may move.
  void CancelInteraction();
  void RefreshPrice();
  // The record whose price is shown (null while the shelf is empty).
  ProductData* ShownRecord() const { return _productData.Get(); }
  Character* InteractingCharacter() const { return _character.Get(); }

 private:
  void OnShelfStatusChanged();
  eng::Ref<Character> _character;
  eng::RecordRef<ProductData> _productData;
  eng::Event<>::Subscription shelfChanged_;
};

}  // namespace game
