/*
 * Contents are tracked in two ways: ProductCount counts the active product children, while the
 * _products list decides which product comes out next and what number is saved. A delivered pack
 * gets a new GUID and registers itself with PackSaveManager; a restored one takes its saved GUID
 * and is trimmed to the saved amount without reporting. After that, taking a product out, opening
 * and closing each update the record.
 */
#include "game/store/ProductsPack.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "game/laptop/DeliveryHooks.h"
#include "game/store/PackSaveManager.h"
#include "game/store/ProductObject.h"

namespace game {
REGISTER_COMPONENT(ProductsPack)

PackHooks& PackHooks::Get() { return eng::Service<PackHooks>(); }

void ProductsPack::Fields(eng::FieldVisitor& v) {
  v("StoreProductCount", StoreProductCount)("IsToilet", IsToilet)("boxAnimator", boxAnimator)("closedLook", closedLook)(
      "openLook", openLook)("NonRequiredOpenCloseButton", NonRequiredOpenCloseButton)(
      "ConteinedProductType", ConteinedProductType)("_isOpened", _isOpened)("Id", Id);
}

int ProductsPack::ProductCount() {
  int n = 0;
  for (ProductObject* p : gameObject()->GetComponentsInChildren<ProductObject>(false))
    if (p->IsActiveAndEnabled()) ++n;
  _productCount = n;
  return n;
}

bool ProductsPack::IsHaveProduct() const {
  for (auto& p : _products)
    if (p) return true;
  return false;
}

int ProductsPack::ProductsLeft() {
  // Drops references whose product is gone, so the size counts only products that still exist.
  _products.erase(std::remove_if(_products.begin(), _products.end(), [](const eng::Ref<ProductObject>& p) { return !p; }),
                  _products.end());
  return int(_products.size());
}

void ProductsPack::CollectProducts() {
  _products.clear();
  // Inactive children are collected too, unlike in ProductCount.
  for (ProductObject* p : gameObject()->GetComponentsInChildren<ProductObject>(true))
    _products.push_back(eng::Ref<ProductObject>(p));
}

void ProductsPack::InitilaizeRandomId(const std::string& productPackId) {
  // The GUID must be set before the save is called, because the record is keyed by it.
  Id = eng::Random::Guid();
  productId_ = productPackId;
  CollectProducts();
  if (PackSaveManager* save = PackSaveManager::Instance()) save->AddPackToCurrentPacks(productPackId, this, ProductCount());
  else eng::Log::Error("No pack save: the pack of " + productPackId + " is not kept across a restart");
}

void ProductsPack::UpdatePack() {
  // At zero products left, UpdateCurrentPack removes the record instead of storing an empty pack.
  if (PackSaveManager* save = PackSaveManager::Instance()) save->UpdateCurrentPack(this, ProductsLeft());
}

void ProductsPack::RemoveWithId() {
  if (PackSaveManager* save = PackSaveManager::Instance()) save->RemovePackWithId(Id);
}

void ProductsPack::InitilaizeSavedId(const std::string& sendedID, int amount) {
  // The list must be filled first, since the trimming below takes products from its end.
  CollectProducts();
  Id = sendedID;
  // With 6 products made and 4 saved, the last 2 go. A saved amount of 6 or more removes none and
  // adds none; a negative one counts as 0.
  const int surplus = StoreProductCount - std::max(0, amount);
  for (int i = 0; i < surplus; ++i) {
    ProductObject* last = GetLastProduct();
    if (!last) break;
    eng::GameObject* go = last->gameObject();
    // Taken off the list here, so the next GetLastProduct moves on to the one before it.
    _products.pop_back();
    // Gone at once, so it counts for nothing from this frame on.
    go->SetActive(false);
    world().Destroy(go);
  }
  StoreProductCount = std::max(0, amount);
}

void ProductsPack::ShowBoxOpen(bool open) {
  if (eng::Animator* a = boxAnimator.Get()) {
    a->SetEnabled(true);
    a->SetBool("IsOpen", open);
  }
  if (eng::GameObject* g = closedLook.Get()) g->SetActive(!open);
  if (eng::GameObject* g = openLook.Get()) g->SetActive(open);
}

void ProductsPack::OpenThePack() {
  // Set before the report below, which compares this flag with the record and writes only when
  // they differ.
  _isOpened = true;
  ShowBoxOpen(true);
  if (PackSaveManager* save = PackSaveManager::Instance()) save->PackOpenedOrClosed(this);
}

void ProductsPack::CloseThePack() {
  _isOpened = false;
  ShowBoxOpen(false);
  if (PackSaveManager* save = PackSaveManager::Instance()) save->PackOpenedOrClosed(this);
}

// Unlike OpenThePack it leaves the animator alone and does not report, which suits a restore whose
// record already says open.
void ProductsPack::SetOpen() {
  _isOpened = true;
  if (eng::GameObject* g = closedLook.Get()) g->SetActive(false);
  if (eng::GameObject* g = openLook.Get()) g->SetActive(true);
}

ProductObject* ProductsPack::GetLastProduct() {
  // Pruning first means the last entry, if there is one, is a live product.
  ProductsLeft();
  return _products.empty() ? nullptr : _products.back().Get();
}

void ProductsPack::RemoveTargetProduct(ProductObject* product) {
  auto it = std::find_if(_products.begin(), _products.end(),
                         [product](const eng::Ref<ProductObject>& p) { return p.Get() == product; });
  // A product that is not in the list removes nothing, but the record is refreshed all the same.
  if (it != _products.end()) _products.erase(it);
  UpdatePack();
}

ProductsPack* SpawnDeliveredPack(eng::World& world, ProductData& record, eng::Vec3 position, eng::Quat rotation) {
  if (record.PackTemplate.empty()) {
    eng::Log::Error("The product " + record.ID + " has no pack to deliver it in");
    return nullptr;
  }
  eng::GameObject* go = eng::data::Spawn(world, record.PackTemplate, position, rotation);
  if (!go) return nullptr;
  auto* pack = go->GetComponent<ProductsPack>();
  if (!pack) {
    eng::Log::Error("The pack template " + record.PackTemplate + " has no ProductsPack; the delivery of " + record.ID +
                    " is lost");
    // Without a ProductsPack the object could not be recorded, so it is not left in the world.
    world.Destroy(go);
    return nullptr;
  }
  // Records the pack at the place it was spawned, so it is in the save before the caller gets it.
  pack->InitilaizeRandomId(record.ID);
  return pack;
}

// For callers that need only success or failure, not the pack.
bool DeliverProductPack(eng::World& world, ProductData& record, eng::Vec3 position, eng::Quat rotation) {
  return SpawnDeliveredPack(world, record, position, rotation) != nullptr;
}

}  // namespace game
