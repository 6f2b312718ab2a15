/*
 * Answers what a product is and costs from its catalog record, with fixed defaults when there is
 * none, and passes a toilet's fitting and removal on through ShelfHooks.
 */
#include "game/store/ProductObject.h"

#include "game/store/ShelfHooks.h"

namespace game {
REGISTER_COMPONENT(ProductObject)
REGISTER_COMPONENT(ProductObjectToilet)

namespace {
// The getters return references, so their empty result must outlive the call.
const std::string kNone;
}

void ProductObject::Fields(eng::FieldVisitor& v) {
  v("data", data)("matrixAreaOnShelf", matrixAreaOnShelf)("serviceObject", serviceObject);
}

const std::string& ProductObject::ID() const { return data ? data->ID : kNone; }
// Without a record this reads as ToiletPaper, so the type alone does not show that a record
// exists.
ProductTypes ProductObject::Type() const { return data ? data->Type : ProductTypes::ToiletPaper; }
float ProductObject::BuyPrice() const { return data ? data->BuyPrice : 0.f; }
float ProductObject::SellPrice() const { return data ? data->SellPrice() : 0.f; }
const std::string& ProductObject::DisplayName() const { return data ? data->DisplayName : kNone; }
const std::string& ProductObject::DisplayIcon() const { return data ? data->DisplayIcon : kNone; }

void ProductObjectToilet::OnProductSet() {
  // A hook may be unset; its step is then skipped.
  if (ShelfHooks::Get().removePackRecord) ShelfHooks::Get().removePackRecord(*gameObject());
  if (ShelfHooks::Get().clearPlayerShelf) ShelfHooks::Get().clearPlayerShelf();
}

void ProductObjectToilet::OnProductRemove() {
  if (ShelfHooks::Get().removePlayerPack) ShelfHooks::Get().removePlayerPack();
}

}  // namespace game
