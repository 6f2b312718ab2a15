/*
 * Follows the first product on a shelf and shows its price. Shelf changes set _productData and the
 * object's active state; an interaction hands that record to the price panel and holds the
 * character still until CancelInteraction releases it.
 */
#include "game/store/MarketShelfPriceTag.h"

#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "game/characters/Character.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/store/ProductObject.h"
#include "game/store/ProductsShelf.h"
#include "game/store/ShelfHooks.h"

namespace game {
REGISTER_COMPONENT(MarketShelfPriceTag)

void MarketShelfPriceTag::Fields(eng::FieldVisitor& v) {
  InteractableObject::Fields(v);
  v("shelf", shelf)("priceText", priceText)("cameraPoint", cameraPoint);
}

void MarketShelfPriceTag::Awake() {
  InteractableObject::Awake();
  // Sets the tag from the shelf's present state, before any change is signalled.
  OnShelfStatusChanged();
  if (ProductsShelf* s = shelf.Get()) {
    // The callback holds a Ref and tests it, so a signal that comes after the tag is gone does
    // nothing.
    eng::Ref<MarketShelfPriceTag> self(this);
    shelfChanged_ = s->OnShelfStatusChanged.Subscribe([self] {
      if (self) self->OnShelfStatusChanged();
    });
  }
}

void MarketShelfPriceTag::OnShelfStatusChanged() {
  ProductsShelf* s = shelf.Get();
  const bool holds = s && s->IsHaveAnyProduct();
  if (gameObject()->activeSelf() != holds) gameObject()->SetActive(holds);
  if (!holds) {
    // Forgetting the record makes a refill with the same product differ from it, so the price is
    // read afresh.
    _productData = {};
    return;
  }
  ProductObject* first = s->Products().front();
  // Further products behind the same first record do not redraw the price; a changed price shows
  // through RefreshPrice.
  if (first->Data() != _productData.Get()) {
    _productData = eng::RecordRef<ProductData>{first->Data()};
    RefreshPrice();
  }
}

void MarketShelfPriceTag::RefreshPrice() {
  ProductData* record = _productData.Get();
  eng::ui::Text* text = priceText.Get();
  if (!record || !text) return;
  std::string price = LargeFloatToString(record->SellPrice());
  text->text.assign(1, '$');
  text->text += price;
}

void MarketShelfPriceTag::Interacted(Character* character) {
  InteractableObject::Interacted(character);
  ProductData* record = _productData.Get();
  // Without a price panel in the game there is nothing to open: the player is never frozen
  // in front of a tag with no way out.
  if (!record || !ShelfHooks::Get().openPricePanel) return;
  _character = eng::Ref<Character>(character);
  if (character) character->SetIsCanMove(false);
  if (GameManager::HasInstance())
    if (eng::GameObject* cam = GameManager::Instance()->AdditionalVirtualCamera(); cam && cameraPoint) {
      cam->transform()->SetPositionAndRotation(cameraPoint->position(), cameraPoint->rotation());
      cam->SetActive(true);
    }
  // Comes last, so a panel that finishes at once and calls CancelInteraction undoes a complete
  // setup.
  ShelfHooks::Get().openPricePanel(*this, *record);
}

void MarketShelfPriceTag::CancelInteraction() {
  if (GameManager::HasInstance())
    if (eng::GameObject* cam = GameManager::Instance()->AdditionalVirtualCamera()) cam->SetActive(false);
  RefreshPrice();
  if (Character* c = _character.Get()) c->SetIsCanMove(true);
  // Cleared after the release, so a second call frees nobody.
  _character.Reset();
}

}  // namespace game
