/*
 * Drives the panel for the pack the player carries, by switching its buttons and notices on and
 * off from the state of the pack and of the aimed shelf. Initialize hands in the manager and the
 * pack and decides whether the panel is open; RefreshButtons then works out what it shows. Open
 * and close clicks act on the pack and refresh at once, while the put button leaves the stocking
 * to the manager. Nothing polls here: when the aim or the pack changes, RefreshButtons has to be
 * called again.
 */
#include "game/store/ProductsPackUIManager.h"

#include "engine/ui/Button.h"
#include "game/core/Single.h"
#include "game/interaction/PlayerProductsPackManager.h"
#include "game/store/ProductsPack.h"
#include "game/ui/UIManager.h"

namespace game {
REGISTER_COMPONENT(ProductsPackUIManager)

namespace {
// Calls SetActive just on a real change, so a refresh that alters nothing leaves the objects
// alone; an unassigned reference is skipped.
void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (eng::GameObject* g = go.Get(); g && g->activeSelf() != on) g->SetActive(on);
}
void Show(const eng::Ref<eng::ui::Button>& b, bool on) {
  if (eng::ui::Button* button = b.Get(); button && button->gameObject()->activeSelf() != on)
    button->gameObject()->SetActive(on);
}
bool Shown(const eng::Ref<eng::GameObject>& go) { return go && go->activeSelf(); }
bool Shown(const eng::Ref<eng::ui::Button>& b) { return b && b->gameObject()->activeSelf(); }
}  // namespace

void ProductsPackUIManager::Fields(eng::FieldVisitor& v) {
  v("productsPackPanel", productsPackPanel)("buttonOpenThePack", buttonOpenThePack)("buttonCloseThePack",
                                                                                   buttonCloseThePack)(
      "buttonPutProductToShelf", buttonPutProductToShelf)("IncorrectShelfObject", IncorrectShelfObject)(
      "arrangeProductsInfoObject", arrangeProductsInfoObject)("outOffProductInfoObject", outOffProductInfoObject)(
      "shelfFullInfoObject", shelfFullInfoObject)("NotSameProduct", NotSameProduct);
}

ProductsPackUIManager* ProductsPackUIManager::Instance() {
  if (UIManager::HasInstance())
    if (auto* m = UIManager::Instance()->ProductsPackUIManager.Get()) return m;
  return SingleInstance<ProductsPackUIManager>();
}

void ProductsPackUIManager::Awake() { ClaimSingle(this); }
void ProductsPackUIManager::OnDestroy() { ReleaseSingle(this); }

void ProductsPackUIManager::Start() {
  // The click handlers hold a reference they test first, so a click that arrives after the panel
  // is gone does nothing.
  eng::Ref<ProductsPackUIManager> self(this);
  if (auto* b = buttonOpenThePack.Get())
    open_ = b->onClick.Subscribe([self] {
      if (self) self->OnClickOpenThePackButton();
    });
  if (auto* b = buttonCloseThePack.Get())
    close_ = b->onClick.Subscribe([self] {
      if (self) self->OnClickCloseThePackButton();
    });
  if (auto* b = buttonPutProductToShelf.Get())
    put_ = b->onClick.Subscribe([self] {
      if (self) self->OnClickArrangeButton();
    });
  // A pack handed in before Start ran is kept; without one the panel starts hidden.
  if (!_productsPack) Initialize(_productsPackManager.Get(), nullptr);
}

void ProductsPackUIManager::Initialize(PlayerProductsPackManager* manager, ProductsPack* pack) {
  _productsPackManager = eng::Ref<PlayerProductsPackManager>(manager);
  _productsPack = eng::Ref<ProductsPack>(pack);
  if (!pack) {
    Show(arrangeProductsInfoObject, false);
    Show(outOffProductInfoObject, false);
    Show(shelfFullInfoObject, false);
    Show(productsPackPanel, false);
    return;
  }
  Show(productsPackPanel, true);
  RefreshButtons();
}

// The order of the steps matters, as later ones read back with Shown what earlier ones set.
// Example: an open pack with 3 products, aimed at a fitting shelf without room, first gets the put
// button, then the full notice, and that notice keeps the arrange hint, the empty notice and
// NotSameProduct hidden.
void ProductsPackUIManager::RefreshButtons() {
  ProductsPack* pack = _productsPack.Get();
  PlayerProductsPackManager* m = _productsPackManager.Get();
  if (!pack || !m) {
    Show(arrangeProductsInfoObject, false);
    Show(outOffProductInfoObject, false);
    Show(shelfFullInfoObject, false);
    Show(IncorrectShelfObject, false);
    Show(NotSameProduct, false);
    return;
  }
  const bool aimed = m->IsLookingToAProductShelf();
  const bool fits = m->IsCorrectShelf();
  const bool room = m->IsCurrentShelfHaveAvailablePosition();
  const bool same = m->IsSameProduct();
  const bool opened = pack->IsOpened();
  const bool has = pack->IsHaveProduct();
  const bool noButtons = pack->NonRequiredOpenCloseButton;
  Show(buttonOpenThePack, !opened && !noButtons);
  Show(buttonCloseThePack, opened && !noButtons);
  Show(buttonPutProductToShelf, opened && has && aimed && fits);
  Show(shelfFullInfoObject, aimed && has && !room && fits);
  Show(arrangeProductsInfoObject, !Shown(shelfFullInfoObject) && has && fits);
  Show(outOffProductInfoObject,
       !Shown(shelfFullInfoObject) && !Shown(arrangeProductsInfoObject) && !pack->IsToilet && pack->ProductCount() == 0);
  // Needs an aimed shelf and a pack with something in it: an empty pack gets no complaint about
  // the shelf.
  Show(IncorrectShelfObject, !fits && pack->ProductCount() != 0 && aimed);
  if (!Shown(buttonPutProductToShelf) || Shown(shelfFullInfoObject)) {
    Show(NotSameProduct, false);
  } else if (!same) {
    // The manager reports other goods on the shelf: the hint and the put button set above are
    // taken back, so stocking can't be clicked.
    Show(NotSameProduct, true);
    Show(arrangeProductsInfoObject, false);
    Show(buttonPutProductToShelf, false);
  }
  if (Shown(shelfFullInfoObject)) Show(arrangeProductsInfoObject, false);
}

void ProductsPackUIManager::OnClickOpenThePackButton() {
  if (ProductsPack* pack = _productsPack.Get()) pack->OpenThePack();
  RefreshButtons();
}

void ProductsPackUIManager::OnClickCloseThePackButton() {
  if (ProductsPack* pack = _productsPack.Get()) pack->CloseThePack();
  RefreshButtons();
}

void ProductsPackUIManager::OnClickArrangeButton() {
  if (PlayerProductsPackManager* m = _productsPackManager.Get(); m && _productsPack) m->ArrangeProductsToTheShelf();
}

}  // namespace game
