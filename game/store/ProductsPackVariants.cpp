/*
 * Puts the special kinds of pack on top of ProductsPack by overriding how they open, count and
 * give out products. The bare toilet and the bottle set their opened flag themselves and skip the
 * base opening, the jug opens once and grows its container, and the crate starts a routine that
 * ends with its own destruction. Both soap kinds share PouredOne and LiquidScale, which work from
 * startScale, so that has to be read from the liquid before its level is lowered.
 */
#include "game/store/ProductsPackVariants.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "game/core/LevelController.h"
#include "game/interaction/HoldableObject.h"
#include "game/interaction/InteractableObject.h"
#include "game/interaction/PlayerObjectHoldManager.h"
#include "game/interaction/PlayerProductsPackManager.h"
#include "game/player/Player.h"
#include "game/store/PackSaveManager.h"
#include "game/store/ProductObject.h"
#include "game/store/ProductsShelf.h"

namespace game {
REGISTER_COMPONENT(SelfProductPack)
REGISTER_COMPONENT(BigProductPlacerPack)
REGISTER_COMPONENT(SoapProduckPack)
REGISTER_COMPONENT(SelfSoapProductsBottle)

namespace {
// Called when a bare toilet is opened, so empty toilet places show their ghost; without a current
// level nothing happens.
void ShowToiletGhosts() {
  if (LevelController* level = LevelController::Current())
    for (ProductsShelf* s : level->GetToiletShelfs()) s->CheckGhost();
}

void Shake(eng::Transform* t) {
  // While another tween runs on the transform no shake is added, so two quick pours give one shake
  // and a move under way is not disturbed.
  if (eng::tween::Tweens::IsTweening(t)) return;
  eng::tween::ShakeRotation(t, 0.3f, eng::Vec3(10), 10, 90.f, false);
}

// A unit of soap went out: the lid is off, the liquid shows what is left (none: hidden), and the
// container gives a little shake.
void PouredOne(ProductsPack& pack, eng::GameObject* lid, eng::GameObject* liquid, eng::Vec3 startScale, int start) {
  if (lid) lid->SetActive(false);
  const int left = pack.ProductCount();
  if (liquid) {
    liquid->transform()->SetLocalScale(LiquidScale(startScale, start, left));
    if (left <= 0) liquid->SetActive(false);
  }
  Shake(pack.transform());
}
}  // namespace

// The height falls in equal steps: with startScale.y 0.8 and 3 of 4 units left, y is 0.8 / 4 * 3 =
// 0.6. A start of 0 or less gives 0 instead of a division by zero. The x and z of startScale are
// not used.
eng::Vec3 LiquidScale(eng::Vec3 startScale, int start, int left) {
  const float y = start > 0 ? startScale.y / float(start) * float(left) : 0.f;
  return {1, y, 1};
}

// ---- a product that is its own pack --------------------------------------------------------------

void SelfProductPack::Awake() { CollectProducts(); }

// A toilet counts as having its product whatever the base says, so it isn't taken for an empty
// pack.
bool SelfProductPack::IsHaveProduct() const { return IsToilet || ProductsPack::IsHaveProduct(); }

void SelfProductPack::OpenThePack() {
  _isOpened = true;
  ShowToiletGhosts();
}

void SelfProductPack::RemoveTargetProduct(ProductObject*) {
  // Its record went when the toilet was fitted (the toilet's own OnProductSet).
  if (Player* player = Player::Current()) {
    // The hands are released just when they hold this very object, so something else in them is
    // not dropped.
    if (auto* hold = dynamic_cast<PlayerObjectHoldManager*>(player->PlayerObjectHoldManager.Get());
        hold && hold->CurrentHoldingObject() && hold->CurrentHoldingObject()->gameObject() == gameObject())
      hold->ReleaseSpesific();
    if (auto* packs = dynamic_cast<PlayerProductsPackManager*>(player->PlayerProductsPackManager.Get()))
      packs->RemoveProductPack();
  }
}

void SelfProductPack::RemoveCurrentShelfIfShelfAvaible() {
  auto* product = GetComponent<ProductObject>();
  ProductsShelf* shelf = product ? product->Shelf() : nullptr;
  if (!shelf) return;
  shelf->JustRemoveProduct();
  CollectProducts();
  Id = eng::Random::Guid();
  const std::string id = product->ID();
  productId_ = id;
  if (PackSaveManager* save = PackSaveManager::Instance()) save->AddPackToCurrentPacks(id, this, ProductCount());
}

// ---- a crate round one big product ---------------------------------------------------------------

void BigProductPlacerPack::Fields(eng::FieldVisitor& v) {
  ProductsPack::Fields(v);
  v("Product", Product)("ProductOriginalSize", ProductOriginalSize)("_AmountOfProduct", _AmountOfProduct);
}

ProductsPack* BigProductPlacerPack::Inner() const {
  eng::GameObject* p = Product.Get();
  return p ? p->GetComponent<ProductsPack>() : nullptr;
}

int BigProductPlacerPack::ProductCount() {
  // The product waits inside, hidden: it counts as what the crate holds.
  _productCount = _AmountOfProduct;
  return _productCount;
}

bool BigProductPlacerPack::IsHaveProduct() const { return _AmountOfProduct > 0 || opening_; }

void BigProductPlacerPack::InitilaizeRandomId(const std::string& productPackId) {
  _AmountOfProduct = StoreProductCount;
  Id = eng::Random::Guid();
  productId_ = productPackId;
  if (PackSaveManager* save = PackSaveManager::Instance())
    save->AddPackToCurrentPacks(productPackId, this, StoreProductCount);
}

// productId_ is not set here, yet GiveWay passes it on to the product: it has to be set
// separately, as GiveWay does with SetProductId before the same call on the inner pack.
void BigProductPlacerPack::InitilaizeSavedId(const std::string& sendedID, int amount) {
  _AmountOfProduct = amount;
  Id = sendedID;
  StoreProductCount = amount;
}

ProductObject* BigProductPlacerPack::GetLastProduct() {
  ProductsPack* inner = Inner();
  return inner ? inner->GetLastProduct() : nullptr;
}

void BigProductPlacerPack::OpenThePack() {
  // A second click during the delay would start a second routine and hand the product over twice.
  if (opening_) return;
  ProductsPack::OpenThePack();
  opening_ = true;
  eng::StartRoutine(this, GiveWay());
}

eng::Routine BigProductPlacerPack::GiveWay() {
  co_await eng::WaitSeconds(kOpenDelay);
  eng::GameObject* product = Product.Get();
  ProductsPack* inner = Inner();
  if (!product || !inner) {
    eng::Log::Error("The crate " + gameObject()->name() + " holds no product that is a pack");
    // The crate stays in the world, and clearing the flag lets it be opened again.
    opening_ = false;
    co_return;
  }
  if (eng::GameObject* look = closedLook.Get()) look->SetActive(false);
  if (eng::GameObject* look = openLook.Get()) look->SetActive(false);
  // The product leaves the crate, a thing of its own again, and grows to its size.
  product->transform()->SetParent(nullptr, true);
  product->SetActive(true);
  if (auto* usable = product->GetComponent<InteractableObject>()) usable->SetEnabled(true);
  product->transform()->SetLocalScale(eng::Vec3(0));
  eng::tween::Scale(product->transform(), ProductOriginalSize, kGrow);
  // The product takes over the crate's product id, save id and amount before it is entered in the
  // save, so the entry is made with those values.
  inner->SetProductId(productId_);
  inner->InitilaizeSavedId(Id, _AmountOfProduct);
  if (PackSaveManager* save = PackSaveManager::Instance()) save->AddProductPackCurrentPacks(inner);
  if (Player* player = Player::Current()) {
    auto* hold = dynamic_cast<PlayerObjectHoldManager*>(player->PlayerObjectHoldManager.Get());
    auto* holdable = product->GetComponent<HoldableObject>();
    if (hold && holdable) {
      hold->ReleaseCurrentHoldingObject();
      hold->HoldTargetObject(holdable);
    }
    if (auto* packs = dynamic_cast<PlayerProductsPackManager*>(player->PlayerProductsPackManager.Get()))
      packs->Initialize(inner);
  }
  opening_ = false;
  // Destroying the crate comes last, as the steps above read its members; the product left its
  // transform earlier and so does not go with it.
  world().Destroy(gameObject());
}

// ---- a refill jug --------------------------------------------------------------------------------

void SoapProduckPack::Fields(eng::FieldVisitor& v) {
  ProductsPack::Fields(v);
  v("kapak", kapak)("liquid", liquid)("StartProductCount", StartProductCount)("Product", Product)("IsOpenedBefore",
                                                                                                 IsOpenedBefore);
}

void SoapProduckPack::OpenThePack() {
  // Opens once: later calls return here. The NonRequiredOpenCloseButton flag set below also makes
  // the panel's RefreshButtons hide the open and close buttons.
  if (IsOpenedBefore) return;
  IsOpenedBefore = true;
  NonRequiredOpenCloseButton = true;
  ProductsPack::OpenThePack();
  if (eng::GameObject* p = Product.Get()) {
    p->transform()->SetLocalScale(eng::Vec3(0));
    p->SetActive(true);
    eng::tween::Scale(p->transform(), eng::Vec3(1), kGrow);
  }
  if (eng::GameObject* look = closedLook.Get()) {
    eng::Ref<eng::GameObject> ref(look);
    // The closed look stays until the container has grown over kGrow; the reference is tested
    // because the look may be destroyed in the meantime.
    eng::tween::DelayedCall(kGrow, [ref] {
      if (ref) ref->SetActive(false);
    }, eng::tween::Target(look));
  }
}

void SoapProduckPack::InitilaizeRandomId(const std::string& productPackId) {
  if (eng::GameObject* l = liquid.Get()) startScale = l->transform()->localScale();
  ProductsPack::InitilaizeRandomId(productPackId);
}

void SoapProduckPack::InitilaizeSavedId(const std::string& sendedID, int amount) {
  // Read before UpdateLiquid scales the liquid. A second call with the level down would take the
  // lowered height as the full one: at 2 of 4 units, 1 becomes 0.5 and then 0.25.
  if (eng::GameObject* l = liquid.Get()) startScale = l->transform()->localScale();
  ProductsPack::InitilaizeSavedId(sendedID, amount);
  UpdateLiquid();
}

void SoapProduckPack::UpdateLiquid() {
  if (eng::GameObject* l = liquid.Get())
    l->transform()->SetLocalScale(LiquidScale(startScale, StartProductCount, StoreProductCount));
}

void SoapProduckPack::RemoveTargetProduct(ProductObject* product) {
  // The base removes the unit first, so PouredOne reads the count after it: from 4 units at height
  // 1 the level goes to 0.75.
  ProductsPack::RemoveTargetProduct(product);
  PouredOne(*this, kapak.Get(), liquid.Get(), startScale, StartProductCount);
}

// ---- a bottle that is its own pack ---------------------------------------------------------------

void SelfSoapProductsBottle::Fields(eng::FieldVisitor& v) {
  ProductsPack::Fields(v);
  v("kapak", kapak)("liquid", liquid)("Objects", Objects)("StartProductCount", StartProductCount);
}

void SelfSoapProductsBottle::OpenThePack() {
  _isOpened = true;
  if (PackSaveManager* save = PackSaveManager::Instance()) save->AddProductPackCurrentPacks(this);
}

void SelfSoapProductsBottle::InitilaizeSavedId(const std::string& sendedID, int amount) {
  for (auto& o : Objects)
    if (o) o->SetActive(true);
  if (eng::GameObject* l = liquid.Get()) startScale = l->transform()->localScale();
  ProductsPack::InitilaizeSavedId(sendedID, amount);
}

void SelfSoapProductsBottle::RemoveTargetProduct(ProductObject* product) {
  ProductsPack::RemoveTargetProduct(product);
  PouredOne(*this, kapak.Get(), liquid.Get(), startScale, StartProductCount);
}

}  // namespace game
