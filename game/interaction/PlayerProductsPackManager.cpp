#include "game/interaction/PlayerProductsPackManager.h"

#include "engine/core/World.h"
#include "game/core/LevelController.h"
#include "game/interaction/HoldableObject.h"
#include "game/interaction/InteractableObject.h"
#include "game/interaction/InteractionKinds.h"
#include "game/player/Player.h"
#include "game/store/PackSaveManager.h"
#include "game/store/ProductObject.h"
#include "game/store/ProductsPack.h"
#include "game/store/ProductsPackUIManager.h"
#include "game/store/ProductsPackVariants.h"
#include "game/store/ProductsShelf.h"
#include "game/store/ShelfHooks.h"

namespace game {
REGISTER_COMPONENT(PlayerProductsPackManager)

namespace {
PlayerProductsPackManager* Of(Player& p) {
  return dynamic_cast<PlayerProductsPackManager*>(p.PlayerProductsPackManager.Get());
}

// The pack steps of the interaction. They hold nothing of one player: a level that comes back
// (and its new player) finds them as they were.
void FillInteractionKinds() {
  auto& k = InteractionKinds::Get();
  k.setCurrentShelf = [](Player& p, ProductsShelf* shelf) {
    if (auto* m = Of(p)) m->SetCurrentShelf(shelf);
  };
  k.beforePickUp = [](Player&, InteractableObject&, HoldableObject& holdable) {
    // A toilet taken out of its place is a pack again; it is picked up all the same.
    if (auto* self = holdable.GetComponent<SelfProductPack>()) self->RemoveCurrentShelfIfShelfAvaible();
    return false;
  };
  k.selfProductPack = [](Player& p, InteractableObject& target) {
    auto* self = target.GetComponent<SelfProductPack>();
    if (!self) return false;
    if (auto* m = Of(p)) m->Initialize(self);
    return true;
  };
  k.packPickedUp = [](Player& p, InteractableObject& target) {
    if (auto* pack = target.GetComponent<ProductsPack>())
      if (auto* m = Of(p)) m->Initialize(pack);
  };
  k.dropped = [](Player& p, HoldableObject& holdable) {
    auto* pack = holdable.GetComponent<ProductsPack>();
    if (!pack) return;
    auto* crate = dynamic_cast<BigProductPlacerPack*>(pack);
    // Nothing left in an ordinary pack: it is trash now (a crate giving way to its product is not).
    if (!pack->IsToilet && pack->ProductCount() <= 0 && !(crate && crate->IsOpening())) {
      auto& toTrash = PackHooks::Get().toTrash;
      if (toTrash && toTrash(*pack)) holdable.world().Destroy(static_cast<eng::Component*>(pack));
    }
    if (auto* m = Of(p)) m->Initialize(nullptr);
  };
}
}  // namespace

void PlayerProductsPackManager::Fields(eng::FieldVisitor&) {}

Player* PlayerProductsPackManager::OwnPlayer() const { return GetComponentInParent<Player>(); }

void PlayerProductsPackManager::Awake() {
  FillInteractionKinds();
  eng::Ref<PlayerProductsPackManager> self(this);
  ShelfHooks::Get().clearPlayerShelf = [self] {
    if (self) self->SetCurrentShelf(nullptr);
  };
  ShelfHooks::Get().removePlayerPack = [self] {
    if (self) self->RemoveProductPack();
  };
}

void PlayerProductsPackManager::OnDestroy() { shelfUse_.Reset(); }

ProductsPackUIManager* PlayerProductsPackManager::Panel() const { return ProductsPackUIManager::Instance(); }

void PlayerProductsPackManager::RefreshPanel() const {
  if (ProductsPackUIManager* panel = Panel()) panel->RefreshButtons();
}

void PlayerProductsPackManager::Initialize(ProductsPack* pack) {
  _productsPack = eng::Ref<ProductsPack>(pack);
  if (pack) pack->OpenThePack();
  if (ProductsPackUIManager* panel = Panel()) panel->Initialize(this, pack);
}

void PlayerProductsPackManager::SetCurrentShelf(ProductsShelf* shelf) {
  if (_productsShelf.Get() == shelf) return;
  _productsShelf = eng::Ref<ProductsShelf>(shelf);
  shelfUse_.Reset();
  if (shelf) {
    eng::Ref<PlayerProductsPackManager> self(this);
    shelfUse_ = shelf->OnInteracted.Subscribe([self](Character* by) {
      if (self) self->OnShelfUsed(by);
    });
  }
  RefreshPanel();
}

void PlayerProductsPackManager::OnShelfUsed(Character* by) {
  // Using the aimed shelf with a pack in hand stocks it, when the panel offers that.
  if (!by || by != static_cast<Character*>(OwnPlayer())) return;
  ProductsPack* pack = _productsPack.Get();
  if (!pack || !pack->IsOpened() || !pack->IsHaveProduct() || !IsCorrectShelf() || !IsSameProduct()) return;
  ArrangeProductsToTheShelf();
}

bool PlayerProductsPackManager::IsCorrectShelf() const {
  ProductsShelf* shelf = _productsShelf.Get();
  ProductsPack* pack = _productsPack.Get();
  return shelf && pack && pack->ConteinedProductType == shelf->RequiredProductType;
}

bool PlayerProductsPackManager::IsSameProduct() const {
  ProductsShelf* shelf = _productsShelf.Get();
  ProductsPack* pack = _productsPack.Get();
  if (!shelf || !pack) return false;
  // An empty pack holds nothing to compare: never the same.
  ProductObject* next = pack->GetLastProduct();
  if (!next || !next->Data()) return false;
  ProductObject* first = shelf->GetFirstProduct(false);
  if (!first) return true;
  return first->Data() && first->Data()->CompareName == next->Data()->CompareName;
}

bool PlayerProductsPackManager::IsCurrentShelfHaveAvailablePosition() const {
  ProductsShelf* shelf = _productsShelf.Get();
  ProductsPack* pack = _productsPack.Get();
  if (!shelf || !pack || !pack->IsHaveProduct()) return false;
  ProductObject* next = pack->GetLastProduct();
  return next && shelf->IsHaveAvailablePosition(next, nullptr);
}

int PlayerProductsPackManager::ArrangeProductsToTheShelf() {
  // Every attempt uses the shelf of the moment of the press.
  eng::Ref<ProductsShelf> shelf = _productsShelf;
  int moved = 0;
  for (int i = 0; i < kAttempts; ++i) {
    ProductsPack* pack = _productsPack.Get();
    if (!shelf || !pack || !pack->IsHaveProduct()) break;
    ProductObject* product = pack->GetLastProduct();
    // A refused product stays; the next attempts would offer the same one.
    if (!product || !shelf->TryToAddAProduct(product)) break;
    pack->RemoveTargetProduct(product);
    ++moved;
    RefreshPanel();
  }
  return moved;
}

void PlayerProductsPackManager::RemoveProductPack() {
  _productsPack.Reset();
  if (ProductsPackUIManager* panel = Panel()) panel->Initialize(this, nullptr);
  if (LevelController* level = LevelController::Current())
    for (ProductsShelf* s : level->GetToiletShelfs()) s->CloseGhost();
}

}  // namespace game
